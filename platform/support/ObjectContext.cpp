/*
 * Maps objects of a model to SQLite rows, with each entity chain spread over one table per level
 * under a shared key. A fetch runs a joined SELECT, turns rows into objects through a registry
 * that keeps one live object per row, then merges in unsaved changes. Insertions, changes and
 * deletions gather in three lists and reach the file together in save; rollback undoes them in
 * memory. A separate path copies the rows that can still be read out of a damaged store.
 */
#include "platform/support/ObjectContext.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

#include "platform/core/Console.hpp"
#include "platform/core/JsonNesting.hpp"
#include "platform/support/CDDebugLog.hpp"
#include "platform/support/ZVCoreObject.hpp"

namespace pellix::support {

namespace {
constexpr const char* kKeyColumn = "Z_PK";
constexpr const char* kEntityColumn = "Z_ENT";
// Objects not yet saved sort after every stored row, in the order they were inserted.
constexpr std::int64_t kPendingOrderBase = std::int64_t{1} << 62;

const char* columnType(AttributeKind kind) {
    switch (kind) {
        case AttributeKind::text:
        case AttributeKind::object:
            return "TEXT";
        case AttributeKind::date:
            return "REAL";
        case AttributeKind::number:
            return "";  // no affinity: integers, reals and booleans stay as written
    }
    return "";
}

// Ranks the kinds the way SQLite orders its storage classes: null, then numbers, then text.
// Booleans rank with numbers because they are compared as 0 and 1.
int typeRank(const nlohmann::json& v) {
    if (v.is_null()) return 0;
    if (v.is_number() || v.is_boolean()) return 1;
    if (v.is_string()) return 2;
    return 3;
}

double numberOf(const nlohmann::json& v) { return v.is_boolean() ? (v.get<bool>() ? 1.0 : 0.0) : v.get<double>(); }

std::string placeholders(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += i ? ", ?" : "?";
    return text;
}
}  // namespace

// Orders two values as SQLite would, so that mergePendingChanges can sort and match in memory with
// the same outcome as the database. Kinds come first: the number 10 is below the text "2", because
// rank 1 is below rank 2.
int compareStoredValues(const nlohmann::json& a, const nlohmann::json& b) {
    const int ra = typeRank(a), rb = typeRank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
        case 0:
            return 0;
        case 1: {
            // Integers are compared as integers, since a double cannot tell 9007199254740993 from
            // 9007199254740992.
            if (a.is_number_integer() && b.is_number_integer()) {
                const auto x = a.get<std::int64_t>(), y = b.get<std::int64_t>();
                return x < y ? -1 : (x > y ? 1 : 0);
            }
            const double x = numberOf(a), y = numberOf(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case 2: {
            const int c = a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        default: {
            const auto x = a.dump(), y = b.dump();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    }
}

// The columns a fetch reads: the row key, the row's entity, then the attributes of every table
// the request can reach, each remembered with the entity that declares it.
struct ObjectContext::SelectPlan {
    std::string sql;
    std::vector<nlohmann::json> parameters;
    struct Column {
        const EntityDescription* table;
        const AttributeDescription* attribute;
    };
    // Entry i describes result column i + 2, after the key and the entity.
    std::vector<Column> columns;
};

core::Result<std::shared_ptr<ObjectContext>> ObjectContext::open(std::shared_ptr<const ObjectModel> model,
                                                                 const std::filesystem::path& storeFile) {
    auto db = SqliteDatabase::open(storeFile);
    if (!db) return core::Error{db.error()};
    // Owned by a shared_ptr from the start, because insert and materialise call weak_from_this on
    // it.
    std::shared_ptr<ObjectContext> context(new ObjectContext(std::move(model), std::move(db.value())));
    if (context->isReadOnly()) return context;  // its tables are whatever it holds
    if (auto made = context->createTables(); !made) return core::Error{made.error()};
    return context;
}

ObjectContext::ObjectContext(std::shared_ptr<const ObjectModel> model, std::unique_ptr<SqliteDatabase> db)
    : model_(std::move(model)), db_(std::move(db)) {}

// Builds one script for all entities. A root table gives out the keys and names the entity of each
// row; a sub-entity's table repeats the key beside its own attributes. AUTOINCREMENT keeps keys of
// deleted rows from being given out again and maintains the sqlite_sequence counter that
// recoverTable reads. IF NOT EXISTS leaves a table that is already there as it is, columns
// included.
core::Result<bool> ObjectContext::createTables() {
    std::string sql = "BEGIN;";
    for (const auto& entity : model_->entities()) {
        const bool isRoot = entity.parent.empty();
        sql += "CREATE TABLE IF NOT EXISTS " + quotedIdentifier(entity.name) + " (" + quotedIdentifier(kKeyColumn) +
               (isRoot ? " INTEGER PRIMARY KEY AUTOINCREMENT, " + quotedIdentifier(kEntityColumn) + " TEXT NOT NULL"
                       : " INTEGER PRIMARY KEY");
        for (const auto& a : entity.attributes) sql += ", " + quotedIdentifier(a.name) + " " + columnType(a.kind);
        sql += ");";
        if (isRoot)
            sql += "CREATE INDEX IF NOT EXISTS " + quotedIdentifier(entity.name + "_guid") + " ON " +
                   quotedIdentifier(entity.name) + " (" + quotedIdentifier("guid") + ");";
    }
    sql += "COMMIT;";
    if (auto done = db_->execute(sql); !done) {
        // A statement that fails midway can leave the transaction open, so it is closed here.
        db_->execute("ROLLBACK");
        return core::Error{"creating the tables of " + storeFile().string() + ": " + done.error()};
    }
    return true;
}

// Checks the keys and values against the model before it makes anything, so a refused call leaves
// the context as it was. The object stays in memory until save, but fetches already find it.
core::Result<std::shared_ptr<ZVCoreObject>> ObjectContext::insert(const std::string& entityName,
                                                                  const nlohmann::json& properties) {
    const auto* entity = model_->entity(entityName);
    if (!entity) return core::Error{"no entity named " + entityName};
    if (!properties.is_object()) return core::Error{"the values of a new " + entityName + " must be a dictionary"};
    for (const auto& [key, v] : properties.items()) {
        const auto* attribute = model_->attribute(entityName, key);
        if (!attribute) return core::Error{entityName + " has no attribute " + key};
        if (!attribute->accepts(v)) return core::Error{entityName + "." + key + " cannot hold " + v.dump()};
    }
    auto object = entity->makeObject();
    object->entityName_ = entityName;
    object->context_ = weak_from_this();
    object->state_ = ZVCoreObject::State::inserted;
    // The first pending object gets 2^62 + 1, far above ordinary row keys; save replaces it with
    // the real key.
    object->order_ = kPendingOrderBase + ++pendingCount_;
    object->values_ = properties;
    inserted_.push_back(object);
    if (CDDebugLog::isDebugModeOn()) CDDebugLog::write("insert " + entityName + " " + properties.dump());
    return object;
}

// A pending insertion has no row, so it just leaves the list. A stored object becomes deleting and
// waits for save, while fetches already leave it out. A second call on the same object changes
// nothing.
void ObjectContext::deleteObject(const std::shared_ptr<ZVCoreObject>& object) {
    if (!object || object->context_.lock().get() != this) return;
    if (object->state_ == ZVCoreObject::State::inserted) {
        std::erase(inserted_, object);
        // heldBack_ holds bare pointers, and hasChanges subtracts its size, so an object leaving
        // inserted_ must leave it as well.
        heldBack_.erase(object.get());
        object->state_ = ZVCoreObject::State::removed;
    } else if (object->state_ == ZVCoreObject::State::stored) {
        object->state_ = ZVCoreObject::State::deleting;
        deleted_.push_back(object);
    }
}

// Accepts only pending insertions of this context, which keeps heldBack_ a subset of inserted_.
void ObjectContext::holdBackInsertion(const std::shared_ptr<ZVCoreObject>& object) {
    if (object && object->state_ == ZVCoreObject::State::inserted && object->context_.lock().get() == this)
        heldBack_.insert(object.get());
}

void ObjectContext::releaseInsertion(const std::shared_ptr<ZVCoreObject>& object) { heldBack_.erase(object.get()); }

// Has to run before the values change, since it copies them for rollback. The copy also marks the
// object as listed in updated_: later calls return at once, so the oldest values are kept and the
// object is listed once.
void ObjectContext::objectWillChange(const std::shared_ptr<ZVCoreObject>& object) {
    if (object->storedValues_) return;
    object->storedValues_ = object->values_;
    updated_.push_back(object);
}

bool ObjectContext::hasChanges() const {
    // Held-back insertions do not count: two insertions, both held back, compare 2 > 2 and leave
    // nothing to save.
    return inserted_.size() > heldBack_.size() || !updated_.empty() || !deleted_.empty();
}

// planSelect counts on this check, because its columnOf gives an empty string for an unknown
// attribute and the SQL would be broken.
core::Result<bool> ObjectContext::validate(const FetchRequest& request) const {
    if (!model_->entity(request.entityName)) return core::Error{"no entity named " + request.entityName};
    for (const auto& sort : request.sortDescriptors)
        if (!model_->attribute(request.entityName, sort.key))
            return core::Error{request.entityName + " cannot be sorted by " + sort.key + ": no such attribute"};
    if (request.match && !model_->attribute(request.entityName, request.match->key))
        return core::Error{request.entityName + " cannot be matched on " + request.match->key + ": no such attribute"};
    return true;
}

// Puts together one SELECT over the tables a request can reach. For a root A with a sub-entity B,
// a fetch of A reads A as t0 and B as t1, joined on the key, and filters on both entity names.
// Chains start with the root, which makes t0 the table with the entity column.
ObjectContext::SelectPlan ObjectContext::planSelect(const FetchRequest& request) const {
    SelectPlan plan;
    const auto members = request.includesSubentities ? model_->family(request.entityName)
                                                     : std::vector{model_->entity(request.entityName)};
    // The request's own chain first (its attributes are what sorts and matches name), then the
    // tables of its sub-entities.
    std::vector<const EntityDescription*> tables = model_->chain(request.entityName);
    for (const auto* member : members)
        for (const auto* link : model_->chain(member->name))
            if (std::find(tables.begin(), tables.end(), link) == tables.end()) tables.push_back(link);

    auto alias = [&](const EntityDescription* table) {
        std::string name = std::to_string(std::find(tables.begin(), tables.end(), table) - tables.begin());
        return name.insert(0, 1, 't');
    };
    auto columnOf = [&](const std::string& attributeName) {
        for (const auto* link : model_->chain(request.entityName))
            for (const auto& a : link->attributes)
                if (a.name == attributeName) return alias(link) + "." + quotedIdentifier(a.name);
        return std::string();  // validated before
    };

    std::string select = "SELECT t0." + quotedIdentifier(kKeyColumn) + ", t0." + quotedIdentifier(kEntityColumn);
    for (const auto* table : tables)
        for (const auto& a : table->attributes) {
            select += ", " + alias(table) + "." + quotedIdentifier(a.name);
            plan.columns.push_back({table, &a});
        }
    std::string from = " FROM " + quotedIdentifier(tables.front()->name) + " t0";
    // LEFT, because a row has no part in the tables of sibling sub-entities; an inner join would
    // drop it, while here those columns come out null.
    for (std::size_t i = 1; i < tables.size(); ++i)
        from += " LEFT JOIN " + quotedIdentifier(tables[i]->name) + " " + alias(tables[i]) + " ON " + alias(tables[i]) +
                "." + quotedIdentifier(kKeyColumn) + " = t0." + quotedIdentifier(kKeyColumn);
    // A root table holds rows of its sub-entities too, so the entity column narrows them down. The
    // names are bound first, as their marks stand first.
    std::string where = " WHERE t0." + quotedIdentifier(kEntityColumn) + " IN (" + placeholders(members.size()) + ")";
    for (const auto* member : members) plan.parameters.emplace_back(member->name);
    // With a null value this test is true for no row, and matches keeps to the same rule.
    if (request.match) {
        where += " AND " + columnOf(request.match->key) + " = ?";
        plan.parameters.push_back(request.match->value);
    }
    std::string order = " ORDER BY ";
    for (const auto& sort : request.sortDescriptors)
        order += columnOf(sort.key) + (sort.ascending ? " ASC, " : " DESC, ");
    // Equal rows follow the direction of the first descriptor: ascending gives the lowest key
    // first, descending the highest. mergePendingChanges repeats the rule, and the two must stay
    // alike.
    const bool tiesAscending = request.sortDescriptors.empty() || request.sortDescriptors.front().ascending;
    order += "t0." + quotedIdentifier(kKeyColumn) + (tiesAscending ? " ASC" : " DESC");
    plan.sql = select + from + where + order;
    return plan;
}

// Gives the object for one result row: the live one when the context already has it, otherwise a
// new one filled from the columns. Null means the row's entity is not in the model.
std::shared_ptr<ZVCoreObject> ObjectContext::materialise(const SelectPlan& plan, const SqliteStatement& row) {
    const std::int64_t key = row.column(0).get<std::int64_t>();
    const auto entityName = row.column(1).get<std::string>();
    const auto* entity = model_->entity(entityName);
    if (!entity) {
        core::log("ZVCoreObject:: skipping row " + std::to_string(key) + " of unknown entity " + entityName);
        return nullptr;
    }
    // Keys are unique within one root table, so the root's name is part of the registry key. An
    // unseen row gets an empty slot here, filled once the object is complete.
    auto& registered = registered_[{model_->root(entityName).name, key}];
    if (auto live = registered.lock()) return live;  // its in-memory values are the context's truth
    const auto chain = model_->chain(entityName);
    auto object = entity->makeObject();
    object->entityName_ = entityName;
    object->context_ = weak_from_this();
    object->state_ = ZVCoreObject::State::stored;
    object->key_ = key;
    object->order_ = key;
    for (std::size_t i = 0; i < plan.columns.size(); ++i) {
        const auto& column = plan.columns[i];
        if (std::find(chain.begin(), chain.end(), column.table) == chain.end()) continue;
        nlohmann::json v = row.column(static_cast<int>(i) + 2);
        // Undoes storedForm, which keeps such values as JSON text. Text that does not parse is
        // logged and treated as null, so one bad value does not cost the whole object.
        if (column.attribute->kind == AttributeKind::object && v.is_string()) {
            auto parsed = core::parseJsonText(v.get<std::string>());
            if (parsed) {
                v = std::move(parsed.value());
            } else {
                core::log("ZVCoreObject:: unreadable " + entityName + "." + column.attribute->name + " in row " +
                          std::to_string(key) + ": " + parsed.error());
                v = nullptr;
            }
        }
        if (!v.is_null()) object->values_[column.attribute->name] = std::move(v);
    }
    registered = object;
    return object;
}

// The in-memory counterpart of the WHERE clause in planSelect, for objects whose current values
// are not in the database. Null on either side matches nothing, as with SQL's equals sign.
bool ObjectContext::matches(const FetchRequest& request, const std::vector<std::string>& family,
                            const ZVCoreObject& object) const {
    if (std::find(family.begin(), family.end(), object.entityName_) == family.end()) return false;
    if (!request.match) return true;
    const auto& v = object.value(request.match->key);
    return !v.is_null() && !request.match->value.is_null() && compareStoredValues(v, request.match->value) == 0;
}

// Brings the rows read from the file in line with the unsaved state. Deleted objects go, changed
// ones return only if they match now, and pending insertions are added. An object changed from "a"
// to "b" leaves a fetch for "a" and enters one for "b", although its row still says "a".
void ObjectContext::mergePendingChanges(const FetchRequest& request,
                                        std::vector<std::shared_ptr<ZVCoreObject>>& objects) const {
    std::vector<std::string> family;
    if (request.includesSubentities)
        for (const auto* member : model_->family(request.entityName)) family.push_back(member->name);
    else
        family.push_back(request.entityName);

    // Changed objects were read with their stored values; place them again by their current ones.
    std::set<const ZVCoreObject*> changed;
    for (const auto& o : updated_) changed.insert(o.get());
    std::erase_if(objects, [&](const std::shared_ptr<ZVCoreObject>& o) {
        return o->state_ != ZVCoreObject::State::stored || changed.count(o.get());
    });
    bool added = false;
    for (const auto* pending : {&updated_, &inserted_})
        for (const auto& o : *pending)
            if ((o->state_ == ZVCoreObject::State::stored || o->state_ == ZVCoreObject::State::inserted) &&
                matches(request, family, *o)) {
                objects.push_back(o);
                added = true;
            }
    // Removing alone keeps the order the database gave, so there is nothing to sort.
    if (!added) return;
    const bool tiesAscending = request.sortDescriptors.empty() || request.sortDescriptors.front().ascending;
    std::stable_sort(objects.begin(), objects.end(), [&](const auto& a, const auto& b) {
        for (const auto& sort : request.sortDescriptors) {
            const int c = compareStoredValues(a->value(sort.key), b->value(sort.key));
            if (c != 0) return sort.ascending ? c < 0 : c > 0;
        }
        // Pending objects have orders above 2^62, so among equals they come last when ascending
        // and first when descending.
        return tiesAscending ? a->order_ < b->order_ : a->order_ > b->order_;
    });
}

core::Result<std::vector<std::shared_ptr<ZVCoreObject>>> ObjectContext::execute(const FetchRequest& request) {
    if (auto valid = validate(request); !valid) return core::Error{valid.error()};
    // The registry holds weak references; without this, entries of objects no longer in use would
    // pile up.
    std::erase_if(registered_, [](const auto& entry) { return entry.second.expired(); });
    const SelectPlan plan = planSelect(request);
    auto statement = db_->prepare(plan.sql);
    if (!statement) return core::Error{"reading " + request.entityName + ": " + statement.error()};
    for (std::size_t i = 0; i < plan.parameters.size(); ++i)
        if (auto bound = statement.value().bind(static_cast<int>(i) + 1, plan.parameters[i]); !bound)
            return core::Error{"reading " + request.entityName + ": " + bound.error()};
    std::vector<std::shared_ptr<ZVCoreObject>> objects;
    while (true) {
        auto stepped = statement.value().step();
        if (!stepped) return core::Error{"reading " + request.entityName + ": " + stepped.error()};
        if (!stepped.value()) break;
        if (auto object = materialise(plan, statement.value())) objects.push_back(std::move(object));
    }
    mergePendingChanges(request, objects);
    if (CDDebugLog::isDebugModeOn())
        CDDebugLog::write("fetch " + request.entityName + ": " + std::to_string(objects.size()) + " objects");
    return objects;
}

// Even a plain string in an object attribute is dumped: abc is stored with its quotes as "abc", so
// that materialise can parse it back.
nlohmann::json ObjectContext::storedForm(const ZVCoreObject& object, const AttributeDescription& attribute) const {
    const auto& v = object.value(attribute.name);
    // Archived objects are kept as their JSON text, whatever JSON value they are.
    if (attribute.kind == AttributeKind::object && !v.is_null()) return v.dump();
    return v;
}

// Opens no transaction of its own; save and recoverRowsFrom run it inside theirs and roll back on
// an error.
core::Result<bool> ObjectContext::writeRow(const std::string& sql, const std::vector<nlohmann::json>& values) {
    auto statement = db_->prepare(sql);
    if (!statement) return core::Error{statement.error()};
    for (std::size_t i = 0; i < values.size(); ++i)
        if (auto bound = statement.value().bind(static_cast<int>(i) + 1, values[i]); !bound)
            return core::Error{bound.error()};
    if (auto stepped = statement.value().step(); !stepped) return core::Error{stepped.error()};
    return true;
}

// Writes one row per level of the chain, root first, because the root's row yields the key the
// others must carry. If the root row gets key 7, the sub-entity rows are inserted with 7 too,
// which the joins in planSelect rely on.
core::Result<std::int64_t> ObjectContext::writeInsert(const ZVCoreObject& object) {
    const auto chain = model_->chain(object.entityName_);
    std::int64_t key = 0;
    for (const auto* link : chain) {
        const bool isRoot = link == chain.front();
        std::string columns = quotedIdentifier(isRoot ? kEntityColumn : kKeyColumn);
        std::vector<nlohmann::json> values{isRoot ? nlohmann::json(object.entityName_) : nlohmann::json(key)};
        for (const auto& a : link->attributes) {
            columns += ", " + quotedIdentifier(a.name);
            values.push_back(storedForm(object, a));
        }
        const std::string sql = "INSERT INTO " + quotedIdentifier(link->name) + " (" + columns + ") VALUES (" +
                                placeholders(values.size()) + ")";
        if (auto written = writeRow(sql, values); !written) return core::Error{written.error()};
        if (isRoot) key = db_->lastInsertRowId();
    }
    return key;
}

core::Result<bool> ObjectContext::writeUpdate(const ZVCoreObject& object) {
    for (const auto* link : model_->chain(object.entityName_)) {
        // A SET clause cannot be empty.
        if (link->attributes.empty()) continue;
        std::string assignments;
        std::vector<nlohmann::json> values;
        for (const auto& a : link->attributes) {
            assignments += (values.empty() ? "" : ", ") + quotedIdentifier(a.name) + " = ?";
            values.push_back(storedForm(object, a));
        }
        values.emplace_back(object.key_);
        const std::string sql = "UPDATE " + quotedIdentifier(link->name) + " SET " + assignments + " WHERE " +
                                quotedIdentifier(kKeyColumn) + " = ?";
        if (auto written = writeRow(sql, values); !written) return written;
    }
    return true;
}

// The tables are created without foreign keys, so the row is deleted from each table of the chain
// in turn.
core::Result<bool> ObjectContext::writeDelete(const ZVCoreObject& object) {
    for (const auto* link : model_->chain(object.entityName_)) {
        const std::string sql =
            "DELETE FROM " + quotedIdentifier(link->name) + " WHERE " + quotedIdentifier(kKeyColumn) + " = ?";
        if (auto written = writeRow(sql, {object.key_}); !written) return written;
    }
    return true;
}

// Tells whether a row this context takes for stored has gone from the file. Objects in another
// state answer false: they have no row, or their deletion is this context's own. Looking in the
// root table is enough, as an insertion writes a row there for every object.
core::Result<bool> ObjectContext::isDeletedElsewhere(const ZVCoreObject& object) {
    if (object.state_ != ZVCoreObject::State::stored || object.context_.lock().get() != this) return false;
    auto statement = db_->prepare("SELECT 1 FROM " + quotedIdentifier(model_->root(object.entityName_).name) +
                                  " WHERE " + quotedIdentifier(kKeyColumn) + " = ?");
    if (!statement) return core::Error{statement.error()};
    if (auto bound = statement.value().bind(1, object.key_); !bound) return core::Error{bound.error()};
    auto found = statement.value().step();
    if (!found) return core::Error{"reading " + storeFile().string() + ": " + found.error()};
    return !found.value();
}

// Starts a write transaction ahead of save. True means the store is held, or is read-only and
// needs no hold; false means another connection has it. A second call returns early, since SQLite
// does not nest BEGIN.
core::Result<bool> ObjectContext::takeForWriting() {
    if (takenForWriting_ || isReadOnly()) return true;
    // IMMEDIATE takes the write lock now rather than at the first write, so a conflict shows here
    // and not halfway through a save.
    if (auto begun = db_->execute("BEGIN IMMEDIATE"); !begun) {
        if (db_->isHeldElsewhere()) return false;
        return core::Error{begun.error()};
    }
    takenForWriting_ = true;
    return true;
}

void ObjectContext::letGoOfWriting() {
    // exchange clears the flag and tells whether there was a hold, so a call without one does
    // nothing.
    if (std::exchange(takenForWriting_, false)) db_->execute("ROLLBACK");
}

std::string ObjectContext::heldElsewhere() const {
    return "cannot save " + storeFile().string() + ": another program holds it locked";
}

void ObjectContext::waitUntilWritable(const std::filesystem::path& storeFile) {
    SqliteDatabase::waitUntilWritable(storeFile);
}

// Writes insertions, then changes, then deletions in one transaction. Objects, lists and registry
// are updated only after COMMIT has succeeded, so after an error the changes are still pending and
// save can be called again.
core::Result<bool> ObjectContext::save() {
    // A hold taken earlier would otherwise go on blocking other writers although there is nothing
    // to save.
    if (!hasChanges()) {
        letGoOfWriting();
        return true;
    }
    if (isReadOnly())
        return core::Error{"changes cannot be saved: the store " + storeFile().string() + " may not be written"};
    // Held-back insertions stay pending for a later save.
    std::vector<std::shared_ptr<ZVCoreObject>> storing;
    std::copy_if(inserted_.begin(), inserted_.end(), std::back_inserter(storing),
                 [&](const auto& o) { return !heldBack_.count(o.get()); });
    auto taken = takeForWriting();
    if (!taken) return core::Error{"saving: " + taken.error()};
    if (!taken.value()) return core::Error{heldElsewhere()};
    takenForWriting_ = false;  // the transaction ends with this save, written or not
    auto abandon = [&](const std::string& error) -> core::Result<bool> {
        db_->execute("ROLLBACK");
        return core::Error{"saving " + storeFile().string() + ": " + error};
    };
    // newKeys[i] belongs to storing[i]. The keys wait here because a rollback would make them
    // void.
    std::vector<std::int64_t> newKeys;
    for (const auto& o : storing) {
        auto key = writeInsert(*o);
        if (!key) return abandon(key.error());
        newKeys.push_back(key.value());
    }
    // An object both changed and deleted needs no update, as its row goes in the next loop.
    for (const auto& o : updated_)
        if (o->state_ == ZVCoreObject::State::stored)
            if (auto written = writeUpdate(*o); !written) return abandon(written.error());
    for (const auto& o : deleted_)
        if (auto written = writeDelete(*o); !written) return abandon(written.error());
    if (auto committed = db_->execute("COMMIT"); !committed) return abandon(committed.error());
    // The commit is whole in the log already; folded into the file, a copy of the file alone
    // holds it too.
    if (auto folded = db_->checkpoint(); !folded)
        core::log("ObjectContext:: " + folded.error() + "; the saved changes stay in its log until the next save");

    if (CDDebugLog::isDebugModeOn())
        CDDebugLog::write("save: " + std::to_string(storing.size()) + " inserted, " +
                          std::to_string(updated_.size()) + " changed, " + std::to_string(deleted_.size()) +
                          " deleted");
    for (std::size_t i = 0; i < storing.size(); ++i) {
        auto& o = storing[i];
        o->state_ = ZVCoreObject::State::stored;
        o->key_ = newKeys[i];
        o->order_ = newKeys[i];
        // Registered so that the next fetch gives back this very object instead of a second one
        // for the row.
        registered_[{model_->root(o->entityName_).name, o->key_}] = o;
    }
    // Without this, objectWillChange would take the object for one already listed, and its next
    // change would not be saved.
    for (auto& o : updated_) o->storedValues_.reset();
    for (auto& o : deleted_) {
        o->state_ = ZVCoreObject::State::removed;
        registered_.erase({model_->root(o->entityName_).name, o->key_});
    }
    std::erase_if(inserted_, [&](const auto& o) { return !heldBack_.count(o.get()); });
    updated_.clear();
    deleted_.clear();
    return true;
}

// Undoes the unsaved changes in memory without touching the file. Insertions end as removed, held
// back or not, and changed objects get back the copy made by objectWillChange. A hold from
// takeForWriting stays in place.
void ObjectContext::rollback() {
    for (auto& o : inserted_) o->state_ = ZVCoreObject::State::removed;
    heldBack_.clear();
    for (auto& o : updated_) {
        if (o->storedValues_) o->values_ = std::move(*o->storedValues_);
        o->storedValues_.reset();
    }
    for (auto& o : deleted_) o->state_ = ZVCoreObject::State::stored;
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
}

void ObjectContext::rollback(const std::vector<std::shared_ptr<ZVCoreObject>>& objects) {
    for (const auto& o : objects) {
        if (!o || o->context_.lock().get() != this) continue;
        if (o->state_ == ZVCoreObject::State::inserted) {
            std::erase(inserted_, o);
            heldBack_.erase(o.get());
            o->state_ = ZVCoreObject::State::removed;
        } else if (o->state_ == ZVCoreObject::State::deleting) {
            std::erase(deleted_, o);
            o->state_ = ZVCoreObject::State::stored;
        }
        // Not part of the branches above, since an object can be both changed and deleted, and
        // then both have to be undone.
        if (o->storedValues_) {
            o->values_ = std::move(*o->storedValues_);
            o->storedValues_.reset();
            std::erase(updated_, o);
        }
    }
}

}  // namespace pellix::support

namespace pellix::support {

namespace {
// The columns of one table as a list for SQL: the key, then (for a root) the entity, then its attributes.
std::string columnList(const EntityDescription& table, bool isRoot) {
    // recoverRow depends on this order: it reads the entity at position 1 and overwrites the key
    // at position 0.
    std::string columns = quotedIdentifier(kKeyColumn);
    if (isRoot) columns += ", " + quotedIdentifier(kEntityColumn);
    for (const auto& a : table.attributes) columns += ", " + quotedIdentifier(a.name);
    return columns;
}

// The first value of the statement's first row, when it gives one that is an integer.
std::optional<std::int64_t> firstInteger(SqliteDatabase& db, const std::string& sql, const nlohmann::json& parameter) {
    // Failures give no value instead of an error, because the caller asks two sources and can do
    // with one.
    auto statement = db.prepare(sql);
    if (!statement) return std::nullopt;
    if (!parameter.is_null() && !statement.value().bind(1, parameter)) return std::nullopt;
    auto stepped = statement.value().step();
    if (!stepped || !stepped.value()) return std::nullopt;
    const auto value = statement.value().column(0);
    return value.is_number_integer() ? std::optional(value.get<std::int64_t>()) : std::nullopt;
}
}  // namespace

// Copies what can be read of another store file into this one, keys included, in a single
// transaction. Unreadable rows are counted and passed over; a failed write, as when a key is
// already taken here, undoes everything. A hold from takeForWriting must be let go first, or BEGIN
// fails.
core::Result<ObjectContext::Recovery> ObjectContext::recoverRowsFrom(const std::filesystem::path& damagedFile) {
    if (isReadOnly()) return core::Error{"the store " + storeFile().string() + " may not be written"};
    auto damaged = SqliteDatabase::openReadOnly(damagedFile);
    if (!damaged) return core::Error{damaged.error()};
    if (auto begun = db_->execute("BEGIN IMMEDIATE"); !begun) return core::Error{"recovering: " + begun.error()};
    Recovery recovery;
    for (const auto& entity : model_->entities()) {
        // Roots only: recoverRow brings the sub-entity parts along with each root row.
        if (!entity.parent.empty()) continue;
        if (auto copied = recoverTable(*damaged.value(), entity, recovery[entity.name]); !copied) {
            db_->execute("ROLLBACK");
            return core::Error{"recovering into " + storeFile().string() + ": " + copied.error()};
        }
    }
    if (auto committed = db_->execute("COMMIT"); !committed) {
        db_->execute("ROLLBACK");
        return core::Error{"recovering into " + storeFile().string() + ": " + committed.error()};
    }
    if (auto folded = db_->checkpoint(); !folded) core::log("ObjectContext:: " + folded.error());
    return recovery;
}

// Walks the keys of one root table in rising order and hands each to recoverRow. Where a seek
// fails, it searches for a key from which reading works and goes on there; such a gap adds one to
// unreadable, whatever number of rows it held.
core::Result<bool> ObjectContext::recoverTable(SqliteDatabase& damaged, const EntityDescription& root,
                                               RecoveredRows& rows) {
    const std::string table = quotedIdentifier(root.name), key = quotedIdentifier(kKeyColumn);
    // The keys run up to the largest in the table, or to the table's key counter when its last
    // page cannot be read.
    std::int64_t last = 0;
    // The larger of the two is taken, and a source that fails counts as 0. The counter can lie
    // above the last key when the newest rows were deleted; that just widens the search.
    for (const auto& [sql, parameter] :
         {std::pair<std::string, nlohmann::json>{"SELECT max(" + key + ") FROM " + table, nullptr},
          {"SELECT seq FROM sqlite_sequence WHERE name = ?", root.name}})
        last = std::max(last, firstInteger(damaged, sql, parameter).value_or(0));
    auto nextKey = damaged.prepare("SELECT " + key + " FROM " + table + " WHERE " + key + " > ? ORDER BY " + key +
                                   " LIMIT 1");
    if (!nextKey) return core::Error{"reading " + damaged.file().string() + ": " + nextKey.error()};
    // The first key after `after`; none past the last; an error when the page it is on cannot be read.
    const auto seek = [&](std::int64_t after) -> core::Result<std::optional<std::int64_t>> {
        auto& statement = nextKey.value();
        auto stepped = statement.bind(1, after);
        if (stepped) stepped = statement.step();
        std::optional<std::int64_t> found;
        if (stepped && stepped.value() && statement.column(0).is_number_integer())
            found = statement.column(0).get<std::int64_t>();
        // Comes after the column is read, because reset gives up the row, and before the next
        // bind, which SQLite refuses on a running statement.
        statement.reset();
        if (!stepped) return core::Error{stepped.error()};
        return found;
    };
    for (std::int64_t after = 0;;) {
        const auto found = seek(after);
        // In a damaged table a key that is not above the last one could send the loop round for
        // ever, so it ends the walk too.
        if (found && (!found.value() || *found.value() <= after)) break;
        if (found) {
            after = *found.value();
            if (auto copied = recoverRow(damaged, root, after, rows); !copied) return copied;
            continue;
        }
        // A seek from a key on a damaged page fails, and from a key past the page it reads: the
        // first key that reads again is found by doubling steps, then halving.
        ++rows.unreadable;
        if (after >= last) break;
        // A seek from bad fails; good is taken as readable. Say after is 10, last is 1000, and
        // keys 11 to 30 cannot be read. Seeks from 11, 13, 17 and 25 fail and move bad along, then
        // 41 reads and becomes good.
        std::int64_t bad = after, good = last;
        for (std::int64_t step = 1; step < good - bad; step *= 2) {
            if (seek(bad + step)) {
                good = bad + step;
                break;
            }
            bad += step;
        }
        // Halves the gap until the two are neighbours. Between 25 and 41 it tries 33 (reads), 29
        // (fails), 31 (reads) and 30 (reads), so the walk resumes after key 30.
        while (good - bad > 1) {
            const std::int64_t middle = bad + (good - bad) / 2;
            (seek(middle) ? good : bad) = middle;
        }
        // good lies above the old value of after, so the walk moves forward even if a seek from
        // good fails again.
        after = good;
    }
    return true;
}

// Copies one object, its root row and its sub-entity parts, under its old key. A row that cannot
// be read or assigned to an entity is counted and still returns true; an error means a write
// failed.
core::Result<bool> ObjectContext::recoverRow(SqliteDatabase& damaged, const EntityDescription& root,
                                             std::int64_t key, RecoveredRows& rows) {
    // The row as stored, table by table, values as they are.
    const auto read = [&](const EntityDescription& table, bool isRoot) -> std::optional<std::vector<nlohmann::json>> {
        auto statement = damaged.prepare("SELECT " + columnList(table, isRoot) + " FROM " + quotedIdentifier(table.name) +
                                         " WHERE " + quotedIdentifier(kKeyColumn) + " = ?");
        if (!statement || !statement.value().bind(1, key)) return std::nullopt;
        auto stepped = statement.value().step();
        if (!stepped || !stepped.value()) return std::nullopt;
        std::vector<nlohmann::json> values;
        for (int i = 0; i < statement.value().columnCount(); ++i) values.push_back(statement.value().column(i));
        return values;
    };
    const auto stored = read(root, true);
    const auto* entity = stored && (*stored)[1].is_string() ? model_->entity((*stored)[1].get<std::string>()) : nullptr;
    // The entity must also belong to this root, since its chain would otherwise lead into another
    // root's tables.
    if (!entity || &model_->root(entity->name) != &root) {
        ++rows.unreadable;
        return true;
    }
    for (const auto* table : model_->chain(entity->name)) {
        const bool isRoot = table == &root;
        // A sub-entity part that cannot be read leaves its attributes unset, with its row in place.
        auto values = isRoot ? stored : read(*table, false);
        // One more than the attributes, for the key: a table with three gets four nulls, the first
        // of which becomes the key.
        if (!values) values = std::vector<nlohmann::json>(table->attributes.size() + 1, nullptr);
        (*values)[0] = key;
        const std::string sql = "INSERT INTO " + quotedIdentifier(table->name) + " (" + columnList(*table, isRoot) +
                                ") VALUES (" + placeholders(values->size()) + ")";
        if (auto written = writeRow(sql, *values); !written) return written;
    }
    ++rows.copied;
    return true;
}

}  // namespace pellix::support
