// The desktop window's size and place: fitting it to the screen, choosing between the remembered
// place and the default, and the small file that remembers it.
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/WindowSettings.h"
#include "platform/sdl/WindowPlacement.h"
#include "tests/common/Files.h"

using quorbit::WindowRect;

namespace {

std::string Show(const WindowRect& r) {
  return std::to_string(r.w) + "x" + std::to_string(r.h) + " at " + std::to_string(r.x) + "," +
         std::to_string(r.y);
}

bool Inside(const WindowRect& r, const WindowRect& area) {
  return r.x >= area.x && r.y >= area.y && r.x + r.w <= area.x + area.w && r.y + r.h <= area.y + area.h;
}

}  // namespace

TEST(WindowFit, IsPortraitAtMostNineTenthsOfTheUsableAreaAndCentred) {
  struct Case {
    WindowRect usable;
    WindowRect want;
  } cases[] = {
      {{0, 0, 1280, 720}, {458, 36, 364, 648}},
      {{0, 0, 1920, 1080}, {687, 54, 546, 972}},
      // A panel at the top: the usable area starts below it.
      {{0, 32, 1920, 1048}, {695, 84, 530, 943}},
      // A second display to the right, and one above the primary.
      {{1920, 0, 2560, 1440}, {2835, 72, 729, 1296}},
      {{0, -1080, 1920, 1080}, {687, -1026, 546, 972}},
      // A portrait screen: the height still decides.
      {{0, 0, 1080, 1920}, {54, 96, 972, 1728}},
      // Narrower than 9:16: the width decides.
      {{0, 0, 400, 1000}, {20, 180, 360, 640}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.usable));
    const WindowRect r = quorbit::FitWindow(c.usable);
    EXPECT_EQ(Show(r), Show(c.want));
    EXPECT_TRUE(Inside(r, c.usable));
    EXPECT_LE(r.h, c.usable.h * 9 / 10);
  }
}

TEST(WindowPlace, TakesTheRememberedPlaceOnlyWhereItFitsADisplay) {
  const std::vector<WindowRect> one = {{0, 0, 1280, 720}};
  const std::vector<WindowRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 720}};
  const WindowRect fitted720 = quorbit::FitWindow(one[0]);
  const WindowRect fitted1080 = quorbit::FitWindow(two[0]);
  struct Case {
    const char* what;
    std::vector<WindowRect> displays;
    std::optional<WindowRect> remembered;
    WindowRect want;
    const char* refused;  // "" when the place is taken
  } cases[] = {
      {"nothing remembered", one, std::nullopt, fitted720, ""},
      {"a place that fits", one, WindowRect{100, 10, 400, 700}, {100, 10, 400, 700}, ""},
      {"on the second display", two, WindowRect{2000, 50, 300, 500}, {2000, 50, 300, 500}, ""},
      {"hanging over the bottom edge", one, WindowRect{100, 500, 300, 500}, {100, 220, 300, 500}, ""},
      {"hanging off the left edge", one, WindowRect{-250, 10, 300, 500}, {0, 10, 300, 500}, ""},
      // Mostly on the second display: moved inside that one, not the first.
      {"across two displays", two, WindowRect{1800, 100, 400, 600}, {1920, 100, 400, 600}, ""},
      {"off every display", one, WindowRect{5000, 5000, 400, 700}, fitted720, "it lies off every display"},
      {"left of every display", two, WindowRect{-900, 0, 400, 700}, fitted1080, "it lies off every display"},
      {"larger than the screen", one, WindowRect{0, 0, 800, 900}, fitted720, "it is larger than the screen"},
      // Fits the large display's size but lies on the small one.
      {"too large for its display", two, WindowRect{1920, 0, 600, 900}, fitted1080,
       "it is larger than the screen"},
      {"an empty size", one, WindowRect{10, 10, 0, 700}, fitted720, "its size is empty"},
      {"no display known", {}, WindowRect{10, 10, 400, 700}, {0, 0, 540, 960}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const quorbit::WindowPlacement p = quorbit::PlaceWindow(c.displays, c.remembered);
    EXPECT_EQ(Show(p.rect), Show(c.want));
    EXPECT_EQ(p.refused, c.refused);
  }
  // A forced size wins over the remembered place and is centred on the primary display.
  const quorbit::WindowPlacement forced = quorbit::PlaceWindow(one, WindowRect{100, 10, 400, 700}, 500, 600);
  EXPECT_EQ(Show(forced.rect), Show({390, 60, 500, 600}));
}

