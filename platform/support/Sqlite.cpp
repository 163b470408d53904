#include "platform/support/Sqlite.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <limits>

#include "platform/core/Fatal.hpp"
#include "platform/core/Files.hpp"

namespace pellix::support {

namespace {
// SQLite's reason for the last failure; a lock another connection holds is said as such.
std::string failureOf(sqlite3* db) {
    if (!db) return "out of memory";
    if ((sqlite3_errcode(db) & 0xFF) != SQLITE_BUSY) return sqlite3_errmsg(db);
    const char* file = sqlite3_db_filename(db, "main");
    return std::string("another program holds ") + (file && *file ? file : "the store") + " locked";
}

core::Error sqliteError(sqlite3* db, std::string_view what) {
    return core::Error{std::string(what) + ": " + failureOf(db)};
}
}  // namespace

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept : db_(other.db_), statement_(other.statement_) {
    other.statement_ = nullptr;
}

SqliteStatement::~SqliteStatement() {
    if (statement_) sqlite3_finalize(statement_);
}

core::Result<bool> SqliteStatement::bind(int index, const nlohmann::json& value) {
    int rc = SQLITE_OK;
    switch (value.type()) {
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded:
            rc = sqlite3_bind_null(statement_, index);
            break;
        case nlohmann::json::value_t::boolean:
            rc = sqlite3_bind_int64(statement_, index, value.get<bool>() ? 1 : 0);
            break;
        case nlohmann::json::value_t::number_integer:
            rc = sqlite3_bind_int64(statement_, index, value.get<std::int64_t>());
            break;
        case nlohmann::json::value_t::number_unsigned: {
            const auto u = value.get<std::uint64_t>();
            rc = u <= static_cast<std::uint64_t>(INT64_MAX)
                     ? sqlite3_bind_int64(statement_, index, static_cast<std::int64_t>(u))
                     : sqlite3_bind_double(statement_, index, static_cast<double>(u));
            break;
        }
        case nlohmann::json::value_t::number_float:
            rc = sqlite3_bind_double(statement_, index, value.get<double>());
            break;
        case nlohmann::json::value_t::string: {
            const auto& s = value.get_ref<const std::string&>();
            rc = sqlite3_bind_text(statement_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const std::string text = value.dump();
            rc = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
    }
    if (rc != SQLITE_OK) return sqliteError(db_, "binding a value");
    return true;
}

core::Result<bool> SqliteStatement::step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return sqliteError(db_, "running a statement");
}

void SqliteStatement::reset() { sqlite3_reset(statement_); }

int SqliteStatement::columnCount() const { return sqlite3_column_count(statement_); }

nlohmann::json SqliteStatement::column(int index) const {
    switch (sqlite3_column_type(statement_, index)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(statement_, index);
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement_, index);
        case SQLITE_NULL:
            return nullptr;
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
            return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement_, index)));
        }
    }
}

namespace {
// A file name as an SQLite URI ("file:" and the path, every byte outside a plain name escaped).
std::string fileURI(const std::filesystem::path& file, const char* parameters) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + parameters;
}

// Whether an open failed because the file or its folder may not be written.
bool isWriteRefusal(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM;
}

core::Result<bool> runPragma(SqliteDatabase& database, const char* pragma) {
    auto statement = database.prepare(pragma);
    if (!statement) return core::Error{statement.error()};
    if (auto stepped = statement.value().step(); !stepped) return core::Error{stepped.error()};
    return true;
}
}  // namespace

namespace {
// A store is a file of the app's own folders: a FIFO there would hold SQLite's first read for ever,
// and a link would carry every write elsewhere. Why the file at the name is not one, if it is not.
std::optional<std::string> notOwnStore(const std::filesystem::path& file) {
    const auto own = core::openOwnFile(file, O_RDONLY);
    if (!own) return own.error();
    ::close(*own);
    return std::nullopt;
}
}  // namespace

