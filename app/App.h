#pragma once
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
};
AppSessionPtr StartHostedApp(const HostedOptions& options, std::string* error);
void RunHostedFrame(AppSession& session, float seconds);
// Hidden is the app going to the background: the game pauses (and saves); shown resumes it.
void SetHostedVisible(AppSession& session, bool visible);
bool HostedQuitRequested(const AppSession& session);
// The quit notification and a last frame; later calls do nothing.
void EndHostedApp(AppSession& session);
}  // namespace quorbit