TEST(WindowSettingsFile, TakesOnlyASaneWindowPlace) {
  struct Case {
    const char* text;
    const char* why;  // "" when taken
  } cases[] = {
      {R"({"x":100,"y":10,"w":400,"h":700})", ""},
      {R"({"h":700,"w":400,"y":-10,"x":-1920,"fullscreen":true})", ""},
      {"", "it is not JSON"},
      {"{\"x\":100,\"y\":10,\"w\":400,", "it is not JSON"},
      {"\x89PNG\r\n", "it is not JSON"},
      {"[100,10,400,700]", "it is not an object"},
      {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]", "it is not JSON"},
      {R"({"x":100,"y":10,"w":400})", "\"h\" is missing"},
      {R"({"x":"100","y":10,"w":400,"h":700})", "\"x\" is not a whole number"},
      {R"({"x":100.5,"y":10,"w":400,"h":700})", "\"x\" is not a whole number"},
      {R"({"x":100,"y":10,"w":4e2,"h":700})", "\"w\" is not a whole number"},
      {R"({"x":100,"y":null,"w":400,"h":700})", "\"y\" is not a whole number"},
      {R"({"x":2147483648,"y":10,"w":400,"h":700})", "\"x\" is out of range"},
      {R"({"x":100,"y":-99999999999,"w":400,"h":700})", "\"y\" is out of range"},
      {R"({"x":100,"y":10,"w":18446744073709551615,"h":700})", "\"w\" is out of range"},
      {R"({"x":100,"y":10,"w":-400,"h":700})", "\"w\" is out of range"},
      {R"({"x":100,"y":10,"w":400,"h":0})", "\"h\" is out of range"},
      {R"({"x":100,"y":10,"w":400,"h":63})", "\"h\" is out of range"},
      {R"({"x":100,"y":10,"w":100000,"h":700})", "\"w\" is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WindowRect r;
    std::string why;
    EXPECT_EQ(quorbit::ParseWindowSettings(c.text, r, why), std::string(c.why).empty()) << why;
    EXPECT_EQ(why, c.why);
  }
  // What is written reads back as the same place.
  for (const WindowRect& r : {WindowRect{100, 10, 400, 700}, WindowRect{-1920, -1080, 64, 8192}}) {
    WindowRect back;
    std::string why;
    ASSERT_TRUE(quorbit::ParseWindowSettings(quorbit::WindowSettingsText(r), back, why)) << why;
    EXPECT_EQ(back, r);
  }
}

TEST(WindowSettingsFile, AMissingFileIsQuietAndAnUnusableOneIsNamed) {
  testkit::TempFolder dir("qb-winfile");
  const std::string path = quorbit::WindowSettingsPath(dir.path());
  EXPECT_EQ(path, dir.path() + "/window.json");
  std::string problem;
  EXPECT_FALSE(quorbit::ReadWindowSettings(path, &problem));
  EXPECT_EQ(problem, "");

  testkit::WriteFile(path, R"({"x":100,"y":10,"w":400,"h":700})");
  auto r = quorbit::ReadWindowSettings(path, &problem);
  ASSERT_TRUE(r) << problem;
  EXPECT_EQ(*r, (WindowRect{100, 10, 400, 700}));

  struct Case {
    const char* what;
    void (*make)(const std::string& path);
    const char* problem;
  } cases[] = {
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
       "it is not a plain file"},
      // A pipe would block a plain open until someone writes to it.
      {"a pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, "it is not a plain file"},
      {"a long file",
       [](const std::string& p) { testkit::WriteFile(p, "{\"x\":1" + std::string(100000, ' ') + "}"); },
       "it is too long"},
      {"damaged", [](const std::string& p) { testkit::WriteFile(p, "{\"x\":100,\"y\":1"); },
       "it is not JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(path);
    c.make(path);
    problem.clear();
    EXPECT_FALSE(quorbit::ReadWindowSettings(path, &problem));
    EXPECT_EQ(problem, c.problem);
  }
}

TEST(WindowSettingsFile, AWriteReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
  testkit::TempFolder dir("qb-winwrite");
  const std::string path = quorbit::WindowSettingsPath(dir.path());
  testkit::WriteFile(path, "damaged");
  // A link left at the temporary name must not be written through.
  const std::string victim = dir / "victim.txt";
  testkit::WriteFile(victim, "keep me");
  std::filesystem::create_symlink(victim, path + ".tmp");
  std::string err;
  ASSERT_TRUE(quorbit::WriteWindowSettings(path, {100, 10, 400, 700}, &err)) << err;
  EXPECT_EQ(testkit::ReadFile(path), "{\"h\":700,\"w\":400,\"x\":100,\"y\":10}\n");
  EXPECT_EQ(testkit::ReadFile(victim), "keep me");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path + ".tmp")));

  // Where the file cannot be replaced the old one stays and the failure is told.
  const std::string blocked = dir / "blocked";
  std::filesystem::create_directories(blocked + "/window.json/inside");
  EXPECT_FALSE(quorbit::WriteWindowSettings(quorbit::WindowSettingsPath(blocked), {1, 2, 300, 400}, &err));
  EXPECT_NE(err.find("window.json"), std::string::npos) << err;
  EXPECT_TRUE(std::filesystem::is_directory(blocked + "/window.json/inside"));
  EXPECT_FALSE(std::filesystem::exists(blocked + "/window.json.tmp"));
}

