#include "services/DesktopNativePlatform.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/BoundedJson.h"
#include "engine/Engine.h"
#include "engine/Log.h"

extern char** environ;

namespace services {

namespace {

std::mutex gChildrenMutex;
std::vector<pid_t> gChildren;

// The caller must hold gChildrenMutex.
void ReapFinished() {
  for (size_t i = 0; i < gChildren.size();) {
    int status = 0;
    pid_t r = ::waitpid(gChildren[i], &status, WNOHANG);
    // A child still running gives 0 and stays in the list. ECHILD means there is nothing left to
    // wait for, so the id is dropped too. After an erase the next id moves into slot i, which is
    // why i does not advance.
    if (r == gChildren[i] || (r < 0 && errno == ECHILD))
      gChildren.erase(gChildren.begin() + static_cast<long>(i));
    else
      ++i;
  }
}

// One stored reminder: an object whose fields, where present, are texts. A missing field is
// empty, as the game itself never leaves one out.
bool ReadNotification(const nlohmann::json& e, Notification& out) {
  if (!e.is_object()) return false;
  const std::pair<const char*, std::string*> fields[] = {
      {"title", &out.title}, {"text", &out.text}, {"at", &out.at}, {"channel", &out.channel}};
  for (const auto& [key, field] : fields) {
    auto it = e.find(key);
    if (it == e.end()) continue;
    // Fields read before this one are already in out, so the caller must discard it on false.
    if (!it->is_string()) return false;
    *field = it->get<std::string>();
  }
  return true;
}

std::string NowText() {
  if (!engine::Engine::HasCurrent()) return "";
  engine::LocalDateTime t = engine::Engine::Current().clock.Now();
  char b[32];
  // Fixed width with the largest unit first, so comparing texts compares times:
  // "2031-03-09T08:05:00" sorts before "2031-03-10T07:00:00". EnsureLoaded relies on this.
  std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return b;
}

bool WriteFileAtomically(const std::string& path, const std::string& content) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // Kept beside the target, because rename can only replace a file within the same file system.
  const std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* p = content.data();
  size_t left = content.size();
  bool ok = true;
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  // The data must be on disk before the rename makes it the file: either the old list or the
  // new one survives a crash, never half of one.
  if (ok && ::fsync(fd) != 0) ok = false;
  ::close(fd);
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  // On failure the half-made copy is removed, and the file at path keeps its earlier content.
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

nlohmann::json NotificationJson(const Notification& n) {
  return {{"title", n.title}, {"text", n.text}, {"at", n.at}, {"channel", n.channel}};
}

}  // namespace

bool SpawnProcess(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // These point into argv's own strings, which stay in place until the spawn call returns.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // The spawn call finds the end of the arguments by this null.
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // An empty stdin keeps the child from consuming input meant for this process.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  // The error number is returned rather than left in errno, so rc is what strerror gets below.
  int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);

  std::lock_guard<std::mutex> lock(gChildrenMutex);
  // Runs even when this start failed, so finished children are collected on every call that gets
  // this far.
  ReapFinished();
  if (rc != 0) {
    engine::Log::Warning("cannot start " + argv[0] + ": " + std::strerror(rc));
    return false;
  }
  gChildren.push_back(pid);
  return true;
}

void DesktopNativePlatform::Vibrate() {
  // Counted whether or not a controller is there to rumble.
  ++mVibrations;
  if (hooks.rumble) hooks.rumble(120);
}

void DesktopNativePlatform::OpenUrl(const std::string& address) {
  mOpened.push_back(address);
  // One argv element: the address reaches xdg-open exactly as built, blanks and all.
  if (spawner) spawner({"xdg-open", address});
}

void DesktopNativePlatform::OpenStorePage(const std::string& /*marketLink*/, const std::string& webLink) {
  // A desktop has no store application; its page opens in the browser.
  OpenUrl(webLink);
}

void DesktopNativePlatform::ShareText(const std::string& text) {
  ++mShares;
  // A share sheet (a phone's browser) takes the text itself; otherwise the clipboard does, and
  // the player is told so.
  if (hooks.shareSheet && hooks.shareSheet(text.c_str())) return;
  if (hooks.setClipboard) hooks.setClipboard(text.c_str());
  if (notice) notice(kShareNotice);
}

