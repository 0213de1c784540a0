#include "app/SessionRecorder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace quorbit {

namespace {

// About a second of frames at most stays unwritten.
constexpr long long kRunFramesHeld = 60;

// A value the script's `save put KEY VALUE` gives back byte for byte: one line, no space at
// either end.
bool FitsOneLine(const std::string& v) {
  if (v.empty() || v.find_first_of("\r\n") != std::string::npos) return false;
  return v.front() != ' ' && v.front() != '\t' && v.back() != ' ' && v.back() != '\t';
}

bool IsWord(const std::string& k) {
  return !k.empty() && k.find_first_of(" \t\r\n") == std::string::npos && k[0] != '#';
}

// A key as a comment can show it: quoted, with its line breaks escaped.
std::string Quoted(const std::string& k) {
  return nlohmann::json(k).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

SessionRecorder::~SessionRecorder() {
  Finish();
  if (mOwnsFile && mOut) std::fclose(mOut);
}

bool SessionRecorder::Open(const std::string& path, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    if (error) *error = "--record: cannot write " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  if (mOwnsFile && mOut) std::fclose(mOut);
  mOut = f;
  mOwnsFile = true;
  return true;
}

std::string SessionRecorder::Number(float v) {
  char buf[32];
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    double back = 0;
    if (ParseFloat(buf, back) && static_cast<float>(back) == v) break;
  }
  return buf;
}

void SessionRecorder::Line(const std::string& text) {
  if (!mOut) return;
  std::fputs(text.c_str(), mOut);
  std::fputc('\n', mOut);
}

void SessionRecorder::WriteStart(const Start& s, const engine::Engine* engine) {
  mEngine = engine;
  mScreenW = s.width;
  mScreenH = s.height;
  Line("# A recorded session of Quorbit. Replay it with");
  Line("#   quorbit --headless --script THIS_FILE --data-dir NEW_FOLDER");
  Line("# The save lines below replace the save in that folder: give it a folder of its own.");
  for (std::string note : s.notes) {
    // A comment stays one line, whatever it quotes.
    for (char& c : note)
      if (c == '\n' || c == '\r') c = ' ';
    Line("# " + note);
  }
  Line("seed " + std::to_string(s.seed));
  Line("start " + s.now);
  Line("screen " + std::to_string(s.width) + "x" + std::to_string(s.height));
  if (s.scene >= 0) Line("scene " + std::to_string(s.scene));
  if (s.save) {
    Line("save clear");
    for (const auto& [key, value] : *s.save) {
      if (IsWord(key) && FitsOneLine(value))
        Line("save put " + key + " " + value);
      else
        Line("# not carried: the stored value under " + Quoted(key) + " (" + std::to_string(value.size()) +
             " bytes) does not fit on one line; the replay starts without it");
    }
  } else {
    Line("# the save could not be read: the replay starts from its data folder's own");
  }
  Flush();
}

void SessionRecorder::Flush() {
  if (!mOut) return;
  if ((std::fflush(mOut) != 0 || std::ferror(mOut)) && !mWriteFailed) {
    // Once: the game goes on, but the player must not take the file for whole.
    mWriteFailed = true;
    engine::Log::Error(std::string("--record: the recording could not be written (") + std::strerror(errno) +
                       "); it is incomplete");
  }
}

void SessionRecorder::UseDt(float dt) {
  if (dt == mDt) return;
  Line("dt " + Number(dt));
  mDt = dt;
}

void SessionRecorder::WriteRun() {
  if (mRunFrames == 0) return;
  UseDt(mRunDt);
  Line("frames " + std::to_string(mRunFrames));
  mRunFrames = 0;
}

static std::string PointerLine(const engine::PointerEvent& e) {
  using T = engine::PointerEvent::Type;
  const char* name = e.type == T::Down ? "down" : e.type == T::Move ? "move" : "up";
  return std::string(name) + " " + SessionRecorder::Number(e.x) + " " + SessionRecorder::Number(e.y);
}

void SessionRecorder::OnPointer(const engine::PointerEvent& e) {
  mEvents.push_back(PointerLine(e));
}

void SessionRecorder::OnKey(const std::string& key) {
  mEvents.push_back("key " + key);
}

void SessionRecorder::OnPause(bool paused) {
  mEvents.push_back(paused ? "app pause" : "app resume");
}

void SessionRecorder::OnFocus(bool focus) {
  mEvents.push_back(focus ? "app focus 1" : "app focus 0");
}

void SessionRecorder::OnQuit() {
  mQuit = true;
}

void SessionRecorder::OnFrame(float dt) {
  if (mFinished) return;
  if (mEngine && (mEngine->screenWidth != mScreenW || mEngine->screenHeight != mScreenH)) {
    WriteRun();
    mScreenW = mEngine->screenWidth;
    mScreenH = mEngine->screenHeight;
    Line("screen " + std::to_string(mScreenW) + "x" + std::to_string(mScreenH));
  }
  if (mEvents.empty() && !mQuit) {
    if (mRunFrames > 0 && dt != mRunDt) WriteRun();
    mRunDt = dt;
    if (++mRunFrames >= kRunFramesHeld) {
      WriteRun();
      Flush();
    }
    return;
  }
  WriteRun();
  UseDt(dt);
  // Each event command runs one frame; the ones before the last wait for it.
  for (size_t i = 0; i + 1 < mEvents.size(); ++i) Line("event " + mEvents[i]);
  if (mQuit) {
    if (!mEvents.empty()) Line("event " + mEvents.back());
    Line("app quit");
    mQuit = false;
  } else {
    Line(mEvents.back());
  }
  mEvents.clear();
  Flush();
}

void SessionRecorder::Finish() {
  if (mFinished) return;
  mFinished = true;
  WriteRun();
  // Delivered, but no frame followed: a pause still reached the game (and saved).
  for (const std::string& e : mEvents) Line("event " + e);
  mEvents.clear();
  if (mQuit) Line("app quit");
  Flush();
}

}  // namespace quorbit
