#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "Text.h"

namespace assetgen {

// Where the files go. The Make functions queue one job per file; RunJobs draws and writes them
// on several threads (each file is independent, so the output does not depend on the order).
class Output {
 public:
  explicit Output(std::string root) : mRoot(std::move(root)) {}
  void Png(const std::string& rel, const Canvas& c);  // thread-safe
  void Bytes(const std::string& rel, const std::vector<unsigned char>& data);
  void Job(std::function<void()> job) { mJobs.push_back(std::move(job)); }
  // Runs the queued jobs; rethrows the first failure once all have stopped.
  void RunJobs(unsigned threads);
  std::vector<std::string> Written() const;                  // sorted, relative to the root
  bool verbose = false;                                      // print each tile's colours and contrast
  bool keep = false;                                         // remember every picture for the preview sheet
  std::vector<std::pair<std::string, Canvas>> Kept() const;  // sorted by path

 private:
  std::string Prepare(const std::string& rel);
  std::string mRoot;
  mutable std::mutex mLock;
  std::vector<std::string> mWritten;
  std::vector<std::pair<std::string, Canvas>> mKept;
  std::vector<std::function<void()>> mJobs;
};

// Queues drawing `draw()` and writing it to `rel`.
template <class Draw>
void Later(Output& out, std::string rel, Draw draw) {
  out.Job([&out, rel = std::move(rel), draw] { out.Png(rel, draw()); });
}

// Number tiles and their grey twins; a job fails when a digit would be hard to read on its
// tile. `sheet` receives the tiles (1..25, then grey 1..24) for the contact sheet.
void MakeTiles(Output& out, Fonts& fonts, std::vector<Canvas>& sheet);
void MakeIcons(Output& out, Fonts& fonts);
void MakeUi(Output& out, Fonts& fonts);
void MakeSounds(Output& out);
// The application icon at the desktop's and the browser's sizes, under AppIcon/.
void MakeAppIcons(Output& out, Fonts& fonts);

}  // namespace assetgen
