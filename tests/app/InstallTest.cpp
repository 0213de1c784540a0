// The game as a packager installs it: `cmake --install` into a staged folder, the installed
// binary run from elsewhere, a lone copy of the binary, and the desktop files' validators.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "tests/common/Files.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
  int status = -1;
  std::string out, err;
};

// Runs a shell command line from the folder `cwd` with QUORBIT_ASSETS unset (unless the line sets
// it) and the dummy drivers; stderr is collected through a file in `scratch`.
Ran Shell(const std::string& line, const std::string& cwd, const std::string& scratch) {
  const std::string errFile = scratch + "/stderr.txt";
  const std::string cmd = "cd '" + cwd +
                          "' && env -u QUORBIT_ASSETS SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + line +
                          " 2>'" + errFile + "' </dev/null";
  Ran r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 1 << 16> buf;
  for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) r.out.append(buf.data(), n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.err = testkit::ReadFile(errFile);
  return r;
}

// Pictures are compared whole; a failure should not print their bytes.
bool SameBytes(const fs::path& a, const fs::path& b) {
  const std::string x = testkit::ReadFile(a);
  return !x.empty() && x == testkit::ReadFile(b);
}

bool Have(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Five frames of the loading screen, what the scene says, and its picture.
const char* kLoadingScript = "frames 5\ndump scene\nscreenshot shot.png\n";

// A scratch folder where the binary runs kLoadingScript, each run from a fresh folder of its own.
class Scratch : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(root.path().empty()); }
  // The picture lands in the run's folder, root/tag.
  Ran RunLoading(const std::string& binary, const std::string& tag, const std::string& pre = "",
                 const std::string& args = "") {
    const std::string cwd = root / tag;
    fs::create_directories(cwd + "/data");
    testkit::WriteFile(cwd + "/script.txt", kLoadingScript);
    return Shell(pre + " timeout 30 '" + binary +
                     "' --headless --script script.txt --data-dir data --seed 3 " +
                     "--now 2021-03-15T10:00:00 " + args,
                 cwd, cwd);
  }

  testkit::TempFolder root{"qb-install"};
};

// One staged install (DESTDIR) of the build tree under the prefix /usr, made per test.
class Installed : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    const Ran r = Shell("DESTDIR='" + root.path() + "/stage' '" + QUORBIT_CMAKE + "' --install '" +
                            QUORBIT_BUILD_DIR + "' --prefix /usr",
                        root.path(), root.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  fs::path Usr(const std::string& rel) const { return fs::path(root.path()) / "stage/usr" / rel; }
};

// A copy of the built binary alone in a folder tree of its own: root/lone/bin/quorbit.
class LoneBinary : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    fs::create_directories(root / "lone/bin");
    fs::copy_file(QUORBIT_BINARY, lone);
  }
  const std::string lone = root / "lone/bin/quorbit";
};

const std::string kId = QUORBIT_APP_ID;

}  // namespace

TEST_F(Installed, PutsEachFileInItsStandardPlace) {
  const std::string files[] = {
      "bin/quorbit",
      "share/quorbit/Scenes/0.json",
      "share/quorbit/settings.json",
      "share/quorbit/Resources/Sprite/NormalNumber/Number1.png",
      "share/quorbit/Resources/AppIcon/icon_128.png",
      "share/icons/hicolor/48x48/apps/" + kId + ".png",
      "share/icons/hicolor/64x64/apps/" + kId + ".png",
      "share/icons/hicolor/128x128/apps/" + kId + ".png",
      "share/icons/hicolor/192x192/apps/" + kId + ".png",
      "share/icons/hicolor/256x256/apps/" + kId + ".png",
      "share/icons/hicolor/512x512/apps/" + kId + ".png",
      "share/applications/" + kId + ".desktop",
      "share/metainfo/" + kId + ".metainfo.xml",
      "share/doc/quorbit/LICENSE",
      "share/doc/quorbit/screenshots/start.png",
  };
  for (const std::string& f : files) EXPECT_TRUE(fs::is_regular_file(Usr(f))) << f;
  EXPECT_TRUE((fs::status(Usr("bin/quorbit")).permissions() & fs::perms::owner_exec) != fs::perms::none);
  // Each hicolor size holds the picture drawn at that size.
  for (int size : {48, 64, 128, 192, 256, 512}) {
    const std::string n = std::to_string(size);
    EXPECT_TRUE(SameBytes(Usr("share/icons/hicolor/" + n + "x" + n + "/apps/" + kId + ".png"),
                          std::string(QUORBIT_BUILD_DIR) + "/assets/Resources/AppIcon/icon_" + n + ".png"))
        << n;
  }
  EXPECT_FALSE(fs::exists(Usr("share/quorbit/screenshots")))
      << "the screenshot is documentation, not an asset";
}

