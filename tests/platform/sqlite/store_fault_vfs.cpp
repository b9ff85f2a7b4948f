/*
 * Stacks a test VFS on SQLite's default one. Get() registers it, and SQLite then calls Open for
 * each file. Open loads database, journal and WAL files into a Buffer, and Read, Write, Truncate
 * and FileSize work on that copy. Flush carries the changes to the real file, from Sync, or from
 * Close while the power is on. Write, Truncate and Sync ask CountOperation first; its counter
 * lives in the single StoreFaultVfs, so the n-th operation is counted over all buffered files
 * together.
 */
#include "platform/sqlite/store_fault_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

sqlite3_vfs* g_real = nullptr;
// SQLite keeps the pointer it is given at registration, so this must live as long as the process.
sqlite3_vfs g_vfs{};

// What the process sees of a file; the real file holds what was synced.
struct Buffer {
    std::vector<unsigned char> data;
    sqlite3_int64 realSize = 0;
    // The starting values form an empty range: the first std::min and std::max against them yield
    // exactly the first write's bounds.
    sqlite3_int64 dirtyLo = std::numeric_limits<sqlite3_int64>::max();
    sqlite3_int64 dirtyHi = 0;
};

// Lives in raw memory that SQLite allocates, so no constructor runs and Open sets each field. base
// must stay first, because Cast turns SQLite's sqlite3_file pointer into this type.
struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;
    Buffer* buf;  // null: the file passes straight through
};

// The real VFS's file object follows FaultFile in the same block, rounded up to 16 bytes: a
// 24-byte FaultFile puts it at 32.
constexpr std::size_t kRealOffset = (sizeof(FaultFile) + 15) & ~std::size_t{15};

StoreFaultVfs& Faults() { return StoreFaultVfs::Get(); }
FaultFile* Cast(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f); }
const sqlite3_io_methods* Real(FaultFile* f) { return f->real->pMethods; }

// Shrinks the real file first, then writes the dirty range cut to the current size. With realSize
// 12288, data now 8192 bytes and dirty range 4096 to 12288, it truncates to 8192 and writes 4096
// bytes at 4096. The bookkeeping is reset only on success, so a failed flush leaves the range for
// the next one.
int Flush(FaultFile* f) {
    Buffer& b = *f->buf;
    const auto size = static_cast<sqlite3_int64>(b.data.size());
    int rc = SQLITE_OK;
    if (size < b.realSize) rc = Real(f)->xTruncate(f->real, size);
    const sqlite3_int64 hi = std::min(b.dirtyHi, size);
    if (rc == SQLITE_OK && b.dirtyLo < hi)
        rc = Real(f)->xWrite(f->real, b.data.data() + b.dirtyLo, static_cast<int>(hi - b.dirtyLo), b.dirtyLo);
    if (rc == SQLITE_OK) {
        b.realSize = size;
        b.dirtyLo = std::numeric_limits<sqlite3_int64>::max();
        b.dirtyHi = 0;
    }
    return rc;
}

int Close(sqlite3_file* file) {
    FaultFile* f = Cast(file);
    // A file closed before the power goes is written back, as the page cache would do in time.
    if (f->buf && !Faults().powerCut()) Flush(f);
    const int rc = Real(f)->xClose(f->real);
    delete f->buf;
    f->buf = nullptr;
    return rc;
}

int Read(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
    FaultFile* f = Cast(file);
    if (!f->buf) return Real(f)->xRead(f->real, out, amount, offset);
    if (Faults().powerCut()) return SQLITE_IOERR_READ;
    if (Faults().failReads()) return Faults().failReads();
    const auto size = static_cast<sqlite3_int64>(f->buf->data.size());
    // Reading 16 bytes at offset 92 of a 100-byte file gives 8 bytes, then 8 zeros and a short
    // read. SQLite requires that zero fill. An offset past the end clamps to 0.
    const sqlite3_int64 have = std::clamp<sqlite3_int64>(size - offset, 0, amount);
    if (have > 0) std::memcpy(out, f->buf->data.data() + offset, static_cast<std::size_t>(have));
    if (have == amount) return SQLITE_OK;
    std::memset(static_cast<unsigned char*>(out) + have, 0, static_cast<std::size_t>(amount - have));
    return SQLITE_IOERR_SHORT_READ;
}