TEST(WindowSettingsKeeper, WritesOnceTheWindowHasStayedPutAndAtTheEnd) {
  testkit::TempFolder dir("qb-winkeep");
  const std::string path = quorbit::WindowSettingsPath(dir.path());
  auto onFile = [&]() -> std::string {
    WindowRect r;
    std::string why;
    return quorbit::ParseWindowSettings(testkit::ReadFile(path), r, why) ? Show(r) : "none";
  };
  const WindowRect start{458, 36, 364, 648};
  testkit::WriteFile(path, quorbit::WindowSettingsText(start));
  quorbit::WindowSettingsKeeper keeper(path, start);
  const double settle = quorbit::WindowSettingsKeeper::kSettleSeconds;

  // Unmoved: nothing is written (the file is left as it is, even by time).
  std::filesystem::last_write_time(path, std::filesystem::file_time_type{});
  for (double t = 0; t < 3; t += 0.1) keeper.Frame(start, t);
  EXPECT_EQ(std::filesystem::last_write_time(path), std::filesystem::file_time_type{});

  // A drag: a new place every frame, none written until the window rests.
  for (int i = 0; i < 60; ++i) keeper.Frame({458 + i, 36, 364, 648}, 3 + i / 60.0);
  EXPECT_EQ(onFile(), Show(start));
  const WindowRect dropped{517, 36, 364, 648};
  keeper.Frame(dropped, 4 + settle / 2);
  EXPECT_EQ(onFile(), Show(start));
  keeper.Frame(dropped, 4 + settle + 0.01);
  EXPECT_EQ(onFile(), Show(dropped));

  // Resized and quit at once: the end writes it.
  const WindowRect resized{517, 36, 400, 700};
  keeper.Frame(resized, 5);
  EXPECT_EQ(onFile(), Show(dropped));
  keeper.Flush(resized);
  EXPECT_EQ(onFile(), Show(resized));

  // A keeper that started from no file writes the first place it sees.
  std::filesystem::remove(path);
  quorbit::WindowSettingsKeeper fresh(path, std::nullopt);
  fresh.Flush(start);
  EXPECT_EQ(onFile(), Show(start));
}

