#pragma once
#include <optional>
#include <string>

#include "platform/sdl/WindowPlacement.h"

namespace quorbit {

// The desktop window's remembered place, kept apart from the player's record and save as
// window.json in the data folder: {"x": .., "y": .., "w": .., "h": ..} in screen points.
std::string WindowSettingsPath(const std::string& dataDir);

// Takes the file's text; false with the reason when it is not one sane window place.
bool ParseWindowSettings(const std::string& text, WindowRect& out, std::string& why);
std::string WindowSettingsText(const WindowRect& r);

// Nothing, quietly, when there is no file; nothing with `problem` set when it cannot be used.
std::optional<WindowRect> ReadWindowSettings(const std::string& path, std::string* problem);
// Writes a temporary file and renames it over the old one, so a crash leaves one whole file.
bool WriteWindowSettings(const std::string& path, const WindowRect& r, std::string* error);

// Writes the window's place when it has stayed put a while after a move or resize (a drag sends
// dozens of events), and at the end. Only a place that differs from the file's is written.
class WindowSettingsKeeper {
 public:
  static constexpr double kSettleSeconds = 0.5;

  WindowSettingsKeeper(std::string path, std::optional<WindowRect> onFile)
      : mPath(std::move(path)), mOnFile(onFile) {}
  // Each frame: the window's place when not fullscreen, and a steady clock in seconds.
  void Frame(const WindowRect& place, double seconds);
  // At quit: the last place, written now if the file does not hold it.
  void Flush(const WindowRect& place);
  const std::optional<WindowRect>& OnFile() const { return mOnFile; }

 private:
  void Write(const WindowRect& place);

  std::string mPath;
  std::optional<WindowRect> mOnFile;
  std::optional<WindowRect> mSeen;  // the place since `mSeenAt`
  double mSeenAt = 0;
  // The place a write failed for: not tried again each frame, only at the next change or the end.
  std::optional<WindowRect> mFailed;
};

}  // namespace quorbit