int Write(sqlite3_file* file, const void* in, int amount, sqlite3_int64 offset) {
    FaultFile* f = Cast(file);
    if (!f->buf) return Real(f)->xWrite(f->real, in, amount, offset);
    // Counted before the failWrites check, so a write refused with a chosen code still advances
    // the count. Both refusals leave the buffer untouched.
    if (!Faults().CountOperation()) return SQLITE_IOERR_WRITE;
    if (Faults().failWrites()) return Faults().failWrites();
    Buffer& b = *f->buf;
    const auto end = static_cast<std::size_t>(offset + amount);
    if (b.data.size() < end) b.data.resize(end);
    std::memcpy(b.data.data() + offset, in, static_cast<std::size_t>(amount));
    // One range covers all writes since the last flush: 0 to 4096 and 8192 to 12288 become 0 to
    // 12288, and the bytes between are written too.
    b.dirtyLo = std::min(b.dirtyLo, offset);
    b.dirtyHi = std::max(b.dirtyHi, offset + amount);
    return SQLITE_OK;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    FaultFile* f = Cast(file);
    if (!f->buf) return Real(f)->xTruncate(f->real, size);
    if (!Faults().CountOperation()) return SQLITE_IOERR_TRUNCATE;
    Buffer& b = *f->buf;
    const auto old = static_cast<sqlite3_int64>(b.data.size());
    b.data.resize(static_cast<std::size_t>(size));
    // Growth must be marked dirty. If 8192 bytes shrink to 4096 and grow back before a flush, size
    // equals realSize again, and without the mark the real file would keep its old upper half.
    // Shrinking needs no mark, as Flush compares sizes.
    if (size > old) {
        b.dirtyLo = std::min(b.dirtyLo, old);
        b.dirtyHi = std::max(b.dirtyHi, size);
    }
    return SQLITE_OK;
}

// The real fsync is left out: the real file only ever holds synced bytes, which is all a power cut
// leaves behind, and the tests run faster for it.
int Sync(sqlite3_file* file, int flags) {
    FaultFile* f = Cast(file);
    if (!f->buf) return Real(f)->xSync(f->real, flags);
    // Asked before Flush, so a cut that falls on a sync leaves none of that sync's bytes in the
    // real file.
    if (!Faults().CountOperation()) return SQLITE_IOERR_FSYNC;
    return Flush(f) == SQLITE_OK ? SQLITE_OK : SQLITE_IOERR_FSYNC;
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    FaultFile* f = Cast(file);
    if (!f->buf) return Real(f)->xFileSize(f->real, size);
    if (Faults().powerCut()) return SQLITE_IOERR_FSTAT;
    *size = static_cast<sqlite3_int64>(f->buf->data.size());
    return SQLITE_OK;
}

// Locks are taken on the real file and are not counted as operations, so they keep working after a
// cut.
int Lock(sqlite3_file* file, int level) { return Real(Cast(file))->xLock(Cast(file)->real, level); }
int Unlock(sqlite3_file* file, int level) { return Real(Cast(file))->xUnlock(Cast(file)->real, level); }
int CheckReservedLock(sqlite3_file* file, int* out) {
    return Real(Cast(file))->xCheckReservedLock(Cast(file)->real, out);
}

int FileControl(sqlite3_file* file, int op, void* arg) {
    FaultFile* f = Cast(file);
    // Size hints would grow the real file behind the buffer's back.
    if (f->buf && (op == SQLITE_FCNTL_SIZE_HINT || op == SQLITE_FCNTL_CHUNK_SIZE)) return SQLITE_OK;
    return Real(f)->xFileControl(f->real, op, arg);
}

