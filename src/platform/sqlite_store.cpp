// The file-backed preference store: opening and checking, keeping damaged files aside, restoring the
// backup, per-frame commits and reporting failed saves without stopping the game.
#include "platform/sqlite_store.h"

#include "engine/plain_file.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iostream>
#include <limits>
#include <system_error>
#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fmt/format.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kApplicationId = 0x43445256; // "CDRV"
constexpr std::int64_t kLayoutVersion = 1;

fs::path withSuffix(const fs::path& file, const std::string& suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

// SQLite says only "disk I/O error" when it cannot make its companion files on a full disk.
std::string fullDiskHint(const fs::path& file) {
    struct statvfs st {};
    if (::statvfs(file.parent_path().c_str(), &st) == 0 && st.f_bavail == 0)
        return " (the disk holding it is full; free some space)";
    return "";
}

// The save and the files SQLite and the game keep beside it. Each must be a plain file when it is
// there; a link would put it wherever the link points. Only the file itself counts: the folders on
// the way may be links (many players' home or data folders are).
void refuseUnusableFile(const fs::path& file, const std::string& what) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return; // not there yet: the game makes it
    if (S_ISLNK(st.st_mode))
        throw StoreError(
            what + " " + file.string() +
            " is a symbolic link; the game keeps its save only in a plain file (put the file itself there)");
    if (S_ISDIR(st.st_mode))
        throw StoreError(what + " " + file.string() +
                         " is a folder, not a file; move it away or choose another data folder");
    if (!S_ISREG(st.st_mode))
        throw StoreError(what + " " + file.string() + " " + engine::notPlainFileProblem(st.st_mode) +
                         "; the game keeps its save only in a plain file; it was left untouched");
}

const fs::path& refuseUnusablePath(const fs::path& file) {
    refuseUnusableFile(file, "the saved game");
    for (const char* companion : {"-wal", "-shm", "-journal"})
        refuseUnusableFile(withSuffix(file, companion), "the saved game's companion file");
    refuseUnusableFile(withSuffix(file, ".bak"), "the saved game's backup");
    // SQLite would quietly open a write-protected file read-only and fail on every save.
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && ::access(file.c_str(), W_OK) != 0) {
        if (errno == EROFS)
            throw StoreError("the saved game " + file.string() +
                             " is on a read-only file system; choose a data folder on a disk the game may write to");
        throw StoreError("the saved game " + file.string() + " is read-only; make it writable (chmod u+w)");
    }
    return file;
}

// Only these mean the file itself is bad; any other failure (full disk, I/O error, no permission)
// says nothing about its content, so the file must be left alone.
bool meansDamage(const SqliteFailure& failure) {
    int primary = failure.code() & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// <file>.corrupt-<time>, with -2, -3 ... when that name is taken.
fs::path asideName(const fs::path& file) {
    fs::path base = withSuffix(file, ".corrupt-" + utcStamp());
    fs::path name = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(name, ec)); ++n) name = withSuffix(base, "-" + std::to_string(n));
    return name;
}

void removeIfThere(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
}

// Renames a damaged database aside together with its write-ahead log, so that the log can never be
// replayed onto the file that takes its place. Returns the new name.
fs::path moveAside(const fs::path& file) {
    fs::path aside = asideName(file);
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec)
        throw StoreError("the saved game " + file.string() + " is damaged and could not be kept aside as " +
                         aside.string() + ": " + ec.message() + "; it was left untouched");
    fs::path wal = withSuffix(file, "-wal");
    if (fs::exists(wal, ec)) fs::rename(wal, withSuffix(aside, "-wal"), ec);
    removeIfThere(withSuffix(file, "-shm"));
    return aside;
}

void createLayout(SqliteDb& db) {
    db.exec("BEGIN");
    db.exec(("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str());
    db.exec(("PRAGMA user_version=" + std::to_string(kLayoutVersion)).c_str());
    // No declared type on value: SQLite keeps integers as integers and floats as reals.
    db.exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value)");
    db.exec("COMMIT");
}

void copyDatabase(SqliteDb& from, SqliteDb& to) {
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup) to.fail(sqlite3_errcode(to.handle()));
    sqlite3_backup_step(backup, -1);
    int rc = sqlite3_backup_finish(backup);
    if (rc != SQLITE_OK) to.fail(rc);
}

