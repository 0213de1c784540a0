#pragma once
// Random play for whole-game runs (the soak and the kill test) and the checks that every dump of
// such a run must pass.
#include <cstdint>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace gameplay {

// Points on the popup buttons of the game screen, in world units. A touch there is harmless when
// the popup is closed (it lands on the board or on nothing), so blind touches move play along
// whatever is open: the continue offer, the score panels, the pause panel, the rate prompt, the
// celebrations, the waiting panel, the challenge result panels and the start screen. The points
// sit off the centre so that they miss the pause panel's home button, which lies under several
// of the buttons.
struct Spot {
  const char* what;
  float x, y;
  int weight;
};
inline const std::vector<Spot>& Spots() {
  static const std::vector<Spot> spots = {
      {"continue", 250, -355, 3},
      {"give up", 0, -448, 3},
      {"retry or waiting", 250, -182, 3},
      {"pause", -452, 800, 1},
      {"resume", 0, 80, 2},
      {"pause retry", 0, -95, 1},
      {"pause close", 385, 470, 1},
      {"rate close", 385, 270, 2},
      {"celebration", 250, -370, 1},
      {"start", 0, -420, 1},
      {"challenge result", 320, -358, 1},
      {"challenge close", -310, -358, 1},
  };
  return spots;
}

inline float CellX(int cell) {
  return static_cast<float>(cell % 6 * 180 - 450);
}
inline float CellY(int cell) {
  return static_cast<float>(cell / 6 * 180 - 740);
}

struct PlayOptions {
  int frames = 60 * 60;    // simulated play to produce, in frames of 1/60 s
  int checkEvery = 0;      // actions between checkpoints ("echo @check N", dump board); 0 = none
  int treeEvery = 4;       // every this many checkpoints also dump the tree and the scene
  int savePointEvery = 0;  // actions between `app pause` / `app resume` pairs; 0 = none
  bool ticks = false;      // "echo tick N" after every action
};

inline std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// A script of random touches: drags between cells (some ending outside the board, some stopped
// half-way by a checkpoint), pauses without input so that rows rise, and touches on the popup
// buttons. Deterministic for a given seed.
inline std::string RandomPlay(uint32_t seed, const PlayOptions& o) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<int> spotWeights;
  for (const Spot& s : Spots()) spotWeights.push_back(s.weight);
  std::discrete_distribution<int> spot(spotWeights.begin(), spotWeights.end());

  std::string out;
  long long frames = 0;
  int actions = 0, checks = 0;
  auto line = [&](const std::string& l) { out += l + "\n"; };
  auto checkpoint = [&] {
    ++checks;
    line("echo @check " + std::to_string(checks));
    line("dump board");
    if (o.treeEvery > 0 && checks % o.treeEvery == 0) {
      line("dump scene");
      line("dump tree");
    }
  };
  while (frames < o.frames) {
    ++actions;
    const bool check = o.checkEvery > 0 && actions % o.checkEvery == 0;
    const int kind = pick(0, 99);
    if (kind < 55) {
      // A drag from a cell centre: mostly to a cell of the same row or column, sometimes anywhere.
      const int from = pick(0, 47);
      float x1 = CellX(from), y1 = CellY(from), x2, y2;
      if (pick(0, 4) == 0) {
        x2 = static_cast<float>(pick(-620, 620));
        y2 = static_cast<float>(pick(-1000, 1000));
      } else if (pick(0, 1) == 0) {
        x2 = CellX(pick(0, 5));
        y2 = y1;
      } else {
        x2 = x1;
        y2 = CellY(pick(0, 7) * 6);
      }
      const int steps = pick(1, 14);
      line("down " + Num(x1) + " " + Num(y1));
      const int stopAt = check ? pick(1, steps) : -1;
      for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        line("move " + Num(x1 + (x2 - x1) * t) + " " + Num(y1 + (y2 - y1) * t));
        if (i == stopAt) checkpoint();  // in the middle of the drag
      }
      line("up " + Num(x2) + " " + Num(y2));
      frames += steps + 2;
    } else if (kind < 80) {
      const int n = pick(1, 150);
      line("frames " + std::to_string(n));
      frames += n;
      if (check) checkpoint();
    } else {
      const Spot& s = Spots()[static_cast<size_t>(spot(rng))];
      line("down " + Num(s.x) + " " + Num(s.y));
      line("up " + Num(s.x) + " " + Num(s.y));
      frames += 2;
      if (check) checkpoint();
    }
    if (o.savePointEvery > 0 && actions % o.savePointEvery == 0) {
      line("app pause");
      line("app resume");
      frames += 2;
    }
    if (o.ticks) line("echo tick " + std::to_string(actions));
  }
  return out;
}

inline bool Orthogonal(int a, int b) {
  const int d = b - a;
  if (d == 6 || d == -6) return true;
  return (d == 1 || d == -1) && a / 6 == b / 6;
}

