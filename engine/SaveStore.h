#pragma once
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

struct sqlite3;

namespace engine {

// Key-value store in one SQLite file: table kv(key TEXT PRIMARY KEY, value TEXT NOT NULL).
// Each Save is one transaction with synchronous=FULL, so a crash leaves the old or the new value.
class SaveStore {
 public:
  ~SaveStore();
  // Opens (creating if needed) the file; nullptr and a message on failure.
  static std::unique_ptr<SaveStore> Open(const std::string& path, std::string* error);

  bool Exists(const std::string& key);
  std::optional<std::string> Load(const std::string& key);
  bool Save(const std::string& key, const std::string& value);
  bool Remove(const std::string& key);

  enum class Read { Missing, Ok, Unreadable };
  // Loads and parses a JSON value. A value that does not parse is copied under a backup key
  // (key + ".unreadable", then ".unreadable.2" ...), a warning names both keys, and Unreadable
  // is returned; the caller keeps its defaults.
  Read LoadJson(const std::string& key, nlohmann::json& out);
  bool SaveJson(const std::string& key, const nlohmann::json& value);

  const std::string& Path() const { return mPath; }

 private:
  SaveStore() = default;
  sqlite3* mDb = nullptr;
  std::string mPath;
};

}  // namespace engine
