// A thin owner of an SQLite connection and its prepared statements, turning SQLite's error codes
// into SqliteFailure exceptions. Used by the file-backed preference store only.
#pragma once
#include <sqlite3.h>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

class SqliteFailure : public std::runtime_error {
public:
    SqliteFailure(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }
    // Another connection holds a lock: the file itself may be fine.
    bool isBusy() const { return (code_ & 0xff) == SQLITE_BUSY || (code_ & 0xff) == SQLITE_LOCKED; }

private:
    int code_;
};

class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;

    void bindText(int index, std::string_view text);
    void bindInt(int index, std::int64_t value);
    void bindDouble(int index, double value);
    void bindNull(int index);
    // True while there is a row to read; throws on failure. Resets itself after the last row.
    bool step();
    // Runs a statement that returns no rows of interest.
    void run();
    void reset();

    int columnType(int column) const { return sqlite3_column_type(stmt_, column); }
    std::int64_t columnInt(int column) const { return sqlite3_column_int64(stmt_, column); }
    double columnDouble(int column) const { return sqlite3_column_double(stmt_, column); }
    std::string columnText(int column) const;

private:
    void check(int rc) const;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteDb {
public:
    SqliteDb() = default;
    // Opens with SQLite's open flags (SQLITE_OPEN_READWRITE, ...); vfs empty for the default.
    SqliteDb(const std::filesystem::path& file, int flags, const std::string& vfs = {});
    ~SqliteDb();
    SqliteDb(SqliteDb&& other) noexcept;
    SqliteDb& operator=(SqliteDb&& other) noexcept;

    explicit operator bool() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }
    bool inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

    void exec(const char* sql);
    std::int64_t queryInt(std::string_view sql);
    std::string queryText(std::string_view sql);
    SqliteStatement prepare(std::string_view sql) { return SqliteStatement(db_, sql); }
    [[noreturn]] void fail(int rc) const;
    void close();

private:
    sqlite3* db_ = nullptr;
};

} // namespace platform
