// One steady headless frame drawn in software: the cost of the platform's renderer alone.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Drawables.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

namespace fs = std::filesystem;

// Rounded 180 x 180 tiles with soft edges, the shape of the board's blocks.
void WriteTile(const std::string& file, SDL_Color c) {
  const int n = 180;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
  const float r = 28, half = n / 2.0f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float dx = std::max(std::fabs(x + 0.5f - half) - (half - r), 0.0f);
      float dy = std::max(std::fabs(y + 0.5f - half) - (half - r), 0.0f);
      float cover = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
      reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
          SDL_MapRGBA(s->format, c.r, c.g, c.b, static_cast<Uint8>(cover * 255));
    }
  fs::create_directories(fs::path(file).parent_path());
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
}

struct Scene {
  std::string dir;
  std::vector<std::string> paths;
  std::vector<std::unique_ptr<engine::Text>> texts;
  engine::DrawList list;

  Scene() {
    std::string tmpl = (fs::temp_directory_path() / "qb-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data()) ? tmpl : "/tmp";
    for (int i = 0; i < 10; ++i) {
      paths.push_back("Bench/Tile" + std::to_string(i));
      WriteTile(dir + "/Resources/Sprite/" + paths.back() + ".png",
                SDL_Color{static_cast<Uint8>(40 + i * 20), static_cast<Uint8>(200 - i * 15), 120, 255});
    }
    // 60 tiles: a 6 x 10 grid of 180-unit cells over the view.
    for (int i = 0; i < 60; ++i) {
      engine::DrawCmd c;
      c.kind = engine::DrawCmd::Kind::Sprite;
      c.sprite = &paths[i % paths.size()];
      c.cx = (i % 6) * 180.0f - 450;
      c.cy = (i / 6) * 180.0f - 810;
      c.w = c.h = 180;
      list.cmds.push_back(c);
    }
    // 20 texts that do not change: numbers on tiles, a score, labels.
    for (int i = 0; i < 20; ++i) {
      auto t = std::make_unique<engine::Text>();
      t->text = i < 16 ? std::to_string(i + 1) : "Score " + std::to_string(1000 * i);
      t->fontSize = i < 16 ? 72 : 56;
      t->color = engine::Color{1, 1, 1, 1};
      t->bold = i < 16;
      engine::DrawCmd c;
      c.kind = engine::DrawCmd::Kind::Text;
      c.text = t.get();
      c.cx = (i % 6) * 180.0f - 450;
      c.cy = (i / 6) * 180.0f - 810;
      c.w = i < 16 ? 180 : 500;
      c.h = 100;
      c.color = t->color;
      list.cmds.push_back(c);
      texts.push_back(std::move(t));
    }
  }
  ~Scene() {
    std::error_code ec;
    if (dir != "/tmp") fs::remove_all(dir, ec);
  }
};

void SteadyFrame(benchmark::State& state, int w, int h) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  Scene scene;
  quorbit::SdlPlatform platform;
  quorbit::PlatformOptions o;
  o.headless = true;
  o.width = w;
  o.height = h;
  o.assetsDir = scene.dir;
  std::string err;
  if (!platform.Init(o, &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  // The first frame loads the sprites and renders the texts; after it the frame is steady.
  platform.Render(scene.list, {1080, 1920});
  platform.Present();
  for (auto _ : state) {
    platform.Render(scene.list, {1080, 1920});
    platform.Present();
  }
  auto s = platform.TextStats();
  state.counters["text_renders"] = static_cast<double>(s.renders);
}

// A popup over the board: a 900 x 1100 card, four wide buttons, four round ones and six texts,
// drawn last. Still, or coming in as a popup does (a scale from 0.86 and a fade, over 12 frames,
// over and over).
void PopupFrame(benchmark::State& state, int w, int h, bool moving) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  Scene scene;
  const size_t first = scene.list.cmds.size();
  auto sprite = [&](float cx, float cy, float sw, float sh) {
    engine::DrawCmd c;
    c.kind = engine::DrawCmd::Kind::Sprite;
    c.sprite = &scene.paths[scene.list.cmds.size() % scene.paths.size()];
    c.cx = cx, c.cy = cy, c.w = sw, c.h = sh;
    scene.list.cmds.push_back(c);
  };
  sprite(0, 0, 900, 1100);
  for (int i = 0; i < 4; ++i) sprite(0, 300 - i * 175.0f, 600, 160);
  for (int i = 0; i < 4; ++i) sprite(-300 + i * 200.0f, -450, 140, 140);
  for (int i = 0; i < 6; ++i) {
    auto t = std::make_unique<engine::Text>();
    t->text = i == 0 ? "PAUSED" : "Button " + std::to_string(i);
    t->fontSize = 58;
    t->bold = true;
    engine::DrawCmd c;
    c.kind = engine::DrawCmd::Kind::Text;
    c.text = t.get();
    c.cx = 0, c.cy = 480 - i * 175.0f, c.w = 500, c.h = 100;
    c.color = t->color;
    scene.list.cmds.push_back(c);
    scene.texts.push_back(std::move(t));
  }
  quorbit::SdlPlatform platform;
  quorbit::PlatformOptions o;
  o.headless = true;
  o.width = w;
  o.height = h;
  o.assetsDir = scene.dir;
  std::string err;
  if (!platform.Init(o, &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  platform.Render(scene.list, {1080, 1920});
  platform.Present();
  const engine::DrawList still = scene.list;
  int frame = 0;
  for (auto _ : state) {
    if (moving) {
      const float p = (frame++ % 12 + 1) / 12.0f, k = 0.86f + 0.14f * p;
      for (size_t i = first; i < still.cmds.size(); ++i) {
        engine::DrawCmd& c = scene.list.cmds[i];
        c = still.cmds[i];
        c.cx *= k, c.cy *= k, c.w *= k, c.h *= k;
        c.color.a = p;
        c.drawScale = k;
      }
    }
    platform.Render(scene.list, {1080, 1920});
    platform.Present();
  }
  auto s = platform.TextStats();
  state.counters["text_renders"] = static_cast<double>(s.renders);
}

void BM_PopupStill540x960(benchmark::State& state) {
  PopupFrame(state, 540, 960, false);
}
void BM_PopupComingIn540x960(benchmark::State& state) {
  PopupFrame(state, 540, 960, true);
}
void BM_PopupStill1080x1920(benchmark::State& state) {
  PopupFrame(state, 1080, 1920, false);
}
void BM_PopupComingIn1080x1920(benchmark::State& state) {
  PopupFrame(state, 1080, 1920, true);
}

void BM_SteadyFrame1080x1920(benchmark::State& state) {
  SteadyFrame(state, 1080, 1920);
}
// The default window size: every tile is scaled down.
void BM_SteadyFrame540x960(benchmark::State& state) {
  SteadyFrame(state, 540, 960);
}

BENCHMARK(BM_SteadyFrame1080x1920)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteadyFrame540x960)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopupStill540x960)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopupComingIn540x960)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopupStill1080x1920)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopupComingIn1080x1920)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
