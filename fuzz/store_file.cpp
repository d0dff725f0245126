// Opening a saved game made of arbitrary bytes (the file, its backup, or its write-ahead log). The
// store either opens — recovering what it can, keeping a damaged file aside — or refuses with a
// StoreError. Once open, a write and a flush must survive a reopen: recovery that leaves a store
// which loses the next save is a finding, as is a crash or any other exception.
#include <cstdint>
#include <filesystem>

#include "fuzz_support.h"
#include "platform/sqlite_store.h"

namespace fs = std::filesystem;

namespace {

void place(const fs::path& folder, const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const fs::path file = folder / platform::kSaveFileName;
    // The first byte chooses which of the store's files get the rest.
    const std::uint8_t which = size > 0 ? data[0] % 4 : 0;
    if (size > 0) {
        ++data;
        --size;
    }
    const std::size_t half = size / 2;
    switch (which) {
    case 0: fuzzing::writeFile(file, data, size); break;
    case 1: fuzzing::writeFile(platform::SqliteStore::backupPath(file), data, size); break;
    case 2:
        fuzzing::writeFile(file, data, half);
        fuzzing::writeFile(fs::path(file.string() + "-wal"), data + half, size - half);
        break;
    default:
        fuzzing::writeFile(file, data, half);
        fuzzing::writeFile(platform::SqliteStore::backupPath(file), data + half, size - half);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path folder = fuzzing::scratchFolder("store");
    place(folder, data, size);
    const fs::path file = folder / platform::kSaveFileName;
    const auto quiet = [](const std::string&) {};
    try {
        platform::SqliteStore store(file, quiet);
        (void)store.readInt("Dinero");
        (void)store.readFloat("DifficultyIncrease");
        store.writeInt("Dinero", 4321);
        store.writeInt("Int3", 1);
        store.flush();
        if (store.savingFails()) return 0; // said to the player; nothing more to check here
    } catch (const platform::StoreError& e) {
        fuzzing::checkMessage(e.what());
        return 0;
    }
    try {
        platform::SqliteStore again(file, quiet);
        if (again.readInt("Dinero") != 4321 || again.readInt("Int3") != 1)
            fuzzing::finding("a flushed write was lost on the next open");
    } catch (const platform::StoreError& e) {
        fuzzing::finding(std::string("a store that opened and saved cannot be opened again: ") + e.what());
    }
    return 0;
}
