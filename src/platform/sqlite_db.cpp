// SQLite connection and statement owners.
#include "platform/sqlite_db.h"

#include <utility>

namespace platform {

namespace {

// With a connection, the message and extended code are those of its latest failed call, so this
// must run before another call replaces them. Without one, rc supplies both.
[[noreturn]] void throwFailure(sqlite3* db, int rc) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    int code = db ? sqlite3_extended_errcode(db) : rc;
    throw SqliteFailure(code, message);
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    int rc =
        sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK) throwFailure(db, rc);
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

// The source is left with a null statement, which sqlite3_finalize ignores, so the statement is
// finalized once.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

// The swap hands the old statement to other, whose destructor finalizes it; assigning to itself
// changes nothing.
SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    std::swap(db_, other.db_);
    std::swap(stmt_, other.stmt_);
    return *this;
}

void SqliteStatement::check(int rc) const {
    if (rc != SQLITE_OK) throwFailure(db_, rc);
}

void SqliteStatement::bindText(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's view need not outlive this
    // call.
    check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
}
void SqliteStatement::bindInt(int index, std::int64_t value) { check(sqlite3_bind_int64(stmt_, index, value)); }
void SqliteStatement::bindDouble(int index, double value) { check(sqlite3_bind_double(stmt_, index, value)); }
void SqliteStatement::bindNull(int index) { check(sqlite3_bind_null(stmt_, index)); }

bool SqliteStatement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // Reset after the last row and after a failure alike, so the statement can run again with its
    // bindings kept; rc still holds the result of the step. While rows keep coming there is no
    // reset, as it would discard the current row.
    sqlite3_reset(stmt_);
    if (rc != SQLITE_DONE) throwFailure(db_, rc);
    return false;
}

void SqliteStatement::run() {
    while (step()) {}
}

void SqliteStatement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::string SqliteStatement::columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The byte count is asked for after the text, so it measures the UTF-8 form and keeps embedded
    // zeros. A NULL column becomes an empty string.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

SqliteDb::SqliteDb(const std::filesystem::path& file, int flags, const std::string& vfs) {
    int rc = sqlite3_open_v2(file.c_str(), &db_, flags | SQLITE_OPEN_EXRESCODE, vfs.empty() ? nullptr : vfs.c_str());
    if (rc != SQLITE_OK) {
        // A failed open can still leave a connection to close. Its message is copied first, and
        // close() is called here because a throwing constructor gets no destructor call.
        std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        close();
        throw SqliteFailure(rc, message);
    }
    // A short wait rides out another program (an sqlite3 shell, a backup tool) reading the file.
    sqlite3_busy_timeout(db_, 1000);
}

SqliteDb::~SqliteDb() { close(); }

SqliteDb::SqliteDb(SqliteDb&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

SqliteDb& SqliteDb::operator=(SqliteDb&& other) noexcept {
    std::swap(db_, other.db_);
    return *this;
}

void SqliteDb::close() {
    // A null connection is ignored. If statements are still unfinalized, close_v2 puts off the
    // release until the last one is gone.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqliteDb::fail(int rc) const { throwFailure(db_, rc); }

void SqliteDb::exec(const char* sql) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throwFailure(db_, rc);
}

std::int64_t SqliteDb::queryInt(std::string_view sql) {
    SqliteStatement statement = prepare(sql);
    // Only the first row is read, and no row gives 0. The result is taken before the statement's
    // destructor finalizes it.
    return statement.step() ? statement.columnInt(0) : 0;
}

std::string SqliteDb::queryText(std::string_view sql) {
    SqliteStatement statement = prepare(sql);
    return statement.step() ? statement.columnText(0) : std::string();
}

} // namespace platform
