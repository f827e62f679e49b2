#pragma once
// The format of the library file: nineteen migration scripts, the
// version kept in PRAGMA user_version, and the walk that applies the missing
// ones, one transaction per version.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OrvoStore::SQLite {

class Connection;

struct Migration {
    std::int64_t version;
    std::string script;
};

class Schema {
  public:
    static constexpr std::int64_t currentVersion = 19;

    // Versions 1 to 19, ascending.
    static const std::vector<Migration>& migrations();

    // Applies every version above the file's and not above `target`, each in
    // its own IMMEDIATE transaction that also sets user_version. A file newer
    // than this program throws StoreError::newerSchema and is left untouched;
    // a failing script rolls back its own version only.
    static void migrate(Connection& connection, std::int64_t target = currentVersion);
};

}  // namespace OrvoStore::SQLite