// What is wrong with one `dump board`: links that are one-sided, between non-neighbours or
// between equal numbers, groups above four blocks, numbers out of range.
inline std::vector<std::string> BoardProblems(const nlohmann::json& board) {
  std::vector<std::string> bad;
  auto say = [&](int cell, const std::string& what) {
    bad.push_back("cell " + std::to_string(cell) + ": " + what);
  };
  const nlohmann::json& cells = board.at("cells");
  if (!cells.is_array() || cells.size() != 48) return {"cells is not an array of 48"};
  if (!board.at("incoming").is_array() || board.at("incoming").size() != 6)
    return {"incoming is not an array of 6"};
  const int top = board.at("maxNumber").get<int>();
  for (int i = 0; i < 48; ++i) {
    const nlohmann::json& c = cells[static_cast<size_t>(i)];
    if (c.is_null()) continue;
    const int n = c.at("n").get<int>();
    const std::vector<int> links = c.at("links").get<std::vector<int>>();
    if (c.at("type") == "TAKEPLACE") {
      if (n != 0) say(i, "placeholder with number " + std::to_string(n));
      if (!links.empty()) say(i, "placeholder with links");
      continue;
    }
    if (c.at("type") != "NUMBER") say(i, "type " + c.at("type").dump());
    if (n < 1 || n >= top) say(i, "number " + std::to_string(n) + " with top number " + std::to_string(top));
    if (c.at("status") == "DESTORY") say(i, "a destroyed block is still on the board");
    std::vector<int> seen;
    for (int j : links) {
      for (int s : seen)
        if (s == j) say(i, "link to " + std::to_string(j) + " twice");
      seen.push_back(j);
      if (j < 0 || j >= 48 || !Orthogonal(i, j)) {
        say(i, "link to " + std::to_string(j) + ", not an orthogonal neighbour");
        continue;
      }
      const nlohmann::json& o = cells[static_cast<size_t>(j)];
      if (o.is_null() || o.at("type") != "NUMBER") {
        say(i, "link to " + std::to_string(j) + ", which holds no block");
        continue;
      }
      bool back = false;
      for (int k : o.at("links")) back = back || k == i;
      if (!back) say(i, "link to " + std::to_string(j) + " is one-sided");
      if (o.at("n") == c.at("n")) say(i, "linked to an equal number at " + std::to_string(j));
    }
    // Group size by a walk over the links.
    std::vector<int> group{i};
    for (size_t k = 0; k < group.size(); ++k) {
      const nlohmann::json& g = cells[static_cast<size_t>(group[k])];
      if (g.is_null()) continue;
      for (int j : g.at("links")) {
        if (j < 0 || j >= 48) continue;
        bool have = false;
        for (int h : group) have = have || h == j;
        if (!have && !cells[static_cast<size_t>(j)].is_null()) group.push_back(j);
      }
    }
    if (group.size() > 4) say(i, "linked group of " + std::to_string(group.size()));
  }
  return bad;
}

// The blocks in a `dump tree` against a `dump board` taken in the same frame: every block on the
// board appears once, in the cell it names, and every other live block is one of the incoming row.
inline std::vector<std::string> TreeBoardProblems(const nlohmann::json& tree, const nlohmann::json& board) {
  using Key = std::tuple<int, int, std::string>;  // cell, number, status
  std::map<Key, int> onBoard;
  const nlohmann::json& cells = board.at("cells");
  for (int i = 0; i < 48; ++i) {
    const nlohmann::json& c = cells[static_cast<size_t>(i)];
    if (!c.is_null() && c.at("type") == "NUMBER") ++onBoard[Key{i, c.at("n"), c.at("status")}];
  }
  std::map<std::pair<int, std::string>, int> incoming;
  for (const nlohmann::json& c : board.at("incoming"))
    if (!c.is_null()) ++incoming[{c.at("n").get<int>(), c.at("status").get<std::string>()}];

  std::vector<std::string> bad;
  for (const nlohmann::json& o : tree) {
    auto b = o.find("block");
    if (b == o.end()) continue;
    const int n = b->at("n").get<int>();
    const std::string st = b->at("status").get<std::string>();
    if (n == 0 || st == "DESTORY") continue;  // placeholders, blocks on their way out
    Key k{b->at("cell").get<int>(), n, st};
    if (auto it = onBoard.find(k); it != onBoard.end() && it->second > 0) {
      --it->second;
      continue;
    }
    if (auto it = incoming.find({n, st}); it != incoming.end() && it->second > 0) {
      --it->second;
      continue;
    }
    bad.push_back("live block " + b->dump() + " at " + o.at("path").get<std::string>() +
                  " is not on the board in the cell it names");
  }
  for (auto& [k, left] : onBoard)
    if (left > 0)
      bad.push_back("cell " + std::to_string(std::get<0>(k)) + " (" + std::to_string(std::get<1>(k)) + ", " +
                    std::get<2>(k) + ") has no live block naming it");
  return bad;
}

// The drawing-only states in a `dump tree`: presses, lifts, wobbles and popup motions stay in
// their ranges, and a shadow lies only under a block that is held or still lifted.
inline std::vector<std::string> DrawProblems(const nlohmann::json& tree) {
  std::vector<std::string> bad;
  const nlohmann::json* block = nullptr;  // the last block listed; its children follow it
  for (const nlohmann::json& o : tree) {
    const std::string path = o.value("path", "");
    auto say = [&](const std::string& what) { bad.push_back(path + ": " + what + " in " + o.dump()); };
    const float scale = o.value("scale", 1.0f), alpha = o.value("alpha", 1.0f), turn = o.value("turn", 0.0f);
    if (scale < 0.85f || scale > 1.1f) say("draw scale out of range");
    if (alpha < 0 || alpha > 1) say("draw alpha out of range");
    if (turn < -7.5f || turn > 7.5f) say("wobble out of range");
    if (o.contains("block")) block = &o;
    const bool shadow = path.size() > 7 && path.compare(path.size() - 7, 7, "/Shadow") == 0;
    if (!shadow) continue;
    const bool under = block && path == block->value("path", "") + "/Shadow";
    const std::string st = under ? block->at("block").value("status", "") : "";
    if (!under || (st != "MOVING" && st != "MOVING_CONNECT" && !block->contains("scale")))
      say("shadow under a block that is neither held nor lifted");
  }
  return bad;
}

}  // namespace gameplay
