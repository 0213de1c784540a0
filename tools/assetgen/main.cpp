// Generates the game's sprites and sound clips into an assets Resources folder:
//   assetgen <Resources dir> [font.ttf] [--contact sheet.png] [--preview sheet.png] [--verbose]
// The font comes from the second argument, else QUORBIT_FONT, else the DejaVu Sans Bold of Debian.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "Assets.h"
#include "engine/PixelFile.h"

namespace assetgen {

// Joins rel to the root, creates its folder and records the name, under the lock because writers
// may run on several threads. The lock is released on return, so callers encode and write outside
// it. The name is recorded before the file exists, so a write that fails afterwards still leaves
// it in the list.
std::string Output::Prepare(const std::string& rel) {
  std::filesystem::path p = std::filesystem::path(mRoot) / rel;
  std::lock_guard<std::mutex> hold(mLock);
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  if (ec) throw std::runtime_error("cannot create " + p.parent_path().string() + ": " + ec.message());
  mWritten.push_back(rel);
  return p.string();
}

void Output::Png(const std::string& rel, const Canvas& c) {
  SavePng(c, Prepare(rel));
  // Beside each sprite its pixel file, which the game reads many times faster than the PNG.
  if (rel.rfind("Sprite/", 0) == 0 && rel.size() > 4 && rel.compare(rel.size() - 4, 4, ".png") == 0) {
    std::vector<unsigned char> px = c.ToRgba8();
    Bytes(rel.substr(0, rel.size() - 4) + ".qpx",
          engine::PixelFile::Encode(px.data(), c.Width(), c.Height()));
  }
  if (keep) {
    std::lock_guard<std::mutex> hold(mLock);
    mKept.emplace_back(rel, c);
  }
}

void Output::Bytes(const std::string& rel, const std::vector<unsigned char>& data) {
  std::string path = Prepare(rel);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  // Closing flushes the buffered bytes, so the check below catches a failed open, write or flush
  // alike.
  f.close();
  if (!f) throw std::runtime_error("cannot write " + path);
}

// Drains the job list with the calling thread as one of the workers: 4 starts three more, while 0
// or 1 runs everything right here.
void Output::RunJobs(unsigned threads) {
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto work = [&] {
    // The atomic increment gives each index to one worker. Jobs must not add to mJobs here,
    // because its size and elements are read without a lock.
    for (size_t i; (i = next++) < mJobs.size();) {
      try {
        mJobs[i]();
      } catch (...) {
        // An exception leaving a thread would end the program, so the first one is stored for the
        // caller. The remaining jobs still run.
        std::lock_guard<std::mutex> hold(failureLock);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < std::max(1u, threads); ++t) pool.emplace_back(work);
  work();
  // After the joins no worker touches failure or mJobs, so both are used below without a lock.
  for (auto& t : pool) t.join();
  mJobs.clear();
  if (failure) std::rethrow_exception(failure);
}

// Sorted because the order of recording depends on thread timing.
std::vector<std::string> Output::Written() const {
  std::lock_guard<std::mutex> hold(mLock);
  std::vector<std::string> w = mWritten;
  std::sort(w.begin(), w.end());
  return w;
}

std::vector<std::pair<std::string, Canvas>> Output::Kept() const {
  std::lock_guard<std::mutex> hold(mLock);
  auto k = mKept;
  std::sort(k.begin(), k.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return k;
}

namespace {

// All tiles in rows of ten, colour first, then grey, on a neutral backdrop.
void WriteContactSheet(const std::vector<Canvas>& tiles, const std::string& path) {
  const int cell = 190, cols = 10;
  // Rounds up to whole rows: 25 tiles give (25 + 9) / 10 = 3.
  int rows = int((tiles.size() + cols - 1) / cols);
  Canvas sheet(cols * cell + 10, rows * cell + 10);
  sheet.FillColor(
      Box{0, 0, float(sheet.Width()), float(sheet.Height())}, [](float, float) { return -1.f; },
      Hex(0x2B2F4A));
  for (size_t i = 0; i < tiles.size(); ++i)
    sheet.Draw(tiles[i], float(10 + (i % cols) * cell), float(10 + (i / cols) * cell));
  SavePng(sheet, path);
}

// Every other picture scaled into 200-unit cells over a checkerboard, to look them over at once.
void WritePreview(const Output& out, const std::string& path) {
  const int cell = 200, cols = 8;
  std::vector<const Canvas*> pics;
  // This local copy must outlive pics, which points into it.
  auto kept = out.Kept();
  for (const auto& [rel, c] : kept)
    if (rel.find("Number") == std::string::npos) pics.push_back(&c);
  int rows = int((pics.size() + cols - 1) / cols);
  Canvas sheet(cols * cell, rows * cell);
  for (int y = 0; y < sheet.Height(); ++y)
    for (int x = 0; x < sheet.Width(); ++x)
      sheet.Set(x, y, ((x / 20 + y / 20) % 2) ? Hex(0x3A3F5C) : Hex(0x555B7A));
  for (size_t i = 0; i < pics.size(); ++i) {
    const Canvas& p = *pics[i];
    // Shrinks but never enlarges, leaving at least 5 pixels on each side. A 400x200 picture gets
    // 190 / 400 = 0.475, becomes 190x95 and sits 5 across and 52.5 down in its cell.
    float s = std::min(1.f, (cell - 10.f) / float(std::max(p.Width(), p.Height())));
    float x = (i % cols) * cell + (cell - p.Width() * s) / 2,
          y = (i / cols) * cell + (cell - p.Height() * s) / 2;
    sheet.Draw(p, x, y, s);
  }
  SavePng(sheet, path);
}

// The board as the game screen will roughly show it: background, frame, cells, a few tiles
// and links, so the pieces can be judged together. Written beside the preview sheet.
void WriteBoardMock(const Output& out, const std::string& path) {
  auto kept = out.Kept();
  // Returns a reference into kept, so it is valid only while this function runs.
  auto find = [&](const std::string& rel) -> const Canvas& {
    for (const auto& [r, c] : kept)
      if (r == rel) return c;
    throw std::runtime_error("preview: missing " + rel);
  };
  const Canvas& bg = find("Sprite/UI/background.png");
  Canvas m(1080, 1920);
  // Nearest-pixel scaling; x stops at 1079, so the source index stays below the background's
  // width.
  for (int y = 0; y < 1920; ++y)
    for (int x = 0; x < 1080; ++x) m.Set(x, y, bg.At(x * bg.Width() / 1080, y * bg.Height() / 1920));
  auto at = [&](const std::string& rel, float cx, float cy) {  // world units, origin at the centre, y up
    const Canvas& c = find(rel);
    m.Draw(c, 540 + cx - c.Width() / 2.f, 960 - cy - c.Height() / 2.f);
  };
  at("Sprite/UI/titlebar.png", 0, 760);
  at("Sprite/Game/board_frame.png", 0, -110);
  // Cells are 180 apart. Column 0, row 0 is (-450, -740), which lands at pixel (90, 1700), the
  // bottom left.
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 6; ++col) at("Sprite/Game/cell_bg.png", col * 180 - 450, row * 180 - 740);
  // The first line is the bottom row, as y points up; 0 leaves the cell empty.
  const int board[5][6] = {{3, 5, 12, 7, 1, 9},
                           {2, 19, 4, 15, 22, 6},
                           {10, 8, 0, 14, 3, 0},
                           {0, 20, 0, 11, 0, 0},
                           {0, 0, 0, 24, 0, 0}};
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 6; ++col)
      if (board[row][col])
        at("Sprite/NormalNumber/Number" + std::to_string(board[row][col]) + ".png", col * 180 - 450,
           row * 180 - 740);
  // Halfway between columns 0 and 1 (-450 and -270) on the bottom row.
  at("Sprite/Game/link_h.png", -360, -740);
  // On column 3, halfway between rows 0 and 1 (-740 and -560).
  at("Sprite/Game/link_v.png", 90, -650);
  // Draws numbers 2, 5, 8, 11, 14 and 17 one cell below the bottom row.
  for (int col = 0; col < 6; ++col)
    at("Sprite/GrayNumber/GrayNumber" + std::to_string(col * 3 + 2) + ".png", col * 180 - 450, -920);
  SavePng(m, path);
}

struct Sdl {
  Sdl() {
    // Zero flags start no subsystem such as video or audio.
    if (SDL_Init(0) != 0) throw std::runtime_error(std::string("SDL_Init: ") + SDL_GetError());
    if (TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
    // Once here, so the writer threads later only read the image library's state.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
      throw std::runtime_error(std::string("IMG_Init: ") + IMG_GetError());
  }
  ~Sdl() {
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
  }
};

int Run(int argc, char** argv) {
  std::string outDir, font, contact, preview;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--preview" && i + 1 < argc)
      preview = argv[++i];
    else if (a == "--verbose")
      verbose = true;
    else if (a == "--contact" && i + 1 < argc)
      contact = argv[++i];
    else if (outDir.empty())
      outDir = a;
    else if (font.empty())
      font = a;
    else
      throw std::runtime_error("unexpected argument: " + a);
  }
  if (outDir.empty())
    throw std::runtime_error(
        "usage: assetgen <Resources dir> [font.ttf] [--contact sheet.png] [--preview sheet.png] [--verbose]");
  if (font.empty()) {
    const char* env = std::getenv("QUORBIT_FONT");
    font = env && *env ? env : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  }
  if (!std::filesystem::exists(font))
    throw std::runtime_error("font not found: " + font + " (install fonts-dejavu-core or set QUORBIT_FONT)");

  auto t0 = std::chrono::steady_clock::now();
  Sdl sdl;
  Fonts fonts(font);
  Output out(outDir);
  out.verbose = verbose;
  out.keep = !preview.empty();
  std::vector<Canvas> tiles;
  MakeTiles(out, fonts, tiles);
  MakeIcons(out, fonts);
  MakeUi(out, fonts);
  MakeSounds(out);
  MakeAppIcons(out, fonts);
  out.RunJobs(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  if (!contact.empty()) WriteContactSheet(tiles, contact);
  if (!preview.empty()) {
    WritePreview(out, preview);
    std::string mock = preview;
    mock.insert(mock.size() - (mock.size() > 4 && mock.substr(mock.size() - 4) == ".png" ? 4 : 0), "_board");
    WriteBoardMock(out, mock);
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("assetgen: %zu files in %s (%.0f ms)\n", out.Written().size(), outDir.c_str(), ms);
  return 0;
}

}  // namespace
}  // namespace assetgen

int main(int argc, char** argv) {
  try {
    return assetgen::Run(argc, argv);
  } catch (const std::exception& e) {
    // Errors from worker threads arrive here too, rethrown by RunJobs, and give exit code 1.
    std::fprintf(stderr, "assetgen: error: %s\n", e.what());
    return 1;
  }
}
