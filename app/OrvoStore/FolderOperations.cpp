// The folders (workspaces) of the library and the filing of meetings.

#include "OrvoStore/OrvoStore.h"

namespace OrvoStore {
namespace {

// The order is the one folderRow reads by index; a column added in the middle would shift the
// others.
constexpr const char* kFolderColumns = "id, name, color, icon, position, created_at";

FolderRecord folderRow(const Row& r) {
    return FolderRecord{r.text(0),         r.text(1), r.optionalText(2),
                        r.optionalText(3), r.int_(4), r.double_(5)};
}

}  // namespace

std::vector<FolderRecord> OrvoStore::folders() {
    return read([](Connection& c) {
        // The rowid settles folders with equal position and creation time, which keeps the order
        // the same from call to call. reorderFolders sorts by the same keys.
        return c.query(std::string("SELECT ") + kFolderColumns +
                           " FROM folders ORDER BY position, created_at, rowid",
                       {}, folderRow);
    });
}

std::optional<FolderRecord> OrvoStore::folder(const std::string& id) {
    return read([&](Connection& c) -> std::optional<FolderRecord> {
        auto rows = c.query(std::string("SELECT ") + kFolderColumns + " FROM folders WHERE id = ?",
                            {id}, folderRow);
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    });
}

// Adds the folder after the last one. The returned record is built from the values just inserted,
// with the same time, so the row need not be read back.
FolderRecord OrvoStore::createFolder(const std::string& id, const std::string& name,
                                     const std::optional<std::string>& color,
                                     const std::optional<std::string>& icon) {
    const double t = now();
    auto record = write([&](Connection& c) {
        // With positions 0, 1 and 4 the new folder gets 5. In an empty table max is NULL, so is
        // NULL + 1, and coalesce gives 0.
        const auto position = c.scalarInt("SELECT coalesce(max(position) + 1, 0) FROM folders");
        c.run(
            "INSERT INTO folders (id, name, color, icon, position, created_at, updated_at) VALUES "
            "(?, ?, ?, ?, ?, ?, ?)",
            {id, name, color, icon, position, t, t});
        return FolderRecord{id, name, color, icon, position, t};
    });
    notify({StoreChange::folders()});
    return record;
}

void OrvoStore::renameFolder(const std::string& id, const std::string& name) {
    const double t = now();
    write([&](Connection& c) {
        c.run("UPDATE folders SET name = ?, updated_at = ? WHERE id = ?", {name, t, id});
        // SQLite counts matched rows even when the value stays the same, so giving a folder its
        // present name passes and only an unknown id throws. The throw also skips the notification
        // below.
        if (c.changes() == 0) throw StoreError::notFound("folder");
    });
    notify({StoreChange::folders()});
}

// Sets both columns each time: a caller changing only the color must pass the present icon too, or
// it is cleared.
void OrvoStore::setFolderAppearance(const std::string& id, const std::optional<std::string>& color,
                                    const std::optional<std::string>& icon) {
    const double t = now();
    write([&](Connection& c) {
        c.run("UPDATE folders SET color = ?, icon = ?, updated_at = ? WHERE id = ?",
              {color, icon, t, id});
        if (c.changes() == 0) throw StoreError::notFound("folder");
    });
    notify({StoreChange::folders()});
}

// Keeps the folder's meetings and leaves them unfiled, returning how many there were. An unknown
// id changes nothing, returns 0 and is still announced.
std::int64_t OrvoStore::deleteFolder(const std::string& id) {
    const double t = now();
    auto unfiled = write([&](Connection& c) {
        // The ids must be collected before the UPDATE, after which no meeting carries this folder
        // id any more.
        auto filed =
            c.query("SELECT id FROM meetings WHERE folder_id = ? ORDER BY started_at DESC, id",
                    {id}, [](const Row& r) { return r.text(0); });
        c.run("UPDATE meetings SET folder_id = NULL, updated_at = ? WHERE folder_id = ?", {t, id});
        c.run("DELETE FROM folders WHERE id = ?", {id});
        return filed;
    });
    // Counted before the list is moved into the notification.
    const auto count = static_cast<std::int64_t>(unfiled.size());
    notify({StoreChange::folders(), StoreChange::meetings(std::move(unfiled))});
    return count;
}

// Puts the named folders first, in the given order, and the rest after them in their present
// order. With A, B, C, D stored and C, X, A, C given, X is unknown and the second C a repeat, so
// the result is C, A, B, D at positions 0 to 3.
void OrvoStore::reorderFolders(const std::vector<std::string>& ids) {
    const double t = now();
    write([&](Connection& c) {
        const auto stored = c.query("SELECT id FROM folders ORDER BY position, created_at, rowid",
                                    {}, [](const Row& r) { return r.text(0); });
        const std::set<std::string> known(stored.begin(), stored.end());
        std::vector<std::string> order;
        std::set<std::string> kept;
        // The known check comes first, so an unknown id never enters `kept`; insert reports false
        // for a repeat, which keeps the first mention.
        for (const auto& id : ids)
            if (known.contains(id) && kept.insert(id).second) order.push_back(id);
        for (const auto& id : stored)
            if (!kept.contains(id)) order.push_back(id);
        // Every folder is renumbered from 0, which also closes gaps left by deleted ones.
        for (std::size_t i = 0; i < order.size(); ++i)
            c.run("UPDATE folders SET position = ?, updated_at = ? WHERE id = ?",
                  {static_cast<std::int64_t>(i), t, order[i]});
    });
    notify({StoreChange::folders()});
}

// Files a meeting in a folder, or unfiles it when no folder is given; the folder check is then
// skipped. Checking the folder before the update lets the error say which of the two is missing.
void OrvoStore::moveMeeting(const std::string& meetingID,
                            const std::optional<std::string>& folderID) {
    const double t = now();
    write([&](Connection& c) {
        if (folderID && c.scalarInt("SELECT count(*) FROM folders WHERE id = ?", {*folderID}) < 1)
            throw StoreError::notFound("folder");
        c.run("UPDATE meetings SET folder_id = ?, updated_at = ? WHERE id = ?",
              {folderID, t, meetingID});
        if (c.changes() == 0) throw StoreError::notFound("meeting");
    });
    notify({StoreChange::meetings({meetingID})});
}

std::vector<std::string> OrvoStore::meetingIDsInFolder(const std::optional<std::string>& inFolder) {
    return read([&](Connection& c) {
        const auto id = [](const Row& r) { return r.text(0); };
        // Unfiled meetings need their own query, because `folder_id = NULL` matches no row in SQL.
        if (inFolder)
            return c.query(
                "SELECT id FROM meetings WHERE folder_id = ? ORDER BY started_at DESC, id",
                {*inFolder}, id);
        return c.query(
            "SELECT id FROM meetings WHERE folder_id IS NULL ORDER BY started_at DESC, id", {}, id);
    });
}

OrvoStore::FolderCountsRecord OrvoStore::folderCounts() {
    return read([](Connection& c) {
        FolderCountsRecord counts;
        // GROUP BY puts the NULL folder ids in one group of their own. Three meetings in A and two
        // unfiled give all = 5, byFolder[A] = 3 and unfiled = 2; a folder without meetings has no
        // entry in byFolder.
        c.forEachRow("SELECT folder_id, count(*) FROM meetings GROUP BY folder_id", {},
                     [&](const Row& r) {
                         const auto n = r.int_(1);
                         counts.all += n;
                         if (const auto folder = r.optionalText(0))
                             counts.byFolder[*folder] = n;
                         else
                             counts.unfiled = n;
                     });
        return counts;
    });
}

}  // namespace OrvoStore
