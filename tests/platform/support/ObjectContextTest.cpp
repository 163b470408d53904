/*
 * Exercises an object store kept in a SQLite file: objects are inserted into a context, changed,
 * saved and read back, often through a second context on the same file, so that only what reached
 * the file counts. Contexts opened by the fixture use one model with two root entities, one of
 * which has two sub-entities. A fetch merges its own context's pending changes with the stored
 * rows, which is why many tests run the same fetch in the writing context and in a fresh one.
 * Other tests lock, alter or delete from the file over separate connections to check refusals and
 * retries.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "platform/core/Console.hpp"
#include "platform/support/CDDebugLog.hpp"
#include "platform/support/ObjectContext.hpp"
#include "platform/support/Sqlite.hpp"
#include "platform/support/StoredDate.hpp"
#include "platform/support/ZVCoreObject.hpp"
#include "tests/support/HeldStore.hpp"
#include "tests/support/TestSupport.hpp"

namespace pellix::support {
namespace {

namespace fs = std::filesystem;

struct Shape : ZVCoreObject {
    static constexpr const char* entity = "Shape";
};
// Derives from Shape in C++ just as the entity does in the model, so a circle found by a read for
// Shape can be returned as a Shape and cast back.
struct Circle : Shape {
    static constexpr const char* entity = "Circle";
};
struct Note : ZVCoreObject {
    static constexpr const char* entity = "Note";
};

// Each description gives the entity's name, its parent ("" for a root), its own attributes and a
// factory. Square has no factory, yet reads for Shape are expected to return squares too. The
// tests also set a guid on shapes although no attribute list here declares one.
std::shared_ptr<const ObjectModel> testModel() {
    return std::make_shared<ObjectModel>(std::vector<EntityDescription>{
        {"Shape",
         "",
         {{"name", AttributeKind::text},
          {"size", AttributeKind::number},
          {"created", AttributeKind::date},
          {"extra", AttributeKind::object}},
         [] { return std::make_shared<Shape>(); }},
        {"Circle", "Shape", {{"radius", AttributeKind::number}}, [] { return std::make_shared<Circle>(); }},
        {"Square", "Shape", {{"side", AttributeKind::number}}, nullptr},
        {"Note", "", {{"text", AttributeKind::text}}, [] { return std::make_shared<Note>(); }},
    });
}

class ObjectContextTest : public ::testing::Test {
protected:
    fs::path storeFile() const { return root_.path() / "store.sqlite"; }
    // Every call builds a new model and a new context on the same file. Two contexts share no
    // pending changes, so whatever one sees of the other's work has come through the file.
    std::shared_ptr<ObjectContext> open() const {
        auto context = ObjectContext::open(testModel(), storeFile());
        EXPECT_TRUE(context.ok()) << context.error();
        return context.value();
    }
    static std::shared_ptr<ZVCoreObject> insert(ObjectContext& context, const std::string& entity,
                                                const nlohmann::json& values) {
        auto made = context.insert(entity, values);
        EXPECT_TRUE(made.ok()) << made.error();
        return made.value();
    }
    // An object whose name is unset or not text is listed as "?", so the result keeps one entry
    // per object and a missing name shows up in the comparison.
    static std::vector<std::string> names(const std::vector<std::shared_ptr<ZVCoreObject>>& objects) {
        std::vector<std::string> out;
        for (const auto& o : objects)
            out.push_back(o->value("name").is_string() ? o->value("name").get<std::string>() : "?");
        return out;
    }
    // A failed fetch returns an empty list, but the expectation has already marked the test as
    // failed, so an error cannot pass for a fetch that found nothing.
    static std::vector<std::string> fetchNames(ObjectContext& context, FetchRequest request) {
        auto found = context.execute(request);
        EXPECT_TRUE(found.ok()) << found.error();
        return found.ok() ? names(found.value()) : std::vector<std::string>{};
    }
    // The false beside "size" asks for descending order and the true after the sort keys includes
    // sub-entities. Sizes 2.5, 9 and 4 therefore come back as 9, 4, 2.5, whichever kind of shape
    // they belong to.
    static FetchRequest bySizeDescending() { return {"Shape", {{"size", false}}, true, std::nullopt}; }

    test::TempRoot root_;
};

TEST_F(ObjectContextTest, ChangesReachTheFileOnlyWhenSaved) {
    auto context = open();
    insert(*context, "Circle", {{"guid", "a"}, {"name", "small"}, {"size", 1}});
    // Opened before the save and kept open: its second fetch must show the new row, so a context
    // reads the file again instead of keeping the state it was opened with.
    auto other = open();
    EXPECT_TRUE(fetchNames(*other, bySizeDescending()).empty());
    EXPECT_EQ(fetchNames(*context, bySizeDescending()), std::vector<std::string>{"small"});

    ASSERT_TRUE(context->save().ok());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(fetchNames(*other, bySizeDescending()), std::vector<std::string>{"small"});
}

TEST_F(ObjectContextTest, AHeldBackInsertionWaitsForItsRelease) {
    auto context = open();
    auto held = insert(*context, "Shape", {{"name", "held"}, {"size", 1}});
    // From here until its release the object is skipped by saves but still found by fetches in its
    // own context.
    context->holdBackInsertion(held);
    insert(*context, "Shape", {{"name", "plain"}, {"size", 2}});
    ASSERT_TRUE(context->save().ok());
    EXPECT_EQ(fetchNames(*context, bySizeDescending()), (std::vector<std::string>{"plain", "held"}));
    EXPECT_EQ(fetchNames(*open(), bySizeDescending()), std::vector<std::string>{"plain"});
    // A held insertion does not count as a change, so a context with nothing else pending reports
    // none. Releasing it makes it pending again.
    EXPECT_FALSE(context->hasChanges());

    context->releaseInsertion(held);
    EXPECT_TRUE(context->hasChanges());
    ASSERT_TRUE(context->save().ok());
    EXPECT_EQ(fetchNames(*open(), bySizeDescending()), (std::vector<std::string>{"plain", "held"}));

    // Deleting a held insertion drops it for good.
    auto dropped = insert(*context, "Shape", {{"name", "dropped"}, {"size", 3}});
    context->holdBackInsertion(dropped);
    context->deleteObject(dropped);
    // Releasing an insertion that was deleted while held must not bring it back. With size 3 it
    // would come first in the list below.
    context->releaseInsertion(dropped);
    ASSERT_TRUE(context->save().ok());
    EXPECT_EQ(fetchNames(*open(), bySizeDescending()), (std::vector<std::string>{"plain", "held"}));
}

TEST_F(ObjectContextTest, FetchSortsAndReachesSubEntitiesOnlyWhenAsked) {
    {
        // This context ends with the block, so the fetches after it have to build their objects
        // from the stored rows.
        auto context = open();
        insert(*context, "Shape", {{"name", "plain"}, {"size", 2.5}});
        insert(*context, "Circle", {{"name", "circle"}, {"size", 9}, {"radius", 3}});
        insert(*context, "Square", {{"name", "square"}, {"size", 4}, {"side", 2}});
        insert(*context, "Note", {{"text", "not a shape"}});
        ASSERT_TRUE(context->save().ok());
    }
    auto context = open();
    EXPECT_EQ(fetchNames(*context, bySizeDescending()), (std::vector<std::string>{"circle", "square", "plain"}));
    // With sub-entities left out, only the object inserted as a Shape itself remains, not the
    // circle or the square.
    EXPECT_EQ(fetchNames(*context, {"Shape", {{"size", true}}, false, std::nullopt}),
              std::vector<std::string>{"plain"});
    EXPECT_EQ(fetchNames(*context, {"Circle", {}, true, std::nullopt}), std::vector<std::string>{"circle"});

    auto shapes = ZVCoreObject::readUsing<Shape>(*context, {{"name", true}});
    ASSERT_TRUE(shapes.ok());
    ASSERT_EQ(shapes.value().size(), 3u);
    EXPECT_NE(std::dynamic_pointer_cast<Circle>(shapes.value()[0]), nullptr);  // "circle" sorts first
    EXPECT_EQ(shapes.value()[0]->value("radius"), 3);
    EXPECT_EQ(shapes.value()[1]->entityName(), "Shape");
    // Reading an attribute that belongs only to a sub-entity gives null on a plain Shape, whereas
    // setting it there is an error.
    EXPECT_TRUE(shapes.value()[1]->value("radius").is_null());
}

TEST_F(ObjectContextTest, FetchSeesUnsavedInsertsChangesAndDeletions) {
    auto context = open();
    auto a = insert(*context, "Shape", {{"name", "a"}, {"size", 1}});
    auto b = insert(*context, "Shape", {{"name", "b"}, {"size", 2}});
    auto c = insert(*context, "Shape", {{"name", "c"}, {"size", 3}});
    ASSERT_TRUE(context->save().ok());

    // Stored sizes are a=1, b=2 and c=3. The pending changes add new=2.5, raise a to 10 and remove
    // b, so the merged order is 10, 3, 2.5. Sorting by the stored values would put a last.
    insert(*context, "Circle", {{"name", "new"}, {"size", 2.5}});
    ASSERT_TRUE(a->setValue("size", 10).ok());
    context->deleteObject(b);
    EXPECT_EQ(fetchNames(*context, bySizeDescending()), (std::vector<std::string>{"a", "c", "new"}));

    ASSERT_TRUE(context->save().ok());
    EXPECT_EQ(fetchNames(*open(), bySizeDescending()), (std::vector<std::string>{"a", "c", "new"}));
    // The object outlives its row: after the save it stays marked as deleted and refuses new
    // values.
    EXPECT_TRUE(b->isDeleted());
    EXPECT_FALSE(b->setValue("size", 5).ok());
}

TEST_F(ObjectContextTest, TiesKeepInsertionOrderInTheDirectionOfTheSort) {
    auto context = open();
    for (const char* name : {"first", "second"}) insert(*context, "Shape", {{"name", name}, {"size", 7}});
    ASSERT_TRUE(context->save().ok());
    // Left unsaved on purpose. A pending insertion ranks after all stored rows of equal size, so
    // it comes last when ascending and first when descending, the same place it would have once
    // saved.
    insert(*context, "Shape", {{"name", "third"}, {"size", 7}});
    EXPECT_EQ(fetchNames(*context, bySizeDescending()), (std::vector<std::string>{"third", "second", "first"}));
    EXPECT_EQ(fetchNames(*context, {"Shape", {{"size", true}}, true, std::nullopt}),
              (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(ObjectContextTest, OneRowIsOneObjectAndGuidsFindIt) {
    auto context = open();
    insert(*context, "Circle", {{"guid", "G-1"}, {"name", "x"}});
    ASSERT_TRUE(context->save().ok());
    auto first = context->execute(bySizeDescending());
    auto second = context->execute(bySizeDescending());
    ASSERT_TRUE(first.ok() && second.ok());
    // Compares pointers, not values. While the first result is held, a second fetch must return
    // the same object, or a change made through one copy would be missed by the other.
    EXPECT_EQ(first.value()[0], second.value()[0]);

    auto found = ZVCoreObject::readByGuid<Shape>("G-1", *context);
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value(), first.value()[0]);
    // An unknown guid is not an error: the read succeeds with a null object, so callers have to
    // check both.
    auto missing = ZVCoreObject::readByGuid<Shape>("G-2", *context);
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing.value(), nullptr);
}

// Each root entity's table counts its own keys: the first Shape and the first Note share key 1.
TEST_F(ObjectContextTest, RowsOfTwoRootEntitiesWithOneKeyStayApart) {
    auto context = open();
    auto circle = insert(*context, "Circle", {{"name", "x"}});
    auto note = insert(*context, "Note", {{"text", "n"}});
    ASSERT_TRUE(context->save().ok());
    // The first pass meets the objects that were just saved. The second replaces the context, so
    // both are built from rows, where a lookup by key alone would confuse the shape with the note.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "as saved" : "read again");
        if (run == 1) context = open();
        auto shapes = context->execute(bySizeDescending());  // held while the notes are read
        ASSERT_TRUE(shapes.ok()) << shapes.error();
        EXPECT_EQ(names(shapes.value()), std::vector<std::string>{"x"});
        auto notes = context->execute({"Note", {}, true, std::nullopt});
        ASSERT_TRUE(notes.ok()) << notes.error();
        ASSERT_EQ(notes.value().size(), 1u);
        EXPECT_EQ(notes.value()[0]->entityName(), "Note");
        EXPECT_EQ(notes.value()[0]->value("text"), "n");
    }
}

TEST_F(ObjectContextTest, ARowDeletedThroughAnotherConnectionIsSeenAsSuch) {
    auto context = open();
    auto kept = insert(*context, "Circle", {{"guid", "G-1"}, {"name", "kept"}});
    auto deleted = insert(*context, "Square", {{"guid", "G-2"}, {"name", "deleted"}});
    auto unsaved = insert(*context, "Note", {{"text", "new"}});
    ASSERT_TRUE(context->save().ok());
    // The variable now refers to a note that has no row yet. A missing row must not be taken for a
    // deletion when the object was never saved.
    unsaved = insert(*context, "Note", {{"text", "not saved yet"}});
    auto other = open();
    auto there = ZVCoreObject::readByGuid<Shape>("G-2", *other);
    ASSERT_TRUE(there.ok() && there.value());
    other->deleteObject(there.value());
    ASSERT_TRUE(other->save().ok());
    for (const auto& [object, gone] : {std::pair{kept, false}, {deleted, true}, {unsaved, false}}) {
        const auto found = context->isDeletedElsewhere(*object);
        ASSERT_TRUE(found.ok()) << found.error();
        EXPECT_EQ(found.value(), gone) << object->value("name");
    }
    // A deletion pending in this very context is not one made elsewhere; the row is still in the
    // file.
    context->deleteObject(kept);
    EXPECT_FALSE(context->isDeletedElsewhere(*kept).value());
}

// Another program holding the store for writing (`sqlite3 FILE 'BEGIN EXCLUSIVE; ...'`) is never
// waited for: the store reads as before, a save fails at once saying why and keeps its changes, and
// the store cannot be taken for writing. A wait off the thread that uses the context returns once
// the other program lets go; the store taken then keeps every other connection out until the save.
TEST_F(ObjectContextTest, AStoreAnotherProgramHoldsForWritingIsNeverWaitedFor) {
    auto context = open();
    auto kept = insert(*context, "Shape", {{"name", "kept"}, {"size", 1}});
    ASSERT_TRUE(context->save().ok());
    // Opens a new context on each call, so it gives the size in the file and not the value pending
    // in the test's context. at(0) is enough because the store holds a single shape.
    const auto storedSize = [&] { return open()->execute(bySizeDescending()).value().at(0)->value("size"); };
    // Whether another program could write the store now, without waiting.
    const auto othersMayWrite = [&] {
        sqlite3* other = nullptr;
        // BEGIN IMMEDIATE asks for the write lock at once instead of at the first write, and
        // ROLLBACK gives it back with nothing changed. A plain connection has no busy timeout by
        // default, so a held lock fails the call immediately.
        const bool may = sqlite3_open(storeFile().c_str(), &other) == SQLITE_OK &&
                         sqlite3_exec(other, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(other);
        return may;
    };
    {
        // No connection to a store waits for a lock: SQLite would retry for its busy timeout.
        auto connection = SqliteDatabase::open(storeFile());
        ASSERT_TRUE(connection.ok()) << connection.error();
        auto timeout = connection.value()->prepare("PRAGMA busy_timeout");
        ASSERT_TRUE(timeout.ok() && timeout.value().step().ok());
        EXPECT_EQ(timeout.value().column(0), 0);
    }

    test::HeldStore held(storeFile());
    ASSERT_TRUE(held.held());
    // Runs on its own thread because the call blocks for as long as the store is held. The path is
    // copied into the task, so it does not use the fixture from there.
    auto waited = std::async(std::launch::async, [file = storeFile()] { ObjectContext::waitUntilWritable(file); });
    // Let go before the wait is joined, also when a check below ends the test early.
    const struct LetGoFirst {
        test::HeldStore& held;
        // A future from std::async waits for its task when destroyed. Locals are destroyed in
        // reverse order, so this release comes before that wait; without it, an early return would
        // wait for a task that is itself waiting for the store. On the normal path it runs after
        // the explicit release below.
        ~LetGoFirst() { held.release(); }
    } letGoFirst{held};
    EXPECT_EQ(fetchNames(*open(), bySizeDescending()), std::vector<std::string>{"kept"}) << "it reads as before";
    ASSERT_TRUE(kept->setValue("size", 5).ok());
    const auto refused = context->save();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "cannot save " + storeFile().string() + ": another program holds it locked");
    EXPECT_EQ(refused.error(), context->heldElsewhere());
    EXPECT_TRUE(context->hasChanges());
    // Being locked out is an answer, not a failure: the result is ok and holds false. An error is
    // kept for other trouble.
    const auto taken = context->takeForWriting();
    ASSERT_TRUE(taken.ok()) << taken.error();
    EXPECT_FALSE(taken.value());
    // A wait of zero seconds only polls, and timeout means the task is still running.
    EXPECT_EQ(waited.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the wait ended while held";

    held.release();
    // Joins the waiting thread, which can finish only now that the store is released.
    waited.get();
    ASSERT_TRUE(context->takeForWriting().value());
    EXPECT_FALSE(othersMayWrite()) << "the store taken keeps other programs out";
    ASSERT_TRUE(context->save().ok());
    EXPECT_TRUE(othersMayWrite()) << "the save let it go";
    EXPECT_EQ(storedSize(), 5);

    // Taken and let go unused, with nothing written.
    ASSERT_TRUE(kept->setValue("size", 7).ok());
    // At this point the file holds 5 and 7 is pending. Letting go frees the lock without saving,
    // so the file stays at 5 and the 7 stays pending.
    ASSERT_TRUE(context->takeForWriting().value());
    context->letGoOfWriting();
    EXPECT_TRUE(othersMayWrite());
    EXPECT_EQ(storedSize(), 5);
    EXPECT_TRUE(context->hasChanges());
}

TEST_F(ObjectContextTest, EveryKindRoundTrips) {
    const auto created = std::chrono::system_clock::now();
    // Mixes a list, a number, text, null and a flag, so the comparison after reading covers
    // nesting and several JSON types at once.
    const nlohmann::json extra = {{"list", {1, "two", nullptr}}, {"flag", true}};
    {
        auto context = open();
        insert(
            *context, "Shape",
            {{"guid", "k"}, {"name", "ünïcode ✓"}, {"size", 0.1}, {"created", storedDate(created)}, {"extra", extra}});
        // An attribute of kind object also takes bare text, which has to come back as the same
        // text, and a number attribute takes a boolean.
        insert(*context, "Shape", {{"guid", "s"}, {"extra", "just text"}, {"size", true}});
        ASSERT_TRUE(context->save().ok());
    }
    auto context = open();
    auto k = ZVCoreObject::readByGuid<Shape>("k", *context).value();
    EXPECT_EQ(k->value("name"), "ünïcode ✓");
    EXPECT_DOUBLE_EQ(k->value("size").get<double>(), 0.1);
    const auto readBack = dateFromStored(k->value("created"));
    ASSERT_TRUE(readBack.has_value());
    // The date goes through its stored form and back, so it is compared within a microsecond
    // instead of exactly.
    EXPECT_LT(std::chrono::abs(*readBack - created), std::chrono::microseconds(1));
    EXPECT_EQ(k->value("extra"), extra);
    auto s = ZVCoreObject::readByGuid<Shape>("s", *context).value();
    EXPECT_EQ(s->value("extra"), "just text");
    EXPECT_EQ(s->value("size"), 1);  // a boolean number reads back as its integer
}

// A store written by something else may hold an archived object nested too deep to walk: it reads
// as unset, the rest of its row as stored.
TEST_F(ObjectContextTest, AnArchivedObjectNestedTooDeepReadsAsUnset) {
    {
        auto context = open();
        insert(*context, "Shape", {{"guid", "d"}, {"name", "deep"}, {"extra", {1}}});
        ASSERT_TRUE(context->save().ok());
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile().c_str(), &other), SQLITE_OK);
    // Builds 100,000 nested arrays, far past the limit of 32. The brackets balance, so the depth
    // is what makes the value unreadable and not its syntax. The update has no condition, as the
    // table has just one row.
    const std::string deep = "UPDATE Shape SET extra = '" + std::string(100'000, '[') + std::string(100'000, ']') + "'";
    ASSERT_EQ(sqlite3_exec(other, deep.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    core::ConsoleCapture console;
    // The context is a temporary that the test lets go of when this statement ends, so the values
    // below are read from the object alone.
    auto shape = ZVCoreObject::readByGuid<Shape>("d", *open()).value();
    EXPECT_TRUE(shape->value("extra").is_null());
    EXPECT_EQ(shape->value("name"), "deep");
    EXPECT_TRUE(console.contains("unreadable Shape.extra in row"));
    EXPECT_TRUE(console.contains("nests more than 32 levels deep"));
}

TEST_F(ObjectContextTest, BadRequestsAreErrors) {
    auto context = open();
    // The model decides what may be inserted: the entity must exist, the attribute must belong to
    // it, and the value must fit the attribute's kind. A date in words is refused just as a number
    // is for a name.
    EXPECT_FALSE(context->insert("Triangle", nlohmann::json::object()).ok());
    EXPECT_FALSE(context->insert("Shape", {{"colour", "red"}}).ok());
    EXPECT_FALSE(context->insert("Shape", {{"name", 12}}).ok());
    EXPECT_FALSE(context->insert("Shape", {{"created", "yesterday"}}).ok());
    // An archived object deeper than any JSON read back could not be read back.
    const auto deep = nlohmann::json::parse(std::string(40, '[') + std::string(40, ']'));
    // Forty levels exceed the 32 that a read accepts, so the value is refused on the way in
    // instead of being lost on the way out.
    EXPECT_FALSE(context->insert("Shape", {{"extra", deep}}).ok());
    EXPECT_FALSE(context->execute({"Shape", {{"radius", true}}, true, std::nullopt}).ok());  // a sub-entity's attribute
    // A sort key has to be the name of an attribute the entity has; other text is refused as an
    // error.
    EXPECT_FALSE(context->execute({"Shape", {{"size; DROP TABLE Shape", true}}, true, std::nullopt}).ok());
    auto shape = insert(*context, "Shape", {{"name", "n"}});
    // Changing an object follows the same rules as inserting one: the kind must match, and radius
    // belongs to Circle only.
    EXPECT_FALSE(shape->setValue("size", "big").ok());
    EXPECT_FALSE(shape->setValue("radius", 1).ok());
}

TEST_F(ObjectContextTest, AFailedSaveWritesNothingAndKeepsTheChangesForTheNextTry) {
    auto context = open();
    auto kept = insert(*context, "Shape", {{"name", "kept"}, {"size", 1}});
    ASSERT_TRUE(context->save().ok());

    // Another connection makes the file refuse new circles, as a full disk would refuse pages.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile().c_str(), &other), SQLITE_OK);
    // The trigger aborts inserts into Circle only. The change to the plain shape could still be
    // written, which is what makes a half-finished save detectable.
    ASSERT_EQ(
        sqlite3_exec(other, "CREATE TRIGGER refuse BEFORE INSERT ON Circle BEGIN SELECT RAISE(ABORT, 'no room'); END",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);

    insert(*context, "Circle", {{"name", "circle"}, {"size", 2}});
    // Pending together with the new circle, so one save has to write both or neither. The size of
    // 1 read from the file afterwards shows that this change did not slip through alone.
    ASSERT_TRUE(kept->setValue("size", 5).ok());
    const auto failed = context->save();
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().find("no room"), std::string::npos);
    EXPECT_TRUE(context->hasChanges());
    EXPECT_EQ(fetchNames(*open(), bySizeDescending()), std::vector<std::string>{"kept"});
    EXPECT_EQ(open()->execute(bySizeDescending()).value()[0]->value("size"), 1);

    ASSERT_EQ(sqlite3_exec(other, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Nothing is inserted or set again before this second try. That both changes arrive, sizes 5
    // and 2, shows that the failed save had kept them.
    ASSERT_TRUE(context->save().ok());
    EXPECT_EQ(fetchNames(*open(), bySizeDescending()), (std::vector<std::string>{"kept", "circle"}));
}

TEST_F(ObjectContextTest, RollbackForgetsPendingChanges) {
    auto context = open();
    auto changed = insert(*context, "Shape", {{"name", "changed"}, {"size", 1}});
    auto deleted = insert(*context, "Shape", {{"name", "deleted"}, {"size", 2}});
    ASSERT_TRUE(context->save().ok());

    // Sets up one pending change of each kind: an insertion, a new value and a deletion, all of
    // which the rollback has to undo.
    insert(*context, "Shape", {{"name", "inserted"}, {"size", 3}});
    ASSERT_TRUE(changed->setValue("size", 9).ok());
    context->deleteObject(deleted);
    context->rollback();

    EXPECT_FALSE(context->hasChanges());
    // The objects handed out earlier are restored in place, so the test can go on using them
    // without fetching again.
    EXPECT_EQ(changed->value("size"), 1);
    EXPECT_FALSE(deleted->isDeleted());
    EXPECT_EQ(fetchNames(*context, bySizeDescending()), (std::vector<std::string>{"deleted", "changed"}));
}

// Some objects' changes taken back: theirs go as a whole rollback takes them, the others' stay
// pending for the next save, a held-back insertion's too.
TEST_F(ObjectContextTest, RollbackOfSomeObjectsLeavesTheOthersChangesPending) {
    auto context = open();
    auto changed = insert(*context, "Shape", {{"name", "changed"}, {"size", 1}});
    auto deleted = insert(*context, "Shape", {{"name", "deleted"}, {"size", 2}});
    auto other = insert(*context, "Shape", {{"name", "other"}, {"size", 3}});
    ASSERT_TRUE(context->save().ok());

    auto inserted = insert(*context, "Shape", {{"name", "inserted"}, {"size", 4}});
    auto held = insert(*context, "Shape", {{"name", "held"}, {"size", 5}});
    context->holdBackInsertion(held);
    insert(*context, "Shape", {{"name", "kept"}, {"size", 6}});
    ASSERT_TRUE(changed->setValue("size", 9).ok());
    ASSERT_TRUE(other->setValue("size", 8).ok());
    context->deleteObject(deleted);
    // Only the three listed objects are undone. The changes to other, kept and held stay pending,
    // so the file ends up with sizes 8, 6, 5, 2 and 1. Had inserted survived, its 4 would come
    // between held and deleted.
    context->rollback({inserted, changed, deleted});

    EXPECT_EQ(changed->value("size"), 1);
    EXPECT_FALSE(deleted->isDeleted());
    context->releaseInsertion(held);
    ASSERT_TRUE(context->save().ok());
    EXPECT_EQ(fetchNames(*open(), bySizeDescending()),
              (std::vector<std::string>{"other", "kept", "held", "deleted", "changed"}));
}

TEST_F(ObjectContextTest, DebugLogTellsWhatTheStoreDoesOnlyWhileOn) {
    auto context = open();
    core::ConsoleCapture console;
    insert(*context, "Note", {{"text", "quiet"}});
    EXPECT_FALSE(console.contains("CDDebugLog: "));
    CDDebugLog::setDebugModeOn(true);
    ASSERT_TRUE(context->save().ok());
    // The switch is static and not tied to a context, so it is turned off again before the test
    // ends.
    CDDebugLog::setDebugModeOn(false);
    // The note was inserted while logging was off, but the save that writes it ran with logging on
    // and counts it.
    EXPECT_TRUE(console.contains("CDDebugLog: save: 1 inserted"));
}

}  // namespace
}  // namespace pellix::support
