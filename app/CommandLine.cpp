#include "app/CommandLine.h"

#include <cstdio>

#include "app/Script.h"
#include "engine/Clock.h"

namespace quorbit {

const char* const kUsage =
    "usage: quorbit [--headless] [--script FILE|-] [--data-dir DIR] [--seed N] [--now YYYY-MM-DDTHH:MM:SS]\n"
    "               [--scene N] [--size WxH] [--font PATH] [--assets DIR]\n";

bool ParseArgs(int argc, const char* const* argv, Options& o, std::string& err) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i] ? argv[i] : "";
    auto value = [&](std::string& out) {
      if (i + 1 >= argc || !argv[i + 1]) {
        err = a + " needs a value";
        return false;
      }
      out = argv[++i];
      // An empty name would quietly mean "none": the real data folder, the game without a script.
      if (out.empty()) {
        err = a + " needs a value, got \"\"";
        return false;
      }
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
    } else if (a == "--seed") {
      long long s;
      if (!value(v)) return false;
      if (!ParseInt(v, s) || s < 0)
        return err = "--seed needs a non-negative integer, got \"" + v + "\"", false;
      o.haveSeed = true;
      o.seed = static_cast<unsigned long long>(s);
    } else if (a == "--now") {
      if (!value(o.now)) return false;
      engine::LocalDateTime t;
      if (!engine::Clock::Parse(o.now, t))
        return err = "--now needs YYYY-MM-DDTHH:MM:SS, got \"" + o.now + "\"", false;
    } else if (a == "--scene") {
      long long s;
      if (!value(v)) return false;
      if (!ParseInt(v, s) || s < 0 || s > 2) return err = "--scene needs 0, 1 or 2, got \"" + v + "\"", false;
      o.scene = static_cast<int>(s);
    } else if (a == "--size") {
      if (!value(v)) return false;
      int w = 0, h = 0;
      char x = 0, extra = 0;
      if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 64 || h < 64 ||
          w > 8192 || h > 8192)
        return err = "--size needs WxH between 64 and 8192, got \"" + v + "\"", false;
      o.width = w;
      o.height = h;
    } else if (a == "--font") {
      if (!value(o.font)) return false;
    } else if (a == "--assets") {
      if (!value(o.assets)) return false;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else {
      err = "unknown option \"" + a + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace quorbit
