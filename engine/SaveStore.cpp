#include "engine/SaveStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/BoundedJson.h"
#include "engine/Log.h"

namespace engine {

namespace {

// A save competes at most with another instance of the game or a backup tool; wait briefly
// for their lock rather than fail at once.
constexpr int kBusyTimeoutMs = 1000;
// Far more backups of one key than a player could ever produce; stops a runaway loop.
constexpr int kMaxBackups = 10000;

const char kMemoryPath[] = ":memory:";

std::string Quote(const std::string& s) {
  return "\"" + s + "\"";
}

// An existing non-empty file must carry SQLite's header before we hand it to SQLite, so a
// stray file at the save path is reported instead of being turned into a database.
bool LooksLikeDatabase(const std::string& path, std::string* why) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return true;  // unreadable: let SQLite give the reason
  char header[16] = {};
  size_t n = std::fread(header, 1, sizeof header, f);
  bool empty = n == 0 && std::feof(f);
  std::fclose(f);
  if (empty) return true;  // an empty file becomes an empty database, nothing is lost
  if (n == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0) return true;
  *why = "the file " + path + " is not a SQLite database";
  return false;
}

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string BackupKey(const std::string& key, int n) {
  std::string b = key + ".unreadable";
  if (n > 1) b += "." + std::to_string(n);
  return b;
}

}  // namespace

SaveStore::~SaveStore() {
  if (mFailedSaves > 0)
    Log::Error("save store: the last " + std::to_string(mFailedSaves) + " saves to " + mPath + " failed");
  for (sqlite3_stmt* s : {mSelect, mUpsert, mDelete, mBegin, mCommit, mRollback}) sqlite3_finalize(s);
  if (mDb) sqlite3_close_v2(mDb);
}

std::unique_ptr<SaveStore> SaveStore::Open(const std::string& path, std::string* error) {
  bool damaged = false;
  std::unique_ptr<SaveStore> store = OpenFile(path, error, &damaged);
  if (damaged && error) *error += "; it was left as it is";
  return store;
}

