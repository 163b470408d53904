#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/core/Result.hpp"

namespace pellix::support {

// One prepared statement. Values go in only through bound parameters, never into the SQL text.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    ~SqliteStatement();

    // 1-based, as SQLite counts. Objects and arrays are bound as their JSON text.
    core::Result<bool> bind(int index, const nlohmann::json& value);
    // true while a row is ready, false once the statement is done.
    core::Result<bool> step();
    // Makes the statement ready to run again, with other values bound.
    void reset();
    int columnCount() const;
    // INTEGER, REAL, TEXT and NULL as JSON numbers, strings and null; a BLOB as text.
    nlohmann::json column(int index) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_;
};

// A connection never waits for a lock another connection (another program) holds on the file: a
// statement that needs it fails at once, and `isHeldElsewhere` tells that this was why.
class SqliteDatabase {
public:
    // Opens the file for reading and writing, made when missing. An existing file that cannot be
    // written (a read-only folder or file) is opened read-only instead: `isReadOnly` tells.
    static core::Result<std::unique_ptr<SqliteDatabase>> open(const std::filesystem::path& file);
    // Opens an existing file for reading only, as it stands; it is never written, though reading
    // a store kept with a write-ahead log makes its log files beside it where the folder allows.
    static core::Result<std::unique_ptr<SqliteDatabase>> openReadOnly(const std::filesystem::path& file);
    // Why an existing file is no usable database (not a database, or pages that fail the
    // integrity check); nothing when it is sound, missing, or cannot be read at all.
    static std::optional<std::string> damage(const std::filesystem::path& file);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // For fixed statements of our own (schema, transactions); nothing from outside goes in.
    core::Result<bool> execute(std::string_view sql);
    core::Result<SqliteStatement> prepare(std::string_view sql);
    std::int64_t lastInsertRowId() const;
    // Folds the write-ahead log back into the file and empties it, so the file alone holds every
    // commit and a log damaged or cut later has nothing left to lose.
    core::Result<bool> checkpoint();
    const std::filesystem::path& file() const { return file_; }
    bool isReadOnly() const { return readOnly_; }
    // Whether the last statement failed because another connection holds a lock on the file.
    bool isHeldElsewhere() const;
    // Returns once no other connection holds the file for writing, through a connection of its
    // own that waits as long as it takes: never on a thread that must keep answering.
    static void waitUntilWritable(const std::filesystem::path& file);

private:
    SqliteDatabase(sqlite3* db, std::filesystem::path file, bool readOnly)
        : db_(db), file_(std::move(file)), readOnly_(readOnly) {}
    sqlite3* db_;
    std::filesystem::path file_;
    bool readOnly_;
};

// An identifier of our own model, quoted for SQL; a name that is not a plain identifier is a
// programming error.
std::string quotedIdentifier(std::string_view name);
bool isPlainIdentifier(std::string_view name);

}  // namespace pellix::support
