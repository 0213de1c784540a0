// Which assets folder the game takes, from a tree of folders laid out as an install and a build
// lay them out.
#include <gtest/gtest.h>

#include <string>

#include "app/AssetDir.h"
#include "tests/common/Files.h"

namespace {

// <root>/usr/bin (the binary's folder), <root>/usr/share/quorbit (installed), <root>/usr/bin/assets
// (a build tree's), <root>/own (a folder named on purpose); each holds the game when asked to.
struct Tree {
  Tree(bool installed, bool built, bool own) {
    if (installed) testkit::WriteFile(dir / "usr/share/quorbit/Scenes/0.json", "{}");
    if (built) testkit::WriteFile(dir / "usr/bin/assets/Scenes/0.json", "{}");
    if (own) testkit::WriteFile(dir / "own/Scenes/0.json", "{}");
    testkit::WriteFile(dir / "usr/bin/quorbit", "");
  }
  testkit::TempFolder dir{"qb-assetdir"};
};

}  // namespace

TEST(FindAssetDir, TakesTheFirstPlaceThatHoldsTheGame) {
  struct Case {
    const char* what;
    bool installed, built, own;
    const char* option;  // "own" for the own folder, "" for none
    const char* env;     // the same, or null for unset
    const char* found;   // relative to the tree, or null for an error
    const char* err;     // a piece of the error
  } cases[] = {
      {"installed before built", true, true, false, "", nullptr, "usr/share/quorbit", ""},
      {"installed alone", true, false, false, "", nullptr, "usr/share/quorbit", ""},
      {"built alone", false, true, false, "", nullptr, "usr/bin/assets", ""},
      {"option before both", true, true, true, "own", nullptr, "own", ""},
      {"variable before both", true, true, true, "", "own", "own", ""},
      {"option before variable", true, true, true, "own", "missing", "own", ""},
      {"empty variable is unset", false, true, false, "", "", "usr/bin/assets", ""},
      {"missing option is not passed over", true, true, false, "missing", nullptr, nullptr,
       "(given by --assets)"},
      {"missing variable is not passed over", true, true, false, "", "missing", nullptr,
       "(given by QUORBIT_ASSETS)"},
      {"nothing anywhere", false, false, false, "", nullptr, nullptr, "looked in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tree t(c.installed, c.built, c.own);
    auto path = [&](const char* rel) { return *rel ? t.dir / rel : std::string(); };
    const std::string env = c.env ? path(c.env) : "";
    std::string dir = "unchanged", err;
    const bool ok =
        quorbit::FindAssetDir(path(c.option), c.env ? env.c_str() : nullptr, t.dir / "usr/bin", dir, err);
    if (c.found) {
      EXPECT_TRUE(ok) << err;
      EXPECT_EQ(dir, t.dir / c.found);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(dir, "unchanged");
      EXPECT_NE(err.find(c.err), std::string::npos) << err;
    }
  }
}

TEST(FindAssetDir, NamesBothPlacesWhenNeitherHoldsTheGame) {
  Tree t(false, false, false);
  // A folder without the scene is not the game's, however much else it holds.
  testkit::WriteFile(t.dir / "usr/share/quorbit/settings.json", "{}");
  std::string dir, err;
  EXPECT_FALSE(quorbit::FindAssetDir("", nullptr, t.dir / "usr/bin", dir, err));
  EXPECT_EQ(err, "cannot find the game's assets: looked in " + (t.dir / "usr/share/quorbit") + " and " +
                     (t.dir / "usr/bin/assets") +
                     "; pass --assets DIR or set QUORBIT_ASSETS to the folder that holds Scenes/0.json");
}

TEST(FindAssetDir, ExecutableDirIsTheFolderOfThisTestProgram) {
  const std::string dir = quorbit::ExecutableDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), '/');
  EXPECT_TRUE(testkit::ReadFile(dir + "/app_tests").size() > 0) << dir;
}
