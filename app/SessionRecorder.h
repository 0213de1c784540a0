#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Script.h"
#include "engine/Engine.h"

namespace quorbit {

// Writes what a session receives (its start, each frame's time, every touch, key and lifecycle
// notification) as a driver script that `--headless --script` replays to the same game: a
// player's bug report can carry its game. Lines reach the file as the session goes, so a crash
// still leaves a script that replays up to about a second before it.
class SessionRecorder : public engine::InputObserver {
 public:
  SessionRecorder() = default;
  // Writes into `out`, which stays the caller's.
  explicit SessionRecorder(FILE* out) : mOut(out) {}
  ~SessionRecorder() override;
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // Creates (or empties) the file; false with a message naming it when that fails.
  bool Open(const std::string& path, std::string* error);

  // How the session starts: what the replay must set before the start-up runs.
  struct Start {
    unsigned long long seed = 0;
    std::string now;  // YYYY-MM-DDTHH:MM:SS
    int width = 0, height = 0;
    int scene = -1;  // -1: the normal start
    // The save as the start-up will find it; nullopt when it could not be read.
    std::optional<std::vector<std::pair<std::string, std::string>>> save;
    std::vector<std::string> notes;  // comment lines: where it was recorded, what else it needs
  };
  // The top of the script; before the first event. `engine` is watched for resizes.
  void WriteStart(const Start& s, const engine::Engine* engine);

  // Writes what is still held (the last run of frames, events no frame delivered) and flushes.
  void Finish();

  void OnPointer(const engine::PointerEvent& e) override;
  void OnKey(const std::string& key) override;
  void OnPause(bool paused) override;
  void OnFocus(bool focus) override;
  void OnQuit() override;
  void OnFrame(float dt) override;

  // The shortest text that reads back (as the driver reads numbers) as the same float.
  static std::string Number(float v);

 private:
  void Line(const std::string& text);
  void UseDt(float dt);
  void WriteRun();
  void Flush();

  FILE* mOut = nullptr;
  bool mOwnsFile = false;
  bool mFinished = false;
  bool mWriteFailed = false;
  const engine::Engine* mEngine = nullptr;
  int mScreenW = 0, mScreenH = 0;
  std::vector<std::string> mEvents;  // this frame's, as commands without the frame
  bool mQuit = false;
  float mDt = kDefaultFrameTime;  // the frame time the script has set so far
  float mRunDt = 0;
  long long mRunFrames = 0;  // frames without events at mRunDt, not yet written
};

}  // namespace quorbit
