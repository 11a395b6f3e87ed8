#include "fileindex/store/gathered_writes_vfs.h"

#include <windows.h>

#include <cstring>
#include <mutex>

namespace {

// Bytes gathered before they go down in one write; held only while a
// transaction writes, and given back when it unlocks.
constexpr int kGatherBytes = 262144;

struct GatheredFile {
    sqlite3_file base;
    sqlite3_file* below;
    HANDLE handle;  // the file below's own, when it has one
    char* buffer;
    sqlite3_int64 start;  // file offset of buffer[0]
    int used;
    // What the last flush answered when it failed: its bytes stay gathered
    // and every call that needs them on the file tries again and reports it.
    int failed;
    int lock;          // the level the file below holds
    bool passThrough;  // a write-ahead log: no gathering at all
};

GatheredFile* Of(sqlite3_file* file) { return reinterpret_cast<GatheredFile*>(file); }
sqlite3_file* Below(sqlite3_file* file) { return Of(file)->below; }

bool Seek(HANDLE handle, sqlite3_int64 offset) {
    LARGE_INTEGER at;
    at.QuadPart = offset;
    return ::SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) != 0;
}

// Reads and writes go to the file pointer of the handle below: under Wine a
// read or write told its offset costs a round trip to the server, one at the
// file pointer does not. Whatever fails is done again by the file below,
// which retries and names the error as SQLite expects.
int WriteBelow(GatheredFile* file, const void* data, int amount, sqlite3_int64 offset) {
    if (file->handle && Seek(file->handle, offset)) {
        const char* at = static_cast<const char*>(data);
        DWORD left = static_cast<DWORD>(amount), wrote = 0;
        while (left > 0 && ::WriteFile(file->handle, at, left, &wrote, nullptr) && wrote > 0) {
            at += wrote;
            left -= wrote;
        }
        if (left == 0) return SQLITE_OK;
    }
    return file->below->pMethods->xWrite(file->below, data, amount, offset);
}

int ReadBelow(GatheredFile* file, void* out, int amount, sqlite3_int64 offset) {
    DWORD got = 0;
    if (file->handle && Seek(file->handle, offset) &&
        ::ReadFile(file->handle, out, static_cast<DWORD>(amount), &got, nullptr)) {
        if (got >= static_cast<DWORD>(amount)) return SQLITE_OK;
        std::memset(static_cast<char*>(out) + got, 0, static_cast<size_t>(amount) - got);
        return SQLITE_IOERR_SHORT_READ;
    }
    return file->below->pMethods->xRead(file->below, out, amount, offset);
}

// SQLite counts pages as written once a write returns: bytes whose write
// failed are kept until one succeeds, or until their transaction ends
// without a commit (see Drop).
int Flush(GatheredFile* file) {
    if (file->used == 0) return SQLITE_OK;
    file->failed = WriteBelow(file, file->buffer, file->used, file->start);
    if (file->failed == SQLITE_OK) file->used = 0;
    return file->failed;
}

void Free(GatheredFile* file) {
    sqlite3_free(file->buffer);
    file->buffer = nullptr;
}

// Flushed and the buffer given back: the file is not written again before
// its next lock. A buffer that could not be flushed is kept for the next.
int FlushAndFree(GatheredFile* file) {
    int rc = Flush(file);
    if (rc == SQLITE_OK) Free(file);
    return rc;
}

// A commit's pages reach the file before its journal is finalized (the
// sync's file control comes even when the file is not synced), so bytes
// still held when a writer's lock falls are pages of a transaction that did
// not commit: once its journal is rolled back, by this connection or by
// another, they would overwrite the restored file.
void Drop(GatheredFile* file) {
    file->used = 0;
    file->failed = SQLITE_OK;
    Free(file);
}

int Close(sqlite3_file* f) {
    GatheredFile* file = Of(f);
    int rc = Flush(file);
    sqlite3_free(file->buffer);
    int closed = file->below->pMethods->xClose(file->below);
    return rc != SQLITE_OK ? rc : closed;
}

int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    GatheredFile* file = Of(f);
    bool overlaps = offset < file->start + file->used && offset + amount > file->start;
    if (file->used > 0 && (overlaps || file->failed != SQLITE_OK)) {
        int rc = Flush(file);
        if (rc != SQLITE_OK) return rc;
    }
    return ReadBelow(file, out, amount, offset);
}