// Random moves, resizes, pauses, quits and kills: the file is always whole and readable, it
// changes only to the window's present place once that has rested or at a quit, and a quit
// always leaves the last place that the file may hold.
struct KeeperStep {
  KeeperStep(int k, int p, int ms) : kind(k), place(p), millis(ms) {}
  int kind;    // 0 move or resize, 1 frames for `millis`, 2 quit and start again, 3 killed and started again
  int place;   // index into the places below
  int millis;  // time the frames cover
};

// A shrunk failure prints as the steps to replay.
void showValue(const KeeperStep& s, std::ostream& os) {
  static const char* const kKinds[] = {"place", "frames", "quit", "kill"};
  os << kKinds[s.kind] << "(" << s.place << ", " << s.millis << " ms)";
}

TEST(WindowSettingsKeeper, TheFileHoldsAWholeRestedPlaceThroughRandomMovesQuitsAndKills) {
  const std::vector<WindowRect> places = {{458, 36, 364, 648},  {100, 10, 400, 700}, {-200, 5, 300, 500},
                                          {2000, 40, 364, 648}, {0, 0, 64, 64},      {10, 10, 40, 30},
                                          {5, 5, 9000, 700},    {458, 36, 400, 700}};
  const bool ok = rc::check("window place keeper", [&] {
    const auto steps = *rc::gen::container<std::vector<KeeperStep>>(
        *rc::gen::inRange(1, 40),
        rc::gen::construct<KeeperStep>(rc::gen::inRange(0, 4),
                                       rc::gen::inRange(0, static_cast<int>(places.size())),
                                       rc::gen::inRange(1, 1200)));
    testkit::TempFolder dir("qb-winprop");
    const std::string path = quorbit::WindowSettingsPath(dir.path());
    auto sane = [](const WindowRect& r) {
      WindowRect back;
      std::string why;
      return quorbit::ParseWindowSettings(quorbit::WindowSettingsText(r), back, why);
    };
    auto onFile = [&]() -> std::optional<WindowRect> {
      std::string problem;
      auto r = quorbit::ReadWindowSettings(path, &problem);
      RC_ASSERT(problem.empty());
      RC_ASSERT(!std::filesystem::exists(std::filesystem::symlink_status(path + ".tmp")));
      return r;
    };
    auto keeper = std::make_unique<quorbit::WindowSettingsKeeper>(path, onFile());
    WindowRect current = places[0];
    // The place the keeper's frames last saw, and since when: a move and back between two frames
    // is no move to it.
    bool haveFramed = false;
    WindowRect framed;
    double now = 0, firstSeen = -1;
    const double frame = 1.0 / 60;
    for (const KeeperStep& s : steps) {
      const std::optional<WindowRect> before = onFile();
      bool flushed = false;
      if (s.kind == 0) {
        current = places[static_cast<size_t>(s.place)];
      } else if (s.kind == 1) {
        for (double end = now + s.millis / 1000.0; now < end; now += frame) {
          if (!haveFramed || framed != current) firstSeen = now;
          haveFramed = true;
          framed = current;
          keeper->Frame(current, now);
        }
      } else {
        if (s.kind == 2) {
          keeper->Flush(current);
          flushed = true;
        }
        keeper = std::make_unique<quorbit::WindowSettingsKeeper>(path, onFile());
        haveFramed = false;
        firstSeen = -1;
      }
      const std::optional<WindowRect> after = onFile();
      const bool rested = haveFramed && framed == current &&
                          now - frame - firstSeen >= quorbit::WindowSettingsKeeper::kSettleSeconds;
      if (after != before) {
        // Only ever the present place, and only once it rested or at a quit.
        RC_ASSERT(after == std::optional<WindowRect>(current));
        RC_ASSERT(rested || flushed);
      }
      if ((flushed || (s.kind == 1 && rested)) && sane(current))
        RC_ASSERT(after == std::optional<WindowRect>(current));
      if (!sane(current) && after) RC_ASSERT(after == before);
    }
  });
  EXPECT_TRUE(ok);
}
