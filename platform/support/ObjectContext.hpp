#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Result.hpp"
#include "platform/support/FetchRequest.hpp"
#include "platform/support/ObjectModel.hpp"
#include "platform/support/Sqlite.hpp"

namespace pellix::support {

class ZVCoreObject;

// An object store over one SQLite file, one table per entity named by the entity; a sub-entity's
// table holds its own attributes under the key of its parent's row. Changes stay in the context
// (and are seen by its fetches) until `save` writes them all in one transaction, so a process
// that dies before a save leaves the file as it was. Used from one thread, the main thread.
// A store file that may not be written is opened read-only: it is read as usual, and saving
// its changes is an error that says so.
class ObjectContext : public std::enable_shared_from_this<ObjectContext> {
public:
    static core::Result<std::shared_ptr<ObjectContext>> open(std::shared_ptr<const ObjectModel> model,
                                                             const std::filesystem::path& storeFile);
    bool isReadOnly() const { return db_->isReadOnly(); }
    ObjectContext(const ObjectContext&) = delete;
    ObjectContext& operator=(const ObjectContext&) = delete;

    const ObjectModel& model() const { return *model_; }
    const std::filesystem::path& storeFile() const { return db_->file(); }

    // A new object of the entity with these attribute values, stored by the next save.
    core::Result<std::shared_ptr<ZVCoreObject>> insert(const std::string& entityName, const nlohmann::json& properties);
    // The stored objects with this context's unsaved changes applied. One row is always the same object.
    core::Result<std::vector<std::shared_ptr<ZVCoreObject>>> execute(const FetchRequest& request);
    // The row goes with the next save; an object inserted since the last save is simply dropped.
    void deleteObject(const std::shared_ptr<ZVCoreObject>& object);
    // Keeps an inserted object out of every save until it is released (it stays in fetches), for
    // a row that may only be stored once something it needs is in place.
    void holdBackInsertion(const std::shared_ptr<ZVCoreObject>& object);
    void releaseInsertion(const std::shared_ptr<ZVCoreObject>& object);
    // Whether the stored row of the object is no longer in the store file: another connection to
    // the file (another window of the app) deleted it. An object not yet saved, or deleted in this
    // context, is not.
    core::Result<bool> isDeletedElsewhere(const ZVCoreObject& object);
    // Writes every pending change in one transaction. On failure nothing is written and the
    // changes stay pending, so a later save can try again. A store another connection (another
    // program) holds for writing is never waited for: the save fails at once and says so.
    core::Result<bool> save();
    // Takes the store file for writing without waiting, so that the next `save` cannot find it
    // held: false, with nothing taken, while another connection holds it. The next `save` writes
    // in what was taken and lets it go; `letGoOfWriting` lets it go unused. A store that may not
    // be written has nothing to take.
    core::Result<bool> takeForWriting();
    void letGoOfWriting();
    // Why a save fails while another connection holds the store for writing.
    std::string heldElsewhere() const;
    // Returns once no other connection holds the store file for writing, however long that takes:
    // never on the thread that uses the context, which must not wait.
    static void waitUntilWritable(const std::filesystem::path& storeFile);
    // Forgets every pending change: inserted objects leave, changed values go back, deletions are undone.
    void rollback();
    // The same for these objects alone: the other pending changes stay, held-back insertions too.
    void rollback(const std::vector<std::shared_ptr<ZVCoreObject>>& objects);
    bool hasChanges() const;

    // What a damaged store file still gave back, by root entity (whose table holds the rows of
    // its sub-entities too): the rows copied, and the rows that could not be read.
    struct RecoveredRows {
        std::size_t copied = 0;
        std::size_t unreadable = 0;
    };
    using Recovery = std::map<std::string, RecoveredRows>;
    // Copies every row of a damaged store file of this model that still reads back into this
    // context's store (a new one), keys and values as they were. Rows are read one at a time, so
    // a damaged page costs only the rows on it; a row whose sub-entity part cannot be read keeps
    // what its root part holds. Everything copied is stored in one transaction: all or nothing.
    core::Result<Recovery> recoverRowsFrom(const std::filesystem::path& damagedFile);

private:
    friend class ZVCoreObject;
    struct SelectPlan;

    ObjectContext(std::shared_ptr<const ObjectModel> model, std::unique_ptr<SqliteDatabase> db);
    core::Result<bool> createTables();
    core::Result<bool> validate(const FetchRequest& request) const;
    SelectPlan planSelect(const FetchRequest& request) const;
    std::shared_ptr<ZVCoreObject> materialise(const SelectPlan& plan, const SqliteStatement& row);
    void mergePendingChanges(const FetchRequest& request, std::vector<std::shared_ptr<ZVCoreObject>>& objects) const;
    bool matches(const FetchRequest& request, const std::vector<std::string>& family, const ZVCoreObject& object) const;
    void objectWillChange(const std::shared_ptr<ZVCoreObject>& object);

    core::Result<std::int64_t> writeInsert(const ZVCoreObject& object);
    core::Result<bool> writeUpdate(const ZVCoreObject& object);
    core::Result<bool> writeDelete(const ZVCoreObject& object);
    core::Result<bool> writeRow(const std::string& sql, const std::vector<nlohmann::json>& values);
    core::Result<bool> recoverTable(SqliteDatabase& damaged, const EntityDescription& root, RecoveredRows& rows);
    core::Result<bool> recoverRow(SqliteDatabase& damaged, const EntityDescription& root, std::int64_t key,
                                  RecoveredRows& rows);
    nlohmann::json storedForm(const ZVCoreObject& object, const AttributeDescription& attribute) const;

    std::shared_ptr<const ObjectModel> model_;
    std::unique_ptr<SqliteDatabase> db_;
    // By root entity and key: every root entity's table counts its own keys.
    std::map<std::pair<std::string, std::int64_t>, std::weak_ptr<ZVCoreObject>> registered_;
    std::vector<std::shared_ptr<ZVCoreObject>> inserted_;
    std::set<const ZVCoreObject*> heldBack_;  // inserted, waiting to be released
    std::vector<std::shared_ptr<ZVCoreObject>> updated_;
    std::vector<std::shared_ptr<ZVCoreObject>> deleted_;
    std::int64_t pendingCount_ = 0;
    bool takenForWriting_ = false;
};

// How the store orders two attribute values: null first, then numbers, then text, then archives.
int compareStoredValues(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace pellix::support