TEST_F(Installed, DesktopEntryAndMetainfoNameOneIdTheBinaryAndTheProjectVersion) {
  const std::string desktop = testkit::ReadFile(Usr("share/applications/" + kId + ".desktop"));
  for (const std::string& line : std::vector<std::string>{
           "Exec=quorbit\n", "Icon=" + kId + "\n", "Categories=Game;LogicGame;\n", "Type=Application\n"})
    EXPECT_NE(desktop.find("\n" + line), std::string::npos) << line << desktop;
  const std::string meta = testkit::ReadFile(Usr("share/metainfo/" + kId + ".metainfo.xml"));
  for (const std::string& piece : std::vector<std::string>{
           "<id>" + kId + "</id>", "<launchable type=\"desktop-id\">" + kId + ".desktop</launchable>",
           "<binary>quorbit</binary>", "<release version=\"" + std::string(QUORBIT_VERSION) + "\"",
           "<project_license>MIT</project_license>", "<content_rating type=\"oars-1.1\""})
    EXPECT_NE(meta.find(piece), std::string::npos) << piece;
  EXPECT_EQ(meta.find("@"), std::string::npos) << "a configure variable was left unfilled";
}

TEST_F(Installed, DesktopEntryAndMetainfoPassTheirValidators) {
  bool ran = false;
  if (Have("desktop-file-validate")) {
    ran = true;
    const Ran r =
        Shell("desktop-file-validate '" + Usr("share/applications/" + kId + ".desktop").string() + "'",
              root.path(), root.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
  }
  if (Have("appstreamcli")) {
    ran = true;
    const Ran r = Shell(
        "appstreamcli validate --no-net '" + Usr("share/metainfo/" + kId + ".metainfo.xml").string() + "'",
        root.path(), root.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
  if (!ran)
    GTEST_SKIP() << "neither desktop-file-validate nor appstreamcli is installed (scripts/install-deps.sh)";
}

TEST_F(Installed, ManPageNamesEveryOption) {
  if (std::string(QUORBIT_MAN_PAGE).empty())
    GTEST_SKIP() << "help2man was missing when the build was configured";
  std::string page = testkit::ReadFile(Usr("share/man/man6/quorbit.6"));
  ASSERT_NE(page, "");
  EXPECT_NE(page.find(".TH QUORBIT \"6\""), std::string::npos) << page.substr(0, 300);
  // roff writes a dash as "\-".
  for (size_t at; (at = page.find("\\-")) != std::string::npos;) page.erase(at, 1);
  for (const quorbit::CommandLineOption& opt : quorbit::CommandLineOptions()) {
    EXPECT_NE(page.find(opt.name), std::string::npos) << opt.name;
    if (opt.alias) {
      EXPECT_NE(page.find(opt.alias), std::string::npos) << opt.alias;
    }
  }
  EXPECT_NE(page.find(QUORBIT_VERSION), std::string::npos);
}

TEST_F(Installed, BinaryRunsFromAnotherFolderAndDrawsTheLoadingScreen) {
  const Ran built = RunLoading(QUORBIT_BINARY, "built");
  ASSERT_EQ(built.status, 0) << built.err;
  const Ran inst = RunLoading(Usr("bin/quorbit").string(), "installed");
  ASSERT_EQ(inst.status, 0) << inst.err;
  EXPECT_NE(inst.out.find("\"state\":\"LoadingSceneState\""), std::string::npos) << inst.out;
  EXPECT_EQ(inst.out, built.out);
  const std::string shot = testkit::ReadFile(root / "installed/shot.png");
  ASSERT_GT(shot.size(), 1000u);
  EXPECT_TRUE(SameBytes(root / "installed/shot.png", root / "built/shot.png"));
}

TEST_F(LoneBinary, WithoutAssetsStopsWithOneMessageNamingThePlacesLooked) {
  const Ran r = RunLoading(lone, "lone-run");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line:\n" << r.err;
  for (const std::string& piece :
       std::vector<std::string>{"quorbit: ", root / "lone/share/quorbit", root / "lone/bin/assets",
                                std::string("--assets"), std::string("QUORBIT_ASSETS")})
    EXPECT_NE(r.err.find(piece), std::string::npos) << piece << "\n" << r.err;
}

TEST_F(LoneBinary, TakesItsAssetsFromTheOptionOrTheVariable) {
  const std::string good = QUORBIT_ASSET_DIR, bad = root / "nothing-here";
  const Ran ref = RunLoading(QUORBIT_BINARY, "reference");
  ASSERT_EQ(ref.status, 0) << ref.err;
  struct Case {
    const char* tag;
    std::string env, args;
    int status;
    std::string err;  // a piece of stderr on failure
  } cases[] = {
      {"option", "", "--assets '" + good + "'", 0, ""},
      {"option-equals", "", "--assets='" + good + "'", 0, ""},
      {"variable", "QUORBIT_ASSETS='" + good + "'", "", 0, ""},
      {"option-over-variable", "QUORBIT_ASSETS='" + bad + "'", "--assets '" + good + "'", 0, ""},
      // A folder named on purpose that does not hold the game is not passed over for another.
      {"bad-option", "QUORBIT_ASSETS='" + good + "'", "--assets '" + bad + "'", 1,
       bad + " (given by --assets)"},
      {"bad-variable", "QUORBIT_ASSETS='" + bad + "'", "", 1, bad + " (given by QUORBIT_ASSETS)"},
      // An empty variable is an unset one.
      {"empty-variable", "QUORBIT_ASSETS=", "", 1, "looked in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const Ran r = RunLoading(lone, c.tag, c.env, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.out, ref.out);
      EXPECT_TRUE(SameBytes(root / (std::string(c.tag) + "/shot.png"), root / "reference/shot.png"));
    } else {
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line:\n" << r.err;
    }
  }
}