bool fitsInt32(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

// A real stored under a key the game reads as an integer: that integer when it is whole.
std::string loadRealAsInteger(std::string key, double value, PrefValues& values) {
    if (!(value == std::floor(value)) || !(std::fabs(value) <= double(std::numeric_limits<std::int32_t>::max())))
        return fmt::format("the value of \"{}\" is {}, not a whole number that fits in 32 bits", key, value);
    values.load(std::move(key), static_cast<std::int32_t>(value));
    return {};
}

// A stored value as it comes out of the file; empty text when it is sound.
std::string loadValue(SqliteStatement& row, PrefValues& values, const IntegerKeys& integerKeys) {
    std::string key = row.columnText(0);
    switch (row.columnType(1)) {
    case SQLITE_INTEGER: {
        std::int64_t value = row.columnInt(1);
        if (!fitsInt32(value)) return "the value of \"" + key + "\" does not fit in 32 bits";
        values.load(std::move(key), static_cast<std::int32_t>(value));
        return {};
    }
    case SQLITE_FLOAT: {
        double value = row.columnDouble(1);
        if (integerKeys && integerKeys(key)) return loadRealAsInteger(std::move(key), value, values);
        if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
            return "the value of \"" + key + "\" is out of range for a float";
        values.load(std::move(key), static_cast<float>(value));
        return {};
    }
    case SQLITE_NULL: // SQLite stores NaN as NULL
        if (integerKeys && integerKeys(key)) return "the value of \"" + key + "\" is empty, not a whole number";
        values.load(std::move(key), std::numeric_limits<float>::quiet_NaN());
        return {};
    default: return "the value of \"" + key + "\" is not a number";
    }
}

} // namespace

fs::path SqliteStore::backupPath(const fs::path& file) { return withSuffix(file, ".bak"); }
fs::path SqliteStore::lockPath(const fs::path& file) { return withSuffix(file, ".lock"); }

SqliteStore::SqliteStore(fs::path file, NoticeSink onNotice, std::string vfs, IntegerKeys integerKeys)
    : file_(std::move(file)), onNotice_(std::move(onNotice)), vfs_(std::move(vfs)),
      integerKeys_(std::move(integerKeys)), lock_(lockPath(refuseUnusablePath(file_))) {
    // Taken before anything is checked or renamed: a second game must not touch a file in use.
    if (!lock_.held())
        throw StoreError("the saved game " + file_.string() +
                         " is in use by another citydrive; quit that one and start again");
    openSoundStore();
    prepareForWrites();
    writeBackup();
}

SqliteStore::~SqliteStore() { commitDurably(); }

void SqliteStore::openSoundStore() {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file_, ec))) {
        // A backup without its save file is what an interrupted recovery leaves: take it up again.
        if (fs::exists(backupPath(file_), ec)) continueFromBackup("the saved game " + file_.string() + " is missing; ");
        else installStore(createLayout);
    }
    for (int attempt = 0;; ++attempt) {
        std::string problem;
        try {
            SqliteDb db(file_, SQLITE_OPEN_READWRITE, vfs_);
            // Closing would otherwise checkpoint the log into the file under inspection: a damaged
            // file must reach its place aside exactly as it was found.
            sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            PrefValues loaded;
            problem = inspect(db, file_, loaded);
            if (problem.empty()) {
                sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
                db_ = std::move(db);
                values_ = std::move(loaded);
                return;
            }
        } catch (const SqliteFailure& failure) {
            if (failure.isBusy())
                throw StoreError("the saved game " + file_.string() +
                                 " is locked by another program: " + failure.what());
            if (!meansDamage(failure))
                throw StoreError("cannot read the saved game " + file_.string() + ": " + failure.what() +
                                 fullDiskHint(file_) + "; it was left untouched");
            problem = failure.what();
        }
        if (attempt > 0)
            throw StoreError("the saved game " + file_.string() + " cannot be used even after recovery: " + problem);
        recoverFromDamage(problem);
    }
}