int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    GatheredFile* file = Of(f);
    if (file->passThrough) return file->below->pMethods->xWrite(file->below, data, amount, offset);
    bool follows = file->used > 0 && offset == file->start + file->used;
    if (!follows || file->used + amount > kGatherBytes || file->failed != SQLITE_OK) {
        int rc = Flush(file);
        if (rc != SQLITE_OK) return rc;
    }
    if (amount > kGatherBytes) return WriteBelow(file, data, amount, offset);
    if (!file->buffer) {
        file->buffer = static_cast<char*>(sqlite3_malloc(kGatherBytes));
        if (!file->buffer) return WriteBelow(file, data, amount, offset);
    }
    if (file->used == 0) file->start = offset;
    std::memcpy(file->buffer + file->used, data, static_cast<size_t>(amount));
    file->used += amount;
    return SQLITE_OK;
}

int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    int rc = Flush(Of(f));
    return rc != SQLITE_OK ? rc : Below(f)->pMethods->xTruncate(Below(f), size);
}

int Sync(sqlite3_file* f, int flags) {
    int rc = Flush(Of(f));
    return rc != SQLITE_OK ? rc : Below(f)->pMethods->xSync(Below(f), flags);
}

int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    int rc = Flush(Of(f));
    return rc != SQLITE_OK ? rc : Below(f)->pMethods->xFileSize(Below(f), size);
}

int Lock(sqlite3_file* f, int level) {
    int rc = Below(f)->pMethods->xLock(Below(f), level);
    if (rc == SQLITE_OK) Of(f)->lock = level;
    return rc;
}

// Another connection may read the file as soon as this one unlocks it.
int Unlock(sqlite3_file* f, int level) {
    GatheredFile* file = Of(f);
    int rc = SQLITE_OK;
    if (level < SQLITE_LOCK_RESERVED && file->lock >= SQLITE_LOCK_RESERVED) {
        Drop(file);
    } else {
        rc = FlushAndFree(file);
    }
    int unlocked = Below(f)->pMethods->xUnlock(Below(f), level);
    if (file->lock > level) file->lock = level;
    return rc != SQLITE_OK ? rc : unlocked;
}

int CheckReservedLock(sqlite3_file* f, int* out) { return Below(f)->pMethods->xCheckReservedLock(Below(f), out); }

// No flush for the other controls: SQLite ignores what the size hint of a
// cache spill and of a truncation answers, so a failure there would go
// unseen. The sync's answer fails the commit.
int FileControl(sqlite3_file* f, int op, void* arg) {
    if (op == SQLITE_FCNTL_SYNC) {
        int rc = Flush(Of(f));
        if (rc != SQLITE_OK) return rc;
    }
    return Below(f)->pMethods->xFileControl(Below(f), op, arg);
}

int SectorSize(sqlite3_file* f) { return Below(f)->pMethods->xSectorSize(Below(f)); }

int DeviceCharacteristics(sqlite3_file* f) { return Below(f)->pMethods->xDeviceCharacteristics(Below(f)); }

// The shared-memory and mapping methods exist only when the file below has
// them (a version 2 or 3 method table); SQLite asks for them only then.
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    int rc = Flush(Of(f));
    return rc != SQLITE_OK ? rc : Below(f)->pMethods->xShmMap(Below(f), page, size, extend, out);
}

int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Below(f)->pMethods->xShmLock(Below(f), offset, n, flags);
}

void ShmBarrier(sqlite3_file* f) { Below(f)->pMethods->xShmBarrier(Below(f)); }

int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Below(f)->pMethods->xShmUnmap(Below(f), deleteFlag); }

int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    int rc = Flush(Of(f));
    return rc != SQLITE_OK ? rc : Below(f)->pMethods->xFetch(Below(f), offset, amount, out);
}

int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
    return Below(f)->pMethods->xUnfetch(Below(f), offset, p);
}

