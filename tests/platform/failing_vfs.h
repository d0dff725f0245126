// An SQLite VFS for tests that passes everything to the default one but can be told to fail writes
// or syncs with a chosen error code: a full disk or an I/O error on demand.
#pragma once
#include <sqlite3.h>
#include <string>

namespace testing_support {

class FailingVfs {
public:
    FailingVfs();
    ~FailingVfs();
    FailingVfs(const FailingVfs&) = delete;
    FailingVfs& operator=(const FailingVfs&) = delete;

    const std::string& name() const { return name_; }
    // 0 turns the fault off.
    void failWrites(int sqliteCode) { writeError_ = sqliteCode; }
    void failSyncs(int sqliteCode) { syncError_ = sqliteCode; }

    int writeError() const { return writeError_; }
    int syncError() const { return syncError_; }
    sqlite3_vfs* real() const { return real_; }

private:
    sqlite3_vfs vfs_{};
    sqlite3_vfs* real_ = nullptr;
    std::string name_;
    int writeError_ = 0;
    int syncError_ = 0;
};

} // namespace testing_support