// Empty when the open database is a sound citydrive store; its values are then in `values`.
std::string SqliteStore::inspect(SqliteDb& db, const fs::path& file, PrefValues& values) const {
    std::string check = db.queryText("PRAGMA quick_check(1)");
    if (check != "ok") {
        std::replace(check.begin(), check.end(), '\n', ' ');
        return "the database check failed: " + check;
    }
    if (db.queryInt("PRAGMA application_id") != kApplicationId) return "it is not a citydrive saved game";
    std::int64_t version = db.queryInt("PRAGMA user_version");
    if (version > kLayoutVersion)
        throw StoreError("the saved game " + file.string() +
                         " was written by a newer citydrive; it was left untouched");
    if (version != kLayoutVersion) return "unknown layout version " + std::to_string(version);
    try {
        SqliteStatement rows = db.prepare("SELECT key, value FROM prefs");
        while (rows.step()) {
            std::string problem = loadValue(rows, values, integerKeys_);
            if (!problem.empty()) return problem;
        }
    } catch (const SqliteFailure& failure) {
        if ((failure.code() & 0xff) != SQLITE_ERROR) throw;
        return std::string("its layout is not a citydrive one: ") + failure.what();
    }
    return {};
}

void SqliteStore::recoverFromDamage(const std::string& problem) {
    fs::path aside = moveAside(file_);
    continueFromBackup("the saved game " + file_.string() + " could not be read (" + problem + "); it was kept as " +
                       aside.string() + "; ");
}

// Puts the backup in place of the absent save file when it is sound, else a new store.
void SqliteStore::continueFromBackup(const std::string& notice) {
    fs::path backup = backupPath(file_);
    std::error_code ec;
    std::string backupProblem = "there is none";
    if (fs::exists(backup, ec)) {
        try {
            SqliteDb source(backup, SQLITE_OPEN_READONLY, vfs_);
            PrefValues ignored;
            backupProblem = inspect(source, backup, ignored);
            if (backupProblem.empty()) {
                installStore([&](SqliteDb& target) { copyDatabase(source, target); });
                notify(notice + "continuing from the backup " + backup.string() + " made when the game last started");
                return;
            }
        } catch (const SqliteFailure& failure) {
            backupProblem = failure.what();
        }
        backupProblem += "; kept as " + moveAside(backup).string();
    }
    installStore(createLayout);
    notify(notice + "no sound backup (" + backupProblem + "), so a new game starts");
}

// Builds a complete store next to the save file and renames it into place, so the save file is
// either absent or whole, never half-made.
void SqliteStore::installStore(const std::function<void(SqliteDb&)>& fill) {
    fs::path fresh = withSuffix(file_, ".new");
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) removeIfThere(withSuffix(fresh, suffix));
    try {
        SqliteDb db(fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs_);
        fill(db);
        db.exec("PRAGMA journal_mode=DELETE"); // one self-contained file to rename
    } catch (const SqliteFailure& failure) {
        removeIfThere(fresh);
        throw StoreError("cannot create the saved game " + file_.string() + ": " + failure.what());
    }
    removeIfThere(withSuffix(file_, "-wal"));
    removeIfThere(withSuffix(file_, "-shm"));
    std::error_code ec;
    fs::rename(fresh, file_, ec);
    if (ec) throw StoreError("cannot create the saved game " + file_.string() + ": " + ec.message());
}

void SqliteStore::prepareForWrites() {
    try {
        db_.exec("PRAGMA journal_mode=WAL");
        // Commits survive a crash of the game; flush() adds the sync that survives a power cut.
        db_.exec("PRAGMA synchronous=NORMAL");
        begin_ = db_.prepare("BEGIN IMMEDIATE");
        commit_ = db_.prepare("COMMIT");
        upsertInt_ = db_.prepare("INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)");
        upsertFloat_ = db_.prepare("INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)");
        upsertNull_ = db_.prepare("INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, NULL)");
    } catch (const SqliteFailure& failure) {
        throw StoreError("cannot write the saved game " + file_.string() + ": " + failure.what());
    }
}

