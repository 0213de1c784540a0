#include "engine/SaveStore.h"

#include <sqlite3.h>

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
  *why = "the file " + path + " is not a SQLite database; it was left as it is";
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
  for (sqlite3_stmt* s : {mSelect, mUpsert, mDelete, mBegin, mCommit, mRollback}) sqlite3_finalize(s);
  if (mDb) sqlite3_close_v2(mDb);
}

std::unique_ptr<SaveStore> SaveStore::Open(const std::string& path, std::string* error) {
  std::string scratch;
  std::string& err = error ? *error : scratch;
  err.clear();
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
    if (!LooksLikeDatabase(path, &err)) return nullptr;
  }

  std::unique_ptr<SaveStore> store(new SaveStore());
  store->mPath = path;
  int rc = sqlite3_open_v2(path.c_str(), &store->mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    err = "cannot open the save file " + path + ": " +
          (store->mDb ? sqlite3_errmsg(store->mDb) : sqlite3_errstr(rc));
    return nullptr;
  }
  sqlite3* db = store->mDb;
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // DELETE keeps the store a single file between saves and works on every file system we
  // ship to (WAL needs shared memory, which a browser's file system lacks); saves are rare,
  // so WAL's speed buys nothing. FULL syncs the journal and the file on every commit.
  bool ok = Exec(db, "PRAGMA journal_mode=DELETE") && Exec(db, "PRAGMA synchronous=FULL") &&
            Exec(db, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
  if (!ok) {
    if ((sqlite3_errcode(db) & 0xff) == SQLITE_NOTADB)
      err = "the file " + path + " is not a SQLite database; it was left as it is";
    else
      err = "cannot use the save file " + path + ": " + sqlite3_errmsg(db);
    return nullptr;
  }
  if (sqlite3_db_readonly(db, "main") == 1) {
    err = "the save file " + path + " is read-only";
    return nullptr;
  }
  if (!store->Prepare()) {
    err = "the save file " + path + " has an unexpected layout: " + sqlite3_errmsg(db);
    return nullptr;
  }
  return store;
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
  Log::Error(std::string("save store: cannot ") + what + " " + Quote(key) + " in " + mPath + ": " +
             mLastError);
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
  Log::Error("save store: " + Quote(key) + " was written but could not be flushed to persistent storage");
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
  return Commit(key);
}

bool SaveStore::Remove(const std::string& key) {
  if (!BindText(mDelete, 1, key) || StepOnce(mDelete) != SQLITE_DONE) {
    LogFailure("remove", key);
    sqlite3_clear_bindings(mDelete);
    return false;
  }
  return Flush(key);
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
