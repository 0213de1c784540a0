#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Script.h"
#include "tests/app/RunBinary.h"

using namespace quorbit;

TEST(ScriptParse, RejectsBadLinesWithTheirNumber) {
  struct Case {
    const char* script;
    int line;
    const char* expect;
  } cases[] = {
      {"frames 1\n\nfly away\n", 3, "unknown command \"fly\""},
      {"# comment\nframes x\n", 2, "bad integer \"x\""},
      {"wait -1\n", 1, "wait must be"},
      {"down 10\n", 1, "takes 2 argument(s)"},
      {"drag 0 0 1 1 0\n", 1, "drag steps"},
      {"key enter\n", 1, "unknown key"},
      {"app focus 2\n", 1, "app takes"},
      {"clock 2021-02-30T00:00:00\n", 1, "bad time"},
      {"dump everything\n", 1, "dump takes"},
      {"board put 3\n", 1, "board takes"},
      {"ads sometimes\n", 1, "ads takes"},
      {"dt 0\n", 1, "dt must be"},
  };
  for (auto& c : cases) {
    std::vector<ScriptLine> lines;
    std::string err;
    int line = 0;
    EXPECT_FALSE(ParseScript(c.script, lines, err, line)) << c.script;
    EXPECT_EQ(line, c.line) << c.script;
    EXPECT_NE(err.find(c.expect), std::string::npos) << c.script << " -> " << err;
  }
}

TEST(ScriptParse, KeepsCommandsArgumentsAndEchoText) {
  std::vector<ScriptLine> lines;
  std::string err;
  int line = 0;
  ASSERT_TRUE(ParseScript("  # hi\nframes 3\r\necho  two  words\ndrag 0 0 100 -50 4\n", lines, err, line))
      << err;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].line, 2);
  EXPECT_EQ(lines[1].rest, "two  words");
  EXPECT_EQ(lines[2].args.size(), 5u);
}

TEST(Binary, ErrorLineNamesTheScriptLineAndExitsTwo) {
  std::string dir = testkit::MakeTempFolder("qb-err");
  ASSERT_FALSE(dir.empty());
  auto r = RunScript("frames 1\ntap NoSuchObject\necho never\n", dir);
  EXPECT_EQ(r.status, 2);
  auto* e = r.With("error");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ((*e)["line"], 2);
  EXPECT_NE((*e)["error"].get<std::string>().find("NoSuchObject"), std::string::npos);
  for (auto& l : r.lines) EXPECT_NE(l, "never");
}

TEST(Binary, MalformedScriptRunsNothing) {
  std::string dir = testkit::MakeTempFolder("qb-bad");
  ASSERT_FALSE(dir.empty());
  auto r = RunScript("echo first\nframes lots\n", dir);
  EXPECT_EQ(r.status, 2);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_NE(r.lines[0], "first") << "nothing runs before the script is known to be well formed";
}

TEST(Binary, HeadlessRunDumpsSceneTreeAndWritesAScreenshot) {
  std::string dir = testkit::MakeTempFolder("qb-shot");
  ASSERT_FALSE(dir.empty());
  auto r = RunScript("frames 5\ndump scene\ndump tree\nscreenshot " + dir + "/shot.png\necho done\n", dir,
                     "--seed 1 --now 2021-03-15T10:00:00");
  ASSERT_EQ(r.status, 0) << (r.lines.empty() ? "" : r.lines[0]);
  auto* scene = r.With("scene");
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ((*scene)["scene"], 0);
  const nlohmann::json* tree = nullptr;
  for (auto& j : r.json)
    if (j.is_array()) tree = &j;
  ASSERT_NE(tree, nullptr);
  bool canvas = false;
  for (auto& o : *tree) canvas = canvas || o["path"] == "Canvas";
  EXPECT_TRUE(canvas);
  ASSERT_TRUE(std::filesystem::exists(dir + "/shot.png"));
  std::ifstream png(dir + "/shot.png", std::ios::binary);
  char sig[8] = {};
  png.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  EXPECT_EQ(r.lines.back(), "done");
}
