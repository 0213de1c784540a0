/*
 * Reads a table of folders and what each may include from a Markdown block, then walks those
 * folders and reports the includes the table does not allow. ReadTable turns the text into a
 * LayerTable, LayerOf maps a path to its folder, and Violations applies both to each source line.
 * The error field must be checked before the rest of the table is used. The first tests run this
 * on a small table and a scratch tree; the last one runs it on the repository itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The layer table in ARCHITECTURE.md, checked against every include of the product code.

namespace fs = std::filesystem;

namespace {

// Stands in the folder column of the table but is no folder; ReadTable treats its line apart.
const char* kSdl = "<SDL>";

struct LayerTable {
  std::vector<std::string> folders;                  // longest first, so platform/sdl wins over platform
  std::map<std::string, std::set<std::string>> may;  // folder -> folders and single headers it may include
  std::set<std::string> sdl;                         // folders that may include SDL
  // Empty when the table was read; otherwise the other fields may be half filled.
  std::string error;
};

// Runs of spaces yield no empty words, and a blank line yields an empty list.
std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Reads the ```layers block: lines "folder: allowed...".
LayerTable ReadTable(const std::string& markdown) {
  LayerTable t;
  std::istringstream in(markdown);
  bool inside = false, seen = false;
  for (std::string line; std::getline(in, line);) {
    if (!inside) {
      // Text before the opening fence is passed over, and reading stops at the closing one, so a
      // second block would not be read.
      if (line.rfind("```layers", 0) == 0) inside = seen = true;
      continue;
    }
    if (line.rfind("```", 0) == 0) break;
    if (Words(line).empty()) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
      t.error = "layer line without a colon: " + line;
      return t;
    }
    std::vector<std::string> key = Words(line.substr(0, colon));
    // Catches "a b: c" with two words as well as ": c" with none.
    if (key.size() != 1) {
      t.error = "layer line needs one folder before the colon: " + line;
      return t;
    }
    std::vector<std::string> allowed = Words(line.substr(colon + 1));
    // This line reads the other way round: the names after the colon are the folders that may
    // include SDL, not things SDL may include.
    if (key[0] == kSdl) {
      t.sdl.insert(allowed.begin(), allowed.end());
    } else {
      // Checked before the insert, which would otherwise merge two lines for one folder without a
      // word.
      if (t.may.count(key[0])) {
        t.error = "folder listed twice: " + key[0];
        return t;
      }
      t.folders.push_back(key[0]);
      // The [] makes an entry even when nothing is allowed, as for "engine:". Violations relies on
      // it, since it looks folders up with at().
      t.may[key[0]].insert(allowed.begin(), allowed.end());
    }
  }
  if (!seen) t.error = "no ```layers block";
  // LayerOf takes the first match, so a nested folder has to come before its parent. Folders of
  // equal length may stand in either order, as one path cannot lie in both.
  std::sort(t.folders.begin(), t.folders.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return t;
}

// The layer a repository path belongs to, or "" when it is in none.
std::string LayerOf(const LayerTable& t, const std::string& path) {
  // The added slash keeps "frameworks/X.h" out of the layer "frame".
  for (const std::string& f : t.folders)
    if (path.rfind(f + "/", 0) == 0) return f;
  return "";
}

bool IsSource(const fs::path& p) {
  const std::string e = p.extension().string();
  return e == ".h" || e == ".hpp" || e == ".cpp" || e == ".cc" || e == ".c";
}

// Every broken rule as "file:line: message", in path order.
std::vector<std::string> Violations(const fs::path& root, const LayerTable& t) {
  // Both patterns allow spaces around the # and capture the path. An include such as <string>
  // matches neither and is passed over.
  static const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
  static const std::regex sdl(R"re(^\s*#\s*include\s*<(SDL[^>]*)>)re");
  std::vector<std::string> files;
  for (const std::string& folder : t.folders) {
    // A folder that is in the table but not on disk is no violation.
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / folder))
      if (e.is_regular_file() && IsSource(e.path()))
        files.push_back(fs::relative(e.path(), root).generic_string());
  }
  // Directory order is not fixed, so sorting keeps the report stable. With both platform and
  // platform/sdl in the table, a file in the inner folder is found twice and must be listed once.
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());

  std::vector<std::string> out;
  for (const std::string& file : files) {
    const std::string from = LayerOf(t, file);
    // at() finds an entry here, because each file was collected below a folder of the table.
    const std::set<std::string>& may = t.may.at(from);
    std::ifstream in(root / file);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
      ++n;
      const std::string at = file + ":" + std::to_string(n) + ": ";
      std::smatch m;
      if (std::regex_search(line, m, sdl)) {
        if (!t.sdl.count(from)) out.push_back(at + from + " may not include SDL (<" + m[1].str() + ">)");
        continue;
      }
      if (!std::regex_search(line, m, quoted)) continue;
      std::string target = m[1].str();
      // A bare name is a sibling of the including file.
      if (target.find('/') == std::string::npos)
        target = fs::path(file).parent_path().append(target).generic_string();
      // Paths are compared as text and need not exist. "Log.h" inside engine/Engine.h has become
      // "engine/Log.h", which is the file's own layer and passes.
      const std::string to = LayerOf(t, target);
      if (to == from || may.count(target)) continue;
      if (to.empty())
        out.push_back(at + "\"" + m[1].str() + "\" is in no layer of the table");
      else if (!may.count(to))
        out.push_back(at + from + " may not include " + to + " (\"" + m[1].str() + "\")");
    }
  }
  return out;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A scratch tree of files that is removed again.
struct ScratchTree {
  // The name is built from the running test, so a ScratchTree has to be created inside a test
  // body; outside one, current_test_info() is null.
  fs::path root;
  ScratchTree() {
    root = fs::temp_directory_path() /
           ("quorbit-layers-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~ScratchTree() { fs::remove_all(root); }
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // Violations opens the file.
    std::ofstream(root / path) << text;
  }
};

const char* kSmallTable =
    "# Layers\n"
    "```layers\n"
    "engine:\n"
    "platform/sdl: engine\n"
    "frame: engine\n"
    "player: engine frame challenges/GameTarget.h\n"
    "challenges: engine frame player\n"
    "app: engine platform/sdl frame player challenges\n"
    "<SDL>: platform/sdl app\n"
    "```\n";

TEST(IncludeRuleTest, TheTableReadsFoldersSingleHeadersAndTheSdlLine) {
  LayerTable t = ReadTable(kSmallTable);
  ASSERT_EQ(t.error, "");
  EXPECT_EQ(t.folders.size(), 6u);
  EXPECT_EQ(t.folders.front(), "platform/sdl");
  EXPECT_EQ(t.may["engine"], std::set<std::string>{});
  EXPECT_EQ(t.may["player"], (std::set<std::string>{"engine", "frame", "challenges/GameTarget.h"}));
  EXPECT_EQ(t.sdl, (std::set<std::string>{"platform/sdl", "app"}));
  EXPECT_EQ(LayerOf(t, "platform/sdl/SdlPlatform.cpp"), "platform/sdl");
  EXPECT_EQ(LayerOf(t, "platform/web/WebMain.cpp"), "");
  // Shares its first letters with "frame" but not the slash after them.
  EXPECT_EQ(LayerOf(t, "frameworks/X.h"), "");
}

TEST(IncludeRuleTest, ATableThatCannotBeReadSaysWhy) {
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c :
       {Case{"no block here\n", "no ```layers block"},
        Case{"```layers\nengine\n```\n", "layer line without a colon: engine"},
        Case{"```layers\nengine:\nengine: frame\n```\n", "folder listed twice: engine"},
        Case{"```layers\na b: c\n```\n", "layer line needs one folder before the colon: a b: c"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadTable(c.text).error, c.error);
  }
}

TEST(IncludeRuleTest, EachWrongIncludeIsNamedByFileLineAndRule) {
  ScratchTree tree;
  LayerTable t = ReadTable(kSmallTable);
  tree.Write("engine/Engine.h",
             "#pragma once\n#include <string>\n#include \"engine/Log.h\"\n#include \"Log.h\"\n");
  tree.Write("engine/Log.h", "#pragma once\n");
  tree.Write("engine/Bad.cpp", "#include \"engine/Log.h\"\n\n#include \"frame/UIFacade.h\"\n");
  tree.Write("frame/UIFacade.h", "#pragma once\n#include \"engine/Engine.h\"\n");
  tree.Write("frame/Sound.cpp", "  #  include <SDL2/SDL_mixer.h>\n");
  tree.Write("player/PlayerData.h",
             "#include \"challenges/GameTarget.h\"\n#include \"challenges/DateItem.h\"\n");
  tree.Write("challenges/GameTarget.h", "#pragma once\n");
  tree.Write("challenges/DateItem.h",
             "#include \"player/PlayerData.h\"\n#include \"tools/assetgen/Canvas.h\"\n");
  tree.Write("platform/sdl/SdlPlatform.cpp",
             "#include <SDL.h>\n#include \"engine/Engine.h\"\n#include \"app/App.h\"\n");
  tree.Write(
      "app/App.cpp",
      "#include <SDL.h>\n#include \"platform/sdl/SdlPlatform.h\"\n#include \"challenges/DateItem.h\"\n");
  // Breaks no rule although it includes app and SDL: tests is not in the table, so its files are
  // not walked.
  tree.Write("tests/engine/AnyTest.cpp", "#include \"app/App.h\"\n#include <SDL.h>\n");

  std::vector<std::string> expected = {
      "challenges/DateItem.h:2: \"tools/assetgen/Canvas.h\" is in no layer of the table",
      "engine/Bad.cpp:3: engine may not include frame (\"frame/UIFacade.h\")",
      "frame/Sound.cpp:1: frame may not include SDL (<SDL2/SDL_mixer.h>)",
      "platform/sdl/SdlPlatform.cpp:3: platform/sdl may not include app (\"app/App.h\")",
      "player/PlayerData.h:2: player may not include challenges (\"challenges/DateItem.h\")",
  };
  EXPECT_EQ(Violations(tree.root, t), expected);
}

// The product tree itself. QUORBIT_ARCH_ROOT points it at another copy of the repository.
TEST(IncludeRuleTest, EveryProductIncludeKeepsToTheLayerTable) {
  const char* env = std::getenv("QUORBIT_ARCH_ROOT");
  // A variable that is set but empty counts as unset.
  const fs::path root = env && *env ? fs::path(env) : fs::path(QUORBIT_SOURCE_DIR);
  ASSERT_TRUE(fs::exists(root / "ARCHITECTURE.md")) << root;
  LayerTable t = ReadTable(Slurp(root / "ARCHITECTURE.md"));
  ASSERT_EQ(t.error, "");
  // A folder without a line is never walked, so dropping one from the table would otherwise leave
  // its files unchecked and the test green.
  for (const char* folder : {"engine", "frame", "services", "player", "board", "rounds", "challenges", "app"})
    EXPECT_TRUE(t.may.count(folder)) << folder << " has no line in the layer table";
  // Guards the table itself: with a permission added to the engine's line, the include check below
  // would accept what it now refuses.
  EXPECT_TRUE(t.may.at("engine").empty()) << "the engine includes no game";

  std::vector<std::string> broken = Violations(root, t);
  std::string list;
  for (const std::string& b : broken) list += b + "\n";
  EXPECT_TRUE(broken.empty()) << broken.size() << " includes break the layer table:\n" << list;
}

}  // namespace
