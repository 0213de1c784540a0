#include "app/WindowSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/BoundedJson.h"
#include "engine/Log.h"

namespace quorbit {

namespace {

// Far beyond any desktop, near enough to zero that sums of them cannot overflow.
constexpr long long kMaxCoordinate = 1000000;
// The smallest and largest window --size takes.
constexpr long long kMinSize = 64, kMaxSize = 8192;
// The file holds four numbers; anything much longer is not ours.
constexpr off_t kMaxFileBytes = 4096;

bool TakeInt(const nlohmann::json& j, const char* key, long long lo, long long hi, int& out,
             std::string& why) {
  auto it = j.find(key);
  if (it == j.end()) return why = std::string("\"") + key + "\" is missing", false;
  if (!it->is_number_integer()) return why = std::string("\"") + key + "\" is not a whole number", false;
  // A number beyond 64 bits reads as unsigned; either way the bounds check below needs it signed.
  if (it->is_number_unsigned() && it->get<unsigned long long>() > static_cast<unsigned long long>(hi))
    return why = std::string("\"") + key + "\" is out of range", false;
  const long long v = it->get<long long>();
  if (v < lo || v > hi) return why = std::string("\"") + key + "\" is out of range", false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

std::string WindowSettingsPath(const std::string& dataDir) {
  return dataDir + "/window.json";
}

bool ParseWindowSettings(const std::string& text, WindowRect& out, std::string& why) {
  nlohmann::json j;
  if (engine::ParseBoundedJson(text, j, 4) != engine::JsonRead::Ok) return why = "it is not JSON", false;
  if (!j.is_object()) return why = "it is not an object", false;
  WindowRect r;
  if (!TakeInt(j, "x", -kMaxCoordinate, kMaxCoordinate, r.x, why) ||
      !TakeInt(j, "y", -kMaxCoordinate, kMaxCoordinate, r.y, why) ||
      !TakeInt(j, "w", kMinSize, kMaxSize, r.w, why) || !TakeInt(j, "h", kMinSize, kMaxSize, r.h, why))
    return false;
  out = r;
  return true;
}

std::string WindowSettingsText(const WindowRect& r) {
  nlohmann::json j = {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}};
  return j.dump() + "\n";
}

std::optional<WindowRect> ReadWindowSettings(const std::string& path, std::string* problem) {
  auto fail = [&](const std::string& why) {
    if (problem) *problem = why;
    return std::nullopt;
  };
  // Not blocking: a pipe in its place must not hang the start.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    return fail(std::string("cannot open it (") + std::strerror(errno) + ")");
  }
  struct stat st {};
  std::string text;
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (regular && st.st_size <= kMaxFileBytes) {
    char buf[kMaxFileBytes + 1];
    for (ssize_t n;
         text.size() <= static_cast<size_t>(kMaxFileBytes) && (n = ::read(fd, buf, sizeof buf)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        ::close(fd);
        return fail(std::string("cannot read it (") + std::strerror(errno) + ")");
      }
      text.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  if (!regular) return fail("it is not a plain file");
  if (st.st_size > kMaxFileBytes || text.size() > static_cast<size_t>(kMaxFileBytes))
    return fail("it is too long");
  WindowRect r;
  std::string why;
  if (!ParseWindowSettings(text, r, why)) return fail(why);
  return r;
}

bool WriteWindowSettings(const std::string& path, const WindowRect& r, std::string* error) {
  const std::string text = WindowSettingsText(r);
  const std::string tmp = path + ".tmp";
  // Whatever was left at the temporary name (a link included) goes; the new file is our own.
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = "cannot create " + tmp + " (" + std::strerror(errno) + ")";
    return false;
  }
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  // On disk before the rename makes it the file: a crash leaves the old place or the new one.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    if (error) *error = "cannot write " + path + " (" + std::strerror(errno) + ")";
    ::unlink(tmp.c_str());
  }
  return ok;
}

void WindowSettingsKeeper::Frame(const WindowRect& place, double seconds) {
  if ((mOnFile && *mOnFile == place) || (mFailed && *mFailed == place)) {
    mSeen.reset();
    return;
  }
  if (!mSeen || *mSeen != place) {
    mSeen = place;
    mSeenAt = seconds;
    return;
  }
  if (seconds - mSeenAt >= kSettleSeconds) Write(place);
}

void WindowSettingsKeeper::Flush(const WindowRect& place) {
  if (!mOnFile || *mOnFile != place) Write(place);
}

void WindowSettingsKeeper::Write(const WindowRect& place) {
  mSeen.reset();
  // A window shrunk below what the file may hold would only be refused at the next start.
  WindowRect back;
  std::string err;
  if (!ParseWindowSettings(WindowSettingsText(place), back, err)) return;
  if (!WriteWindowSettings(mPath, place, &err)) {
    if (!mFailed) engine::Log::Warning("window place not kept: " + err);
    mFailed = place;
    return;
  }
  mFailed.reset();
  mOnFile = place;
  engine::Log::Info("window place kept: " + std::to_string(place.w) + "x" + std::to_string(place.h) + " at " +
                    std::to_string(place.x) + "," + std::to_string(place.y));
}

}  // namespace quorbit