std::unique_ptr<SaveStore> SaveStore::OpenFile(const std::string& path, std::string* error, bool* damaged) {
  std::string scratch;
  std::string& err = error ? *error : scratch;
  err.clear();
  *damaged = false;
  if (path.empty()) {
    err = "no save file path given";
    return nullptr;
  }
  namespace fs = std::filesystem;
  if (path != kMemoryPath) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
      fs::create_directories(parent, ec);
      if (ec || !fs::is_directory(parent)) {
        err = "cannot create the folder " + parent.string() +
              " for the save file: " + (ec ? ec.message() : std::string("a file of that name is in the way"));
        return nullptr;
      }
    }
    if (fs::is_directory(path, ec)) {
      err = "the save file " + path + " is a folder";
      return nullptr;
    }
    if (!LooksLikeDatabase(path, &err)) {
      *damaged = true;
      return nullptr;
    }
  }

  std::error_code absent;
  const bool fresh = path != kMemoryPath && !fs::exists(path, absent);
  std::unique_ptr<SaveStore> store(new SaveStore());
  store->mPath = path;
  int rc = sqlite3_open_v2(path.c_str(), &store->mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    err = "cannot open the save file " + path + ": " +
          (store->mDb ? sqlite3_errmsg(store->mDb) : sqlite3_errstr(rc));
    *damaged = (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT;
    return nullptr;
  }
  sqlite3* db = store->mDb;
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  auto isDamage = [db] {
    const int code = sqlite3_errcode(db) & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
  };
  // DELETE keeps the store a single file between saves and works on every file system we
  // ship to (WAL needs shared memory, which a browser's file system lacks); saves are rare,
  // so WAL's speed buys nothing. FULL syncs the journal and the file on every commit.
  // A new file holds nothing yet: its table is made without syncs (four of them, most of a new
  // player's start). Cut short now, it is set aside at the next start and nothing is lost; the
  // first save after it syncs these pages with its own.
  bool ok = Exec(db, "PRAGMA journal_mode=DELETE") &&
            Exec(db, fresh ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=FULL") &&
            Exec(db, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)") &&
            (!fresh || Exec(db, "PRAGMA synchronous=FULL"));
  if (!ok) {
    *damaged = isDamage();
    if ((sqlite3_errcode(db) & 0xff) == SQLITE_NOTADB)
      err = "the file " + path + " is not a SQLite database";
    else
      err = "cannot use the save file " + path + ": " + sqlite3_errmsg(db);
    return nullptr;
  }
  if (sqlite3_db_readonly(db, "main") == 1) {
    err = "the save file " + path + " is read-only";
    return nullptr;
  }
  std::string why;
  if (!store->CheckPages(&why)) {
    *damaged = why.rfind("busy:", 0) != 0;
    err = "the save file " + path + " cannot be read: " + why;
    return nullptr;
  }
  if (!store->Prepare()) {
    // A readable database that is not ours (another table named kv): useless to the game.
    *damaged = (sqlite3_errcode(db) & 0xff) == SQLITE_ERROR || isDamage();
    err = "the save file " + path + " has an unexpected layout: " + sqlite3_errmsg(db);
    return nullptr;
  }
  return store;
}

namespace {

// The first of path + ".unreadable", ".unreadable.2" ... that names no file yet; "" when none.
std::string FreeAsideName(const std::string& path) {
  namespace fs = std::filesystem;
  for (int n = 1; n <= kMaxBackups; ++n) {
    std::string aside = path + ".unreadable";
    if (n > 1) aside += "." + std::to_string(n);
    std::error_code ec;
    if (!fs::exists(aside, ec) && !fs::exists(aside + "-journal", ec) && !ec) return aside;
  }
  return "";
}

}  // namespace

std::unique_ptr<SaveStore> SaveStore::OpenSettingAside(const std::string& path, std::string* error,
                                                       std::string* setAside, const Flusher& flusher) {
  std::string scratch;
  std::string& err = error ? *error : scratch;
  if (setAside) setAside->clear();
  bool damaged = false;
  std::unique_ptr<SaveStore> store = OpenFile(path, &err, &damaged);
  if (store || !damaged || path == kMemoryPath) return store;

  const std::string why = err;
  const std::string aside = FreeAsideName(path);
  if (aside.empty()) {
    err = why + "; no free name was left to move it aside";
    return nullptr;
  }
  if (std::rename(path.c_str(), aside.c_str()) != 0) {
    err = why + "; it could not be moved aside to " + aside + ": " + std::strerror(errno);
    return nullptr;
  }
  // A journal left beside the new file would be played back into it.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const std::string from = path + suffix;
    std::error_code ec;
    if (std::filesystem::exists(from, ec)) std::rename(from.c_str(), (aside + suffix).c_str());
  }
  store = OpenFile(path, &err, &damaged);
  if (!store) return nullptr;
  if (flusher) {
    flusher(aside);
    flusher(path);  // the lasting copy of the damaged file is replaced by the new store
  }
  if (setAside) *setAside = aside;
  store->mSetAside = aside;
  Log::Warning("save store: the earlier progress could not be read (" + why + "); the old file is kept as " +
               aside + " and a new save file begins");
  return store;
}

bool SaveStore::CheckPages(std::string* why) {
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(mDb, "PRAGMA quick_check(1)", -1, &check, nullptr) != SQLITE_OK) {
    *why = sqlite3_errmsg(mDb);
    return false;
  }
  int rc = sqlite3_step(check);
  bool ok = false;
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(check, 0);
    std::string result = text ? reinterpret_cast<const char*>(text) : "";
    ok = result == "ok";
    if (!ok) *why = result;
  } else {
    *why = ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED ? "busy: " : "") +
           std::string(sqlite3_errmsg(mDb));
  }
  sqlite3_finalize(check);
  return ok;
}

