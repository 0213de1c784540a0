#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "engine/SaveStore.h"

namespace quorbit {
// The whole program: parses the command line, runs the game or a script, returns the exit status.
int RunApp(int argc, char** argv);

// The game for a host that owns the frame loop (a browser calls us once per animation frame).
struct AppSession;
struct AppSessionDeleter {
  void operator()(AppSession* s) const;
};
using AppSessionPtr = std::unique_ptr<AppSession, AppSessionDeleter>;
struct HostedOptions {
  std::string dataDir;  // must exist; the save file lives here
  std::string assetsDir;
  std::string fontPath;  // empty = the platform's default
  int width = 540, height = 960;
  engine::SaveStore::Flusher flusher;  // run after every committed save
  int scene = -1;                      // 1 or 2 to start there (measurements), else the normal start
  std::string now;                     // YYYY-MM-DDTHH:MM:SS for a fixed clock, else the real one
  bool headless = false;               // no window: frames go to a software surface
  bool haveSeed = false;               // seed the random generator with `seed`, else from the clock
  unsigned long long seed = 0;
};
AppSessionPtr StartHostedApp(const HostedOptions& options, std::string* error);
void RunHostedFrame(AppSession& session, float seconds);
// Hidden is the app going to the background: the game pauses (and saves); shown resumes it.
void SetHostedVisible(AppSession& session, bool visible);
bool HostedQuitRequested(const AppSession& session);
// A key for the next frame ("escape", "back", "space"), as the window's keyboard gives it.
void PushHostedKey(AppSession& session, const std::string& key);
// The testing aids of the script driver (board layout, player fields), for measurements.
struct GameHooks;
GameHooks& HostedHooks(AppSession& session);
// Read-only looks into the running game, as JSON text, for a host's tests:
//   "scene"  the driver's `dump scene` plus "view": [w, h] (world units)
//   "board" / "player"  as `dump board` / `dump player`
//   "find NAME"  {"x","y"}: the world centre of the one active object NAME (as `tap` finds it)
//   "frames"  as `dump frames`: {"ticked", "rendered"}
// Anything else, or a failure, gives {"error": "..."}.
std::string HostedInspect(AppSession& session, const std::string& what);
// Runs a driver script in the session as `--script` does, without ending the process: its dump
// and echo lines go to `out`. 0 when it ran to its end (or to `app quit`), 2 with the message and
// its line when a line is malformed (then nothing runs) or cannot be carried out.
int RunHostedScript(AppSession& session, const std::string& text, FILE* out, std::string* error, int* line);
// The quit notification and a last frame; later calls do nothing.
void EndHostedApp(AppSession& session);
}  // namespace quorbit
