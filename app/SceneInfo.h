#pragma once
#include <nlohmann/json.hpp>

namespace quorbit {

// `dump scene`: {"state": the current scene state's class, "changing": a transition runs,
// "panels": the active dictionary panels by name, then the active popups by object name,
// "paused": the board's pause switch, or null without a board}.
void DescribeScene(nlohmann::json& out);

}  // namespace quorbit
