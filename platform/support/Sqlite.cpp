#include "platform/support/Sqlite.hpp"

#include <cctype>

#include "platform/core/Fatal.hpp"

namespace pellix::support {

namespace {
core::Error sqliteError(sqlite3* db, std::string_view what) {
    return core::Error{std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory")};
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

core::Result<std::unique_ptr<SqliteDatabase>> SqliteDatabase::open(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        auto error = sqliteError(db, "opening " + file.string());
        sqlite3_close(db);
        return error;
    }
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(db, file));
    sqlite3_busy_timeout(db, 2000);
    // A write-ahead log keeps every commit whole when the process dies, without a sync per commit.
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
        auto statement = database->prepare(pragma);
        if (!statement) return core::Error{statement.error()};
        if (auto stepped = statement.value().step(); !stepped) return core::Error{stepped.error()};
    }
    return database;
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close(db_); }

core::Result<bool> SqliteDatabase::execute(std::string_view sql) {
    char* message = nullptr;
    const std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        core::Error error{"running \"" + text + "\": " + (message ? message : sqlite3_errmsg(db_))};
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