void DesktopNativePlatform::RegisterNotificationChannel(const NotificationChannel& channel) {
  mChannel = channel;
  mHasChannel = true;
}

void DesktopNativePlatform::ScheduleNotification(const Notification& n) {
  EnsureLoaded();
  mNotifications.push_back(n);
  Save();
}

void DesktopNativePlatform::CancelAllNotifications() {
  EnsureLoaded();
  mNotifications.clear();
  Save();
}

const std::vector<Notification>& DesktopNativePlatform::notifications() {
  EnsureLoaded();
  return mNotifications;
}

nlohmann::json DesktopNativePlatform::Dump() const {
  // Possible in a const method because the list and its load marks are mutable.
  EnsureLoaded();
  nlohmann::json list = nlohmann::json::array();
  for (const Notification& n : mNotifications)
    list.push_back({{"title", n.title}, {"text", n.text}, {"at", n.at}});
  return {{"vibrations", mVibrations}, {"opened", mOpened}, {"notifications", list}, {"shares", mShares}};
}

std::string DesktopNativePlatform::NotificationsFile() {
  if (!engine::Engine::HasCurrent()) return "";
  const std::string& dir = engine::Engine::Current().DataDir();
  return dir.empty() ? "" : dir + "/notifications.json";
}

// Leaves the file, the hooks, the spawner and the notice alone; the next use of the reminders
// reads the file again.
void DesktopNativePlatform::Reset() {
  mVibrations = 0;
  mShares = 0;
  mOpened.clear();
  mNotifications.clear();
  mHasChannel = false;
  mLoaded = false;
  mLoadedFrom.clear();
}

void DesktopNativePlatform::EnsureLoaded() const {
  const std::string path = NotificationsFile();
  // Without a data folder the path is empty on both sides, so the list in memory is kept between
  // calls.
  if (mLoaded && path == mLoadedFrom) return;
  // Marked before reading, so an unreadable file is reported once and not on each call.
  mLoaded = true;
  mLoadedFrom = path;
  mNotifications.clear();
  if (path.empty()) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;  // nothing scheduled yet
  std::stringstream buf;
  buf << in.rdbuf();
  nlohmann::json j;
  // A failed parse becomes null, which lets the one check below cover bad JSON and a wrong shape
  // alike.
  if (engine::ParseBoundedJson(buf.str(), j) != engine::JsonRead::Ok) j = nullptr;
  auto list = j.is_object() ? j.find("notifications") : j.end();
  if (!j.is_object() || list == j.end() || !list->is_array()) {
    engine::Log::Warning("notifications: " + path + " is not readable; starting with none scheduled");
    return;
  }
  // Reminders whose time has passed have fired while the game was away.
  const std::string now = NowText();
  // Counts from 1 and includes skipped entries, so the warning gives the entry's place in the
  // file.
  int number = 0;
  for (const auto& e : *list) {
    ++number;
    Notification n;
    if (!ReadNotification(e, n)) {
      engine::Log::Warning("notifications: " + path + ": entry " + std::to_string(number) +
                           " is not a reminder of texts; skipped");
      continue;
    }
    // A reminder due exactly now counts as passed, and one without a time is dropped. The file is
    // not changed here; dropped entries disappear from it at the next Save.
    if (n.at.empty() || (!now.empty() && n.at <= now)) continue;
    mNotifications.push_back(std::move(n));
  }
}

void DesktopNativePlatform::Save() {
  const std::string path = NotificationsFile();
  // Without a data folder the reminders live in memory only.
  if (path.empty()) return;
  nlohmann::json j;
  // Null until a channel has been registered, and again after Reset.
  j["channel"] = mHasChannel ? nlohmann::json{{"id", mChannel.id},
                                              {"name", mChannel.name},
                                              {"description", mChannel.description},
                                              {"importance", mChannel.importance}}
                             : nlohmann::json(nullptr);
  j["notifications"] = nlohmann::json::array();
  for (const Notification& n : mNotifications) j["notifications"].push_back(NotificationJson(n));
  if (!WriteFileAtomically(path, j.dump(2) + "\n"))
    engine::Log::Warning("notifications: cannot write " + path);
}

}  // namespace services
