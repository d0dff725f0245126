// Fault-injecting SQLite VFS: a shim over the default VFS.
#include "platform/failing_vfs.h"

#include <cstdint>
#include <stdexcept>

namespace testing_support {

namespace {

// Sits between SQLite and the default VFS, so that a test can make file operations fail while a
// database is open. Registration happens in the constructor; after that shimOpen pairs each file
// with its owner and the real file, and the method table forwards calls to the real one. Writes,
// truncations and syncs first ask the owner for an error code, read afresh on each call, so a
// fault takes effect at once on files already open. A FailingVfs must therefore outlive the
// connections that use it.
struct ShimFile {
    sqlite3_file base;
    FailingVfs* owner;
    sqlite3_file* real; // placed right after this struct, in the space SQLite allocated
};

// The cast works because base is the first member, so the sqlite3_file pointer SQLite hands back
// is also the address of the ShimFile.
sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real; }
FailingVfs* owner(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->owner; }

int shimClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int shimRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) { return real(f)->pMethods->xRead(real(f), buf, n, off); }
int shimWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    // A nonzero code returns before the real write, so the file keeps its old bytes: after
    // failWrites(SQLITE_FULL) nothing from this call reaches the disk.
    if (int error = owner(f)->writeError()) return error;
    return real(f)->pMethods->xWrite(real(f), buf, n, off);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    // Shrinking a file changes it too, so it obeys the write fault.
    if (int error = owner(f)->writeError()) return error;
    return real(f)->pMethods->xTruncate(real(f), size);
}
int shimSync(sqlite3_file* f, int flags) {
    // Syncs have a code of their own, which lets a test have writes succeed while making them
    // durable fails.
    if (int error = owner(f)->syncError()) return error;
    return real(f)->pMethods->xSync(real(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int shimLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int shimUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int shimCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int shimFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int shimSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int shimDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int shimShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
void shimShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int shimShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int shimFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) { return real(f)->pMethods->xFetch(real(f), off, n, out); }
int shimUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return real(f)->pMethods->xUnfetch(real(f), off, p); }

// The entries are positional and must keep the order of sqlite3_io_methods. Version 3 tells SQLite
// that the shared-memory and fetch entries at the end are present.
constexpr sqlite3_io_methods kShimMethods = {
    3, shimClose, shimRead, shimWrite, shimTruncate, shimSync, shimFileSize, shimLock, shimUnlock,
    shimCheckReservedLock, shimFileControl, shimSectorSize, shimDeviceCharacteristics, shimShmMap, shimShmLock,
    shimShmBarrier, shimShmUnmap, shimFetch, shimUnfetch,
};

int shimOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* failing = static_cast<FailingVfs*>(vfs->pAppData);
    auto* shim = reinterpret_cast<ShimFile*>(file);
    shim->owner = failing;
    // One ShimFile past the start is where the real file's space begins; the constructor enlarges
    // szOsFile to make room for it.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    int rc = failing->real()->xOpen(failing->real(), name, shim->real, flags, outFlags);
    // SQLite calls xClose after a failed open too, if pMethods is set. Copying the real file's
    // null or non-null state closes a half-opened file and never forwards through a null table.
    shim->base.pMethods = shim->real->pMethods ? &kShimMethods : nullptr;
    return rc;
}

int shimDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    // The default VFS must get its own pointer, since the pAppData in the shim's copy now holds
    // the FailingVfs.
    sqlite3_vfs* r = static_cast<FailingVfs*>(vfs->pAppData)->real();
    return r->xDelete(r, name, syncDir);
}
int shimAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    sqlite3_vfs* r = static_cast<FailingVfs*>(vfs->pAppData)->real();
    return r->xAccess(r, name, flags, out);
}
int shimFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
    sqlite3_vfs* r = static_cast<FailingVfs*>(vfs->pAppData)->real();
    return r->xFullPathname(r, name, n, out);
}

} // namespace

FailingVfs::FailingVfs() : real_(sqlite3_vfs_find(nullptr)) {
    if (!real_ || real_->iVersion < 2) throw std::runtime_error("no default SQLite VFS");
    // The object's address keeps names distinct among instances alive at the same time.
    name_ = "failing-" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    vfs_ = *real_; // keeps randomness, sleep, time and the rest of the default VFS
    vfs_.iVersion = 2;
    vfs_.szOsFile = static_cast<int>(sizeof(ShimFile)) + real_->szOsFile;
    vfs_.pNext = nullptr;
    // SQLite keeps this pointer, so name_ must not change while the VFS is registered.
    vfs_.zName = name_.c_str();
    vfs_.pAppData = this;
    vfs_.xOpen = shimOpen;
    vfs_.xDelete = shimDelete;
    vfs_.xAccess = shimAccess;
    vfs_.xFullPathname = shimFullPathname;
    // The 0 leaves the default VFS in place: only connections that ask for this name can meet a
    // fault.
    sqlite3_vfs_register(&vfs_, 0);
}

// Runs before the members are destroyed, so SQLite's list never holds a dead vfs_ or name_.
FailingVfs::~FailingVfs() { sqlite3_vfs_unregister(&vfs_); }

} // namespace testing_support