bool SaveStore::Prepare() {
  struct Item {
    sqlite3_stmt** stmt;
    const char* sql;
  };
  const Item items[] = {
      {&mSelect, "SELECT value FROM kv WHERE key = ?1"},
      {&mUpsert, "INSERT OR REPLACE INTO kv(key, value) VALUES(?1, ?2)"},
      {&mDelete, "DELETE FROM kv WHERE key = ?1"},
      // IMMEDIATE takes the write lock up front, so a busy store fails here, before anything changed.
      {&mBegin, "BEGIN IMMEDIATE"},
      {&mCommit, "COMMIT"},
      {&mRollback, "ROLLBACK"},
  };
  for (const Item& it : items) {
    if (sqlite3_prepare_v3(mDb, it.sql, -1, SQLITE_PREPARE_PERSISTENT, it.stmt, nullptr) != SQLITE_OK)
      return false;
  }
  return true;
}

void SaveStore::NoteError() {
  mLastError = sqlite3_errmsg(mDb);
}

void SaveStore::LogFailure(const char* what, const std::string& key) {
  const std::string message =
      std::string("save store: cannot ") + what + " " + Quote(key) + " in " + mPath + ": " + mLastError;
  const bool write = std::strcmp(what, "load") != 0 && std::strcmp(what, "look up") != 0;
  if (write)
    WriteFailed(message);
  else
    Log::Error(message);
}

void SaveStore::WriteFailed(const std::string& message) {
  // A full disk fails every save alike: the reason once, then only the count.
  if (mFailedSaves++ > 0) return;
  Log::Error(message + " (later failures are counted, not logged; every save is still tried)");
  if (mFailureListener) mFailureListener(message);
}

void SaveStore::WriteWorked() {
  if (mFailedSaves == 0) return;
  Log::Warning("save store: saving to " + mPath + " works again after " + std::to_string(mFailedSaves) +
               " failed saves");
  mFailedSaves = 0;
}

bool SaveStore::BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  if (sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK)
    return true;
  NoteError();
  return false;
}

int SaveStore::StepOnce(sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) NoteError();  // before reset replaces the message
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc;
}

SaveStore::Fetch SaveStore::FetchValue(const std::string& key, std::string& out) {
  if (!BindText(mSelect, 1, key)) {
    sqlite3_clear_bindings(mSelect);
    return Fetch::Failed;
  }
  Fetch result;
  int rc = sqlite3_step(mSelect);
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(mSelect, 0);
    int bytes = sqlite3_column_bytes(mSelect, 0);
    out.assign(text ? reinterpret_cast<const char*>(text) : "", text ? static_cast<size_t>(bytes) : 0);
    result = Fetch::Found;
  } else if (rc == SQLITE_DONE) {
    result = Fetch::Missing;
  } else {
    NoteError();
    result = Fetch::Failed;
  }
  // Reset at once: a statement left on a row would hold the read lock and block other writers.
  sqlite3_reset(mSelect);
  sqlite3_clear_bindings(mSelect);
  return result;
}

bool SaveStore::Exists(const std::string& key) {
  std::string ignored;
  Fetch f = FetchValue(key, ignored);
  if (f == Fetch::Failed) LogFailure("look up", key);
  return f == Fetch::Found;
}

std::optional<std::string> SaveStore::Load(const std::string& key) {
  std::string value;
  Fetch f = FetchValue(key, value);
  if (f == Fetch::Failed) LogFailure("load", key);
  if (f != Fetch::Found) return std::nullopt;
  return value;
}

bool SaveStore::Begin(const std::string& key) {
  if (StepOnce(mBegin) == SQLITE_DONE) return true;
  LogFailure("start saving", key);
  return false;
}

bool SaveStore::Commit(const std::string& key) {
  if (StepOnce(mCommit) == SQLITE_DONE) return Flush(key);
  LogFailure("commit", key);
  Rollback();
  return false;
}

bool SaveStore::Flush(const std::string& key) {
  if (!mFlusher || mFlusher(mPath)) return true;
  // The file holds the new value, the persistent copy may not: the caller must not count on it.
  WriteFailed("save store: " + Quote(key) + " was written but could not be flushed to persistent storage");
  return false;
}

void SaveStore::Rollback() {
  // A failed statement may already have ended the transaction.
  if (!sqlite3_get_autocommit(mDb)) StepOnce(mRollback);
}