core::Result<std::unique_ptr<SqliteDatabase>> SqliteDatabase::open(const std::filesystem::path& file) {
    if (core::isThere(file))
        if (const auto why = notOwnStore(file)) return core::Error{"opening " + file.string() + " failed: " + *why};
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        auto error = sqliteError(db, "opening " + file.string());
        sqlite3_close(db);
        if (isWriteRefusal(rc) && std::filesystem::exists(file))
            if (auto readOnly = openReadOnly(file)) return readOnly;
        return error;
    }
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(db, file, false));
    // SQLite quietly opens a file it may not write for reading only; such a store is read-only.
    if (sqlite3_db_readonly(db, "main") == 1) return openReadOnly(file);
    // A write-ahead log keeps every commit whole when the process dies, without a sync per commit.
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
        if (auto done = runPragma(*database, pragma); !done) {
            // The log is made beside the file: a folder that may not be written refuses it.
            if (isWriteRefusal(sqlite3_extended_errcode(db)))
                if (auto readOnly = openReadOnly(file)) return readOnly;
            return core::Error{done.error()};
        }
    }
    return database;
}

namespace {
// The file opened for reading only, or null with SQLite's answer in `code` and `message`. With its
// log files there a store reads as it is; after a clean close they are gone and cannot be made in
// a read-only folder, so the file alone is then read as it stands. A file another connection holds
// locked is not: it may be half written meanwhile.
sqlite3* openForReading(const std::filesystem::path& file, int& code, std::string& message) {
    for (const char* parameters : {"mode=ro", "immutable=1"}) {
        sqlite3* db = nullptr;
        const std::string uri = fileURI(file, parameters);
        code = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (code == SQLITE_OK) code = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        if (code == SQLITE_OK) return db;
        code = db ? sqlite3_extended_errcode(db) : code;
        message = db ? failureOf(db) : sqlite3_errstr(code);
        sqlite3_close(db);
        if ((code & 0xFF) == SQLITE_BUSY) break;
    }
    return nullptr;
}

bool isDamage(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}
}  // namespace

core::Result<std::unique_ptr<SqliteDatabase>> SqliteDatabase::openReadOnly(const std::filesystem::path& file) {
    int code = SQLITE_OK;
    std::string message;
    sqlite3* db = openForReading(file, code, message);
    if (!db) return core::Error{"opening " + file.string() + " for reading: " + message};
    return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(db, file, true));
}

std::optional<std::string> SqliteDatabase::damage(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0) return std::nullopt;
    int code = SQLITE_OK;
    std::string message;
    sqlite3* db = openForReading(file, code, message);
    // A file that cannot be opened at all is not known to be damaged.
    if (!db) return isDamage(code) ? std::optional<std::string>(message) : std::nullopt;
    std::optional<std::string> found;
    sqlite3_stmt* check = nullptr;
    code = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (code == SQLITE_OK) code = sqlite3_step(check);
    if (code == SQLITE_ROW) {
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        if (!verdict || std::string_view(verdict) != "ok")
            found = "integrity check: " + std::string(verdict ? verdict : "");
    } else if (isDamage(sqlite3_extended_errcode(db))) {
        found = sqlite3_errmsg(db);
    }
    sqlite3_finalize(check);
    sqlite3_close(db);
    return found;
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close(db_); }

bool SqliteDatabase::isHeldElsewhere() const { return (sqlite3_errcode(db_) & 0xFF) == SQLITE_BUSY; }

void SqliteDatabase::waitUntilWritable(const std::filesystem::path& file) {
    if (notOwnStore(file)) return;
    sqlite3* db = nullptr;
    // Taken as soon as the other connection lets go, and let go again at once.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, std::numeric_limits<int>::max());
        sqlite3_exec(db, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

core::Result<bool> SqliteDatabase::checkpoint() {
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK)
        return sqliteError(db_, "folding the log of " + file_.string() + " into it");
    return true;
}

core::Result<bool> SqliteDatabase::execute(std::string_view sql) {
    char* message = nullptr;
    const std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        core::Error error{"running \"" + text + "\": " + (isHeldElsewhere() || !message ? failureOf(db_) : message)};
        sqlite3_free(message);
        return error;
    }
    return true;
}

core::Result<SqliteStatement> SqliteDatabase::prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK)
        return sqliteError(db_, "preparing \"" + std::string(sql) + "\"");
    return SqliteStatement(db_, statement);
}

std::int64_t SqliteDatabase::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

bool isPlainIdentifier(std::string_view name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

std::string quotedIdentifier(std::string_view name) {
    if (!isPlainIdentifier(name)) core::fatal("not a plain SQL identifier: " + std::string(name));
    std::string quoted;
    quoted.reserve(name.size() + 2);
    return quoted.append(1, '"').append(name).append(1, '"');
}

}  // namespace pellix::support
