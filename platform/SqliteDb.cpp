/*
 * Wraps a SQLite connection and its prepared statements, and turns every failing call into a
 * SqliteError carrying SQLite's message. SqliteDb owns the connection, opened in serialized mode.
 * Each statement from prepare() keeps the raw handle for its error text, and is used by binding
 * parameters, calling step() until it returns false, then reset() for reuse.
 */
#include "platform/SqliteDb.h"

#include <sqlite3.h>

namespace platform {
namespace {
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw SqliteError(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}
} // namespace

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
        fail(db, "prepare");
}

SqliteStatement::~SqliteStatement() {
    if (stmt_)
        sqlite3_finalize(stmt_);
}

// The source's handle is nulled so that only one destructor finalizes it.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    other.stmt_ = nullptr;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double value) {
    if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::string& value) {
    // With SQLITE_TRANSIENT, SQLite copies the text, so value may be destroyed right after the
    // call.
    if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

bool SqliteStatement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // fail() throws, so control never runs past this line.
    fail(db_, "step");
}

void SqliteStatement::reset() {
    sqlite3_reset(stmt_);
    // Clearing the bindings as well means a reused statement starts with every parameter NULL, not
    // the last run's values.
    sqlite3_clear_bindings(stmt_);
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(stmt_); }

std::string SqliteStatement::columnName(int column) const {
    const char* n = sqlite3_column_name(stmt_, column);
    return n ? n : "";
}

bool SqliteStatement::columnIsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t SqliteStatement::columnInt(int column) const { return sqlite3_column_int64(stmt_, column); }

double SqliteStatement::columnDouble(int column) const { return sqlite3_column_double(stmt_, column); }

std::string SqliteStatement::columnText(int column) const {
    const unsigned char* t = sqlite3_column_text(stmt_, column);
    int n = sqlite3_column_bytes(stmt_, column);
    // A NULL column gives an empty string. The byte count is read after the text, so it measures
    // the text that was just returned.
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n)) : std::string();
}

SqliteDb::~SqliteDb() { close(); }

void SqliteDb::open(const std::filesystem::path& file, bool readOnly) {
    // Opening again first drops any earlier connection.
    close();
    int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        std::string msg = "open " + file.string() + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        // sqlite3_open_v2 may hand back a handle even on failure, and it has to be closed; closing
        // a null handle does nothing.
        sqlite3_close(db);
        throw SqliteError(msg);
    }
    db_ = db;
}

void SqliteDb::close() {
    if (db_) {
        // close_v2 puts off the real close while statements remain unfinalized, so a live
        // SqliteStatement can still be finalized.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

SqliteStatement SqliteDb::prepare(const char* sql) {
    if (!db_)
        throw SqliteError("prepare: database not open");
    return SqliteStatement(db_, sql);
}

void SqliteDb::execScript(const char* sql) {
    if (!db_)
        throw SqliteError("exec: database not open");
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        // The message is allocated by SQLite and must be released with sqlite3_free, after it has
        // been copied.
        sqlite3_free(err);
        throw SqliteError("exec: " + msg);
    }
}

} // namespace platform