const sqlite3_io_methods kMethods[] = {
    {1, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl, SectorSize,
     DeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {2, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl, SectorSize,
     DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, nullptr, nullptr},
    {3, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl, SectorSize,
     DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch},
};

sqlite3_vfs* BelowVfs(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    GatheredFile* file = Of(f);
    std::memset(file, 0, sizeof *file);
    file->below = reinterpret_cast<sqlite3_file*>(file + 1);
    int rc = BelowVfs(vfs)->xOpen(BelowVfs(vfs), name, file->below, flags, outFlags);
    const sqlite3_io_methods* methods = file->below->pMethods;
    // Without methods below there is nothing to close: SQLite must not call ours.
    if (methods) {
        int version = methods->iVersion < 1 ? 1 : methods->iVersion > 3 ? 3 : methods->iVersion;
        file->base.pMethods = &kMethods[version - 1];
    }
    // A log is written and synced in frames that SQLite orders itself.
    file->passThrough = (flags & SQLITE_OPEN_WAL) != 0;
    HANDLE handle = nullptr;
    if (rc == SQLITE_OK && methods && !file->passThrough &&
        methods->xFileControl(file->below, SQLITE_FCNTL_WIN32_GET_HANDLE, &handle) == SQLITE_OK &&
        handle != INVALID_HANDLE_VALUE) {
        file->handle = handle;
    }
    return rc;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return BelowVfs(vfs)->xDelete(BelowVfs(vfs), name, syncDir);
}

int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return BelowVfs(vfs)->xAccess(BelowVfs(vfs), name, flags, out);
}

int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return BelowVfs(vfs)->xFullPathname(BelowVfs(vfs), name, size, out);
}

void* DlOpen(sqlite3_vfs* vfs, const char* name) { return BelowVfs(vfs)->xDlOpen(BelowVfs(vfs), name); }

void DlError(sqlite3_vfs* vfs, int size, char* out) { BelowVfs(vfs)->xDlError(BelowVfs(vfs), size, out); }

void (*DlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
    return BelowVfs(vfs)->xDlSym(BelowVfs(vfs), library, symbol);
}

void DlClose(sqlite3_vfs* vfs, void* library) { BelowVfs(vfs)->xDlClose(BelowVfs(vfs), library); }

int Randomness(sqlite3_vfs* vfs, int size, char* out) { return BelowVfs(vfs)->xRandomness(BelowVfs(vfs), size, out); }

int Sleep(sqlite3_vfs* vfs, int microseconds) { return BelowVfs(vfs)->xSleep(BelowVfs(vfs), microseconds); }

int CurrentTime(sqlite3_vfs* vfs, double* out) { return BelowVfs(vfs)->xCurrentTime(BelowVfs(vfs), out); }

int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return BelowVfs(vfs)->xGetLastError(BelowVfs(vfs), size, out);
}

int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    sqlite3_vfs* below = BelowVfs(vfs);
    if (below->iVersion >= 2 && below->xCurrentTimeInt64) return below->xCurrentTimeInt64(below, out);
    double days = 0;
    int rc = below->xCurrentTime(below, &days);
    *out = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
}

// Registered layers live as long as the process, as SQLite requires.
struct Registered {
    sqlite3_vfs vfs;
    char name[64];
};

}  // namespace

bool RegisterGatheredWritesVfs(const char* name, sqlite3_vfs* below) {
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    if (!below || !name || std::strlen(name) >= sizeof(Registered::name)) return false;
    if (sqlite3_vfs* found = sqlite3_vfs_find(name)) return found->xOpen == Open;
    auto* layer = new Registered{};
    std::strcpy(layer->name, name);
    sqlite3_vfs& vfs = layer->vfs;
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(GatheredFile)) + below->szOsFile;
    vfs.mxPathname = below->mxPathname;
    vfs.zName = layer->name;
    vfs.pAppData = below;
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    vfs.xDlOpen = DlOpen;
    vfs.xDlError = DlError;
    vfs.xDlSym = DlSym;
    vfs.xDlClose = DlClose;
    vfs.xRandomness = Randomness;
    vfs.xSleep = Sleep;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) {
        delete layer;
        return false;
    }
    return true;
}

const char* GatheredWritesVfs() {
    static const bool registered = RegisterGatheredWritesVfs("quendo-gathered", sqlite3_vfs_find(nullptr));
    return registered ? "quendo-gathered" : nullptr;
}