// Copies the store, just checked, to <file>.bak through a temporary file, so that an interrupted
// copy never spoils the previous backup.
void SqliteStore::writeBackup() {
    fs::path backup = backupPath(file_);
    fs::path fresh = withSuffix(backup, ".new");
    for (const char* suffix : {"", "-journal"}) removeIfThere(withSuffix(fresh, suffix));
    try {
        {
            SqliteDb target(fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs_);
            copyDatabase(db_, target);
            target.exec("PRAGMA journal_mode=DELETE");
        }
        std::error_code ec;
        fs::rename(fresh, backup, ec);
        if (ec) throw SqliteFailure(SQLITE_CANTOPEN, ec.message());
    } catch (const SqliteFailure& failure) {
        removeIfThere(fresh);
        notify("could not back up the saved game to " + backup.string() + ": " + failure.what());
    }
}

bool SqliteStore::commitChanges() {
    if (!values_.hasChanges()) return true;
    try {
        begin_.run();
        for (const PrefValues::Change& change : values_.changes()) {
            SqliteStatement* upsert = &upsertInt_;
            if (const auto* asInt = std::get_if<std::int32_t>(change.value)) {
                upsertInt_.bindInt(2, *asInt);
            } else if (float asFloat = std::get<float>(*change.value); std::isnan(asFloat)) {
                upsert = &upsertNull_;
            } else {
                upsert = &upsertFloat_;
                upsertFloat_.bindDouble(2, asFloat);
            }
            upsert->bindText(1, *change.key);
            upsert->run();
        }
        commit_.run();
    } catch (const SqliteFailure& failure) {
        if (db_.inTransaction()) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        reportSaveFailure(failure.what());
        return false;
    }
    values_.markSaved();
    return true;
}

void SqliteStore::endFrame() {
    inFrame_ = false;
    if (durableAtFrameEnd_) {
        durableAtFrameEnd_ = false;
        commitDurably();
        return;
    }
    if (values_.hasChanges() && commitChanges()) reportSaveWorks();
}

// During a frame a commit would split the frame's writes (a mission's record without its reward), so
// the frame's end makes the whole frame durable instead.
void SqliteStore::flush() {
    if (inFrame_) {
        durableAtFrameEnd_ = true;
        if (onFlushDeferred_) onFlushDeferred_();
        return;
    }
    commitDurably();
}

void SqliteStore::commitDurably() {
    if (!commitChanges()) return;
    int rc = sqlite3_wal_checkpoint_v2(db_.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        reportSaveFailure(rc == SQLITE_BUSY ? "the file is busy" : sqlite3_errmsg(db_.handle()));
        return;
    }
    reportSaveWorks();
}

// Once per run of failures: the game goes on with the values in memory and tries again next frame.
void SqliteStore::reportSaveFailure(const std::string& reason) {
    if (savingFails_) return;
    savingFails_ = true;
    notify("could not save the game to " + file_.string() + ": " + reason +
           "; playing on, and trying again every frame");
}

void SqliteStore::reportSaveWorks() {
    if (!savingFails_) return;
    savingFails_ = false;
    notify("the game is being saved again to " + file_.string());
}

void SqliteStore::notify(const std::string& text) const {
    if (onNotice_) onNotice_(text);
    else std::cerr << "citydrive: " << text << '\n';
}

std::unique_ptr<SqliteStore> openStore(const fs::path& dir, NoticeSink onNotice, IntegerKeys integerKeys) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec))
        throw StoreError("cannot use the save folder " + dir.string() + ": " +
                         (ec ? ec.message() : std::string("it is not a folder")));
    return std::make_unique<SqliteStore>(dir / kSaveFileName, std::move(onNotice), std::string(),
                                         std::move(integerKeys));
}

} // namespace platform