bool SaveStore::Save(const std::string& key, const std::string& value) {
  if (!Begin(key)) return false;
  if (!BindText(mUpsert, 1, key) || !BindText(mUpsert, 2, value) || StepOnce(mUpsert) != SQLITE_DONE) {
    LogFailure("save", key);
    sqlite3_clear_bindings(mUpsert);
    Rollback();
    return false;
  }
  if (!Commit(key)) return false;
  WriteWorked();
  return true;
}

bool SaveStore::Remove(const std::string& key) {
  if (!BindText(mDelete, 1, key) || StepOnce(mDelete) != SQLITE_DONE) {
    LogFailure("remove", key);
    sqlite3_clear_bindings(mDelete);
    return false;
  }
  if (!Flush(key)) return false;
  WriteWorked();
  return true;
}

std::optional<std::vector<std::string>> SaveStore::Keys() {
  sqlite3_stmt* list = nullptr;
  std::vector<std::string> keys;
  int rc = sqlite3_prepare_v2(mDb, "SELECT key FROM kv ORDER BY key", -1, &list, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(list);
    if (rc != SQLITE_ROW) break;
    const unsigned char* text = sqlite3_column_text(list, 0);
    keys.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                      text ? static_cast<size_t>(sqlite3_column_bytes(list, 0)) : 0);
  }
  if (rc != SQLITE_DONE) NoteError();
  sqlite3_finalize(list);
  if (rc != SQLITE_DONE) {
    Log::Error("save store: cannot list the keys in " + mPath + ": " + mLastError);
    return std::nullopt;
  }
  return keys;
}

std::string SaveStore::KeepBackup(const std::string& key, const std::string& value) {
  // One transaction: the search for a free backup key and the copy cannot interleave with
  // another writer.
  if (!Begin(key)) return "";
  for (int n = 1; n <= kMaxBackups; ++n) {
    std::string backup = BackupKey(key, n);
    std::string held;
    Fetch f = FetchValue(backup, held);
    if (f == Fetch::Failed) {
      LogFailure("look up", backup);
      Rollback();
      return "";
    }
    if (f == Fetch::Found) {
      if (held != value) continue;
      // Already kept on an earlier start; another copy would only pile up.
      Rollback();
      return backup;
    }
    if (!BindText(mUpsert, 1, backup) || !BindText(mUpsert, 2, value) || StepOnce(mUpsert) != SQLITE_DONE) {
      LogFailure("save", backup);
      sqlite3_clear_bindings(mUpsert);
      Rollback();
      return "";
    }
    return Commit(backup) ? backup : "";
  }
  Log::Error("save store: no free backup key left for " + Quote(key));
  Rollback();
  return "";
}

SaveStore::Read SaveStore::LoadJson(const std::string& key, nlohmann::json& out) {
  std::string raw;
  Fetch f = FetchValue(key, raw);
  if (f == Fetch::Missing) return Read::Missing;
  if (f == Fetch::Failed) {
    LogFailure("load", key);
    return Read::Unreadable;
  }
  nlohmann::json parsed;
  const JsonRead read = ParseBoundedJson(raw, parsed);
  if (read == JsonRead::Ok) {
    out = std::move(parsed);
    return Read::Ok;
  }
  const std::string why = read == JsonRead::TooDeep ? "is nested too deeply to be read" : "cannot be read";
  std::string backup = KeepBackup(key, raw);
  if (backup.empty()) {
    Log::Error("save store: the value under " + Quote(key) + " " + why +
               " and no copy could be made; it is left in place and the defaults stand");
  } else {
    Log::Warning("save store: the value under " + Quote(key) + " " + why + "; it is kept under " +
                 Quote(backup) + " and the defaults stand");
  }
  return Read::Unreadable;
}

std::string SaveStore::KeepAside(const std::string& key) {
  std::string raw;
  Fetch f = FetchValue(key, raw);
  if (f == Fetch::Failed) LogFailure("load", key);
  if (f != Fetch::Found) return "";
  return KeepBackup(key, raw);
}

bool SaveStore::SaveJson(const std::string& key, const nlohmann::json& value) {
  std::string text;
  try {
    text = value.dump();
  } catch (const nlohmann::json::exception& e) {
    Log::Error("save store: cannot write " + Quote(key) + " as JSON: " + e.what());
    return false;
  }
  return Save(key, text);
}

}  // namespace engine
