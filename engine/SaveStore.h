#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Key-value store in one SQLite file: table kv(key TEXT PRIMARY KEY, value TEXT NOT NULL).
// Each Save is one transaction with synchronous=FULL, so a crash leaves the old or the new value.
class SaveStore {
 public:
  ~SaveStore();
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  // Opens (creating if needed) the file and its missing parent folders; nullptr and a message
  // on failure. A file that is not a database is reported and left untouched. ":memory:" opens
  // a store that lives only as long as the object.
  // A file whose pages turn out damaged when read is reported here too (the whole file is
  // checked while opening), not at the first load.
  static std::unique_ptr<SaveStore> Open(const std::string& path, std::string* error);

  using Flusher = std::function<bool(const std::string& path)>;
  // Open, except that a file that cannot be read as a store (not a database, damaged, or of
  // another layout) is moved aside with its journal, to path + ".unreadable" (then
  // ".unreadable.2" ...), never deleted, and a new store begins at `path`; `setAside` then names
  // the old file ("" otherwise) and a warning says where it is. Anything else (a folder that
  // cannot be written, a store locked by another program) stays an error. Where files are not
  // lasting by themselves, `flusher` copies the moved file and the new one to lasting storage.
  static std::unique_ptr<SaveStore> OpenSettingAside(const std::string& path, std::string* error,
                                                     std::string* setAside, const Flusher& flusher = nullptr);

  bool Exists(const std::string& key);
  // The stored bytes exactly as saved; nullopt when the key is missing (or on a logged error).
  std::optional<std::string> Load(const std::string& key);
  // False (and a logged error) when the write could not be committed; the old value then stands.
  bool Save(const std::string& key, const std::string& value);
  // True when the key is gone afterwards (whether or not it was there).
  bool Remove(const std::string& key);
  // Every stored key, in byte order; nullopt (and a logged error) when they cannot be read.
  std::optional<std::vector<std::string>> Keys();

  enum class Read { Missing, Ok, Unreadable };
  // Loads and parses a JSON value. A value that does not parse is copied under a backup key
  // (key + ".unreadable", then ".unreadable.2" ...), a warning names both keys, and Unreadable
  // is returned; the caller keeps its defaults. The value stays under its key as well. A backup
  // that already holds the very same bytes is reused rather than copied again. A failed read
  // is Unreadable too: the caller must not take the value for missing.
  // Text nested deeper than the game ever writes counts as not parsing.
  Read LoadJson(const std::string& key, nlohmann::json& out);
  // Copies the bytes under `key`, exactly as stored, to its first free backup key (or the one
  // already holding them). The backup key, or "" when there is nothing under `key` or the copy
  // failed.
  std::string KeepAside(const std::string& key);
  bool SaveJson(const std::string& key, const nlohmann::json& value);

  const std::string& Path() const { return mPath; }
  // Where OpenSettingAside moved the unreadable file this store replaces; "" when it did not.
  const std::string& SetAsidePath() const { return mSetAside; }

  // Where the file itself is not yet persistent (a browser keeps it in memory), the host copies
  // it (the file at `path`) to lasting storage after every committed change; Save and Remove
  // report success only once this returned true, so it must finish the copy before returning.
  void SetFlusher(Flusher flusher) { mFlusher = std::move(flusher); }

  // Told the reason of the first save (or removal) that fails after start-up or after the last
  // one that worked; the log gets that reason once, then only the count of failures, when
  // saving works again or the store closes. Every save is still tried.
  void SetFailureListener(std::function<void(const std::string& why)> listener) {
    mFailureListener = std::move(listener);
  }
  // Saves and removals that failed since the last one that worked.
  int FailedSaves() const { return mFailedSaves; }

 private:
  enum class Fetch { Missing, Found, Failed };

  SaveStore() = default;
  static std::unique_ptr<SaveStore> OpenFile(const std::string& path, std::string* error, bool* damaged);
  bool Prepare();
  // Every page of the file reads back: damage found now, not at some later query.
  bool CheckPages(std::string* why);
  Fetch FetchValue(const std::string& key, std::string& out);
  bool Begin(const std::string& key);
  bool Commit(const std::string& key);
  bool Flush(const std::string& key);
  void Rollback();
  // The backup key now holding `value`, or "" when it could not be kept.
  std::string KeepBackup(const std::string& key, const std::string& value);
  // Runs a statement that returns no rows and makes it ready for the next use.
  int StepOnce(sqlite3_stmt* stmt);
  bool BindText(sqlite3_stmt* stmt, int index, const std::string& text);
  void NoteError();
  // Reads log every failure; writes go through WriteFailed.
  void LogFailure(const char* what, const std::string& key);
  void WriteFailed(const std::string& message);
  void WriteWorked();

  sqlite3* mDb = nullptr;
  std::string mPath;
  std::string mLastError;
  std::string mSetAside;
  Flusher mFlusher;
  std::function<void(const std::string&)> mFailureListener;
  int mFailedSaves = 0;
  sqlite3_stmt* mSelect = nullptr;
  sqlite3_stmt* mUpsert = nullptr;
  sqlite3_stmt* mDelete = nullptr;
  sqlite3_stmt* mBegin = nullptr;
  sqlite3_stmt* mCommit = nullptr;
  sqlite3_stmt* mRollback = nullptr;
};

}  // namespace engine