int SectorSize(sqlite3_file* file) { return Real(Cast(file))->xSectorSize(Cast(file)->real); }
int DeviceCharacteristics(sqlite3_file* file) {
    return Real(Cast(file))->xDeviceCharacteristics(Cast(file)->real);
}
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return Real(Cast(file))->xShmMap(Cast(file)->real, region, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return Real(Cast(file))->xShmLock(Cast(file)->real, offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) { Real(Cast(file))->xShmBarrier(Cast(file)->real); }
int ShmUnmap(sqlite3_file* file, int deleteFlag) { return Real(Cast(file))->xShmUnmap(Cast(file)->real, deleteFlag); }

// Version 2: shared memory for WAL, but no memory-mapped reads that would bypass the buffer.
const sqlite3_io_methods kMethods = {
    2,           Close,   Read,   Write,    Truncate,   Sync,    FileSize,  Lock,    Unlock, CheckReservedLock,
    FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, nullptr, nullptr,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    FaultFile* f = Cast(file);
    // SQLite calls xClose after a failed open if pMethods is set. It stays null until the real
    // open has succeeded, so Close never runs on a half-built file.
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
    f->buf = nullptr;
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    if (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) {
        auto buf = new Buffer;
        sqlite3_int64 size = 0;
        Real(f)->xFileSize(f->real, &size);
        buf->data.resize(static_cast<std::size_t>(size));
        if (size > 0) Real(f)->xRead(f->real, buf->data.data(), static_cast<int>(size), 0);
        buf->realSize = size;
        f->buf = buf;
    }
    f->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    // Deletes act on the real folder at once and are not counted, so a cut cannot fall on one.
    // After a cut they fail, which leaves a journal in place for recovery.
    if (Faults().powerCut()) return SQLITE_IOERR_DELETE;
    return g_real->xDelete(g_real, name, syncDir);
}
// This and the calls below pass g_real, not the VFS they were given, since the real functions
// expect their own object.
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_real->xFullPathname(g_real, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void DlError(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* sym))(void) { return g_real->xDlSym(g_real, handle, sym); }
void DlClose(sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

}  // namespace

StoreFaultVfs& StoreFaultVfs::Get() {
    static StoreFaultVfs instance;
    static const bool registered = [] {
        g_real = sqlite3_vfs_find(nullptr);
        g_vfs.iVersion = 2;
        // Makes SQLite allocate room for both file objects in one block; Open relies on it.
        g_vfs.szOsFile = static_cast<int>(kRealOffset) + g_real->szOsFile;
        g_vfs.mxPathname = g_real->mxPathname;
        g_vfs.zName = kName;
        g_vfs.xOpen = Open;
        g_vfs.xDelete = Delete;
        g_vfs.xAccess = Access;
        g_vfs.xFullPathname = FullPathname;
        g_vfs.xDlOpen = DlOpen;
        g_vfs.xDlError = DlError;
        g_vfs.xDlSym = DlSym;
        g_vfs.xDlClose = DlClose;
        g_vfs.xRandomness = Randomness;
        g_vfs.xSleep = Sleep;
        g_vfs.xCurrentTime = CurrentTime;
        g_vfs.xGetLastError = GetLastError;
        g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
        return sqlite3_vfs_register(&g_vfs, 0) == SQLITE_OK;
    }();
    (void)registered;
    return instance;
}

// Close the connection that saw the cut before calling this: with dead_ false again, Close would
// write its unsynced bytes back.
void StoreFaultVfs::Reset() {
    cutAt_ = 0;
    operations_ = 0;
    dead_ = false;
    failWrites_ = 0;
    failReads_ = 0;
}

bool StoreFaultVfs::CountOperation() {
    if (dead_) return false;
    ++operations_;
    // With cutAt_ 3, calls one and two return true, the third sets dead_ and returns false, and
    // later calls fail without counting, so operations() stays at 3. Using >= lets a cut set below
    // the current count strike at the next operation.
    if (cutAt_ > 0 && operations_ >= cutAt_) dead_ = true;
    return !dead_;
}
