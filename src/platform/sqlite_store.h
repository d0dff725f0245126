// The saved game on disk: a preference store kept in one SQLite file (WAL mode). Writes are held in
// memory and committed in one transaction at the end of the frame that made them; flush() also makes
// them durable (at once between frames; at the frame's end when asked for during one). The file is checked when opened;
// a damaged one is kept aside and never overwritten.
#pragma once
#include "engine/prefs.h"
#include "platform/file_lock.h"
#include "platform/pref_values.h"
#include "platform/sqlite_db.h"
#include "platform/store_error.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// Receives the messages meant for the player: a damaged save kept aside, a save that failed.
using NoticeSink = std::function<void(const std::string&)>;
// Whether the game reads a key as an integer. Such a key stored as a real number (another program
// wrote 1500.0 for 1500) is read as that integer when it is whole, and the save counts as damaged
// when it is not; without one, reals stay floats.
using IntegerKeys = std::function<bool(std::string_view key)>;

inline constexpr const char* kSaveFileName = "save.sqlite";

class SqliteStore : public engine::PreferenceStore {
public:
    // Opens (creating if missing) the store in `file`. Throws StoreError when it cannot be used at all:
    // another citydrive holds it, the path is a folder, the folder cannot be written, the file comes
    // from a newer citydrive. Notices go to onNotice (to stderr when none is given).
    // vfs names a registered SQLite VFS to use instead of the default (tests inject faults with it).
    explicit SqliteStore(std::filesystem::path file, NoticeSink onNotice = {}, std::string vfs = {},
                         IntegerKeys integerKeys = {});
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::int32_t readInt(std::string_view key) override { return values_.readInt(key); }
    void writeInt(std::string_view key, std::int32_t value) override { values_.write(key, value); }
    float readFloat(std::string_view key) override { return values_.readFloat(key); }
    void writeFloat(std::string_view key, float value) override { values_.write(key, value); }
    void flush() override;
    void beginFrame() override { inFrame_ = true; }
    void endFrame() override;

    // Called when a flush is asked for during a frame, before the frame's end commits it (tests stop
    // the game there to show that nothing of a half frame reaches the disk).
    void onFlushDeferred(std::function<void()> hook) { onFlushDeferred_ = std::move(hook); }

    const std::filesystem::path& file() const { return file_; }
    // True while writes wait in memory because the last save attempt failed.
    bool savingFails() const { return savingFails_; }

    static std::filesystem::path backupPath(const std::filesystem::path& file);
    static std::filesystem::path lockPath(const std::filesystem::path& file);

private:
    void openSoundStore();
    std::string inspect(SqliteDb& db, const std::filesystem::path& file, PrefValues& values) const;
    void recoverFromDamage(const std::string& problem);
    void continueFromBackup(const std::string& notice);
    void installStore(const std::function<void(SqliteDb&)>& fill);
    void prepareForWrites();
    void writeBackup();
    bool commitChanges();
    void commitDurably();
    void reportSaveFailure(const std::string& reason);
    void reportSaveWorks();
    void notify(const std::string& text) const;

    std::filesystem::path file_;
    NoticeSink onNotice_;
    std::string vfs_;
    IntegerKeys integerKeys_;
    FileLock lock_;
    SqliteDb db_;
    SqliteStatement begin_, commit_, upsertInt_, upsertFloat_, upsertNull_;
    PrefValues values_;
    bool savingFails_ = false;
    bool inFrame_ = false;
    bool durableAtFrameEnd_ = false;
    std::function<void()> onFlushDeferred_;
};

// Creates `dir` when needed and opens the store in dir/save.sqlite. Throws StoreError.
std::unique_ptr<SqliteStore> openStore(const std::filesystem::path& dir, NoticeSink onNotice = {},
                                       IntegerKeys integerKeys = {});

} // namespace platform
