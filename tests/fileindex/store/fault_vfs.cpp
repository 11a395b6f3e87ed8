/*
 * Wraps the default SQLite file layer and a set of whole-file write calls so that a test can make
 * one chosen write, sync, read or truncate fail, and can cut the power at that point. Each
 * faultable call first asks Fault. Fault counts calls of each kind in the one shared State and
 * returns the planned error once the armed count is reached. While the layer is armed, each write
 * or truncation first logs, per path, what it is about to replace. A successful sync, flush, move
 * or delete drops that path's log. CutPower replays these logs against the disk and then marks the
 * state dead, so faulted calls, sizes, deletes and whole-file creates fail until ArmFault or
 * ClearFault.
 */
#include "tests/fileindex/store/fault_vfs.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "catalog/sysinfo/text.h"

namespace {

// A tear keeps a torn write only in whole multiples of this size. For example, a 4096-byte write
// keeps 2048 bytes, and a 1000-byte write keeps 0.
constexpr int kSector = 512;

// What a write or truncation replaced, so that a power cut can put it back.
struct Undo {
    sqlite3_int64 offset;
    sqlite3_int64 amount;   // bytes written, or cut off by a truncation
    std::string old;        // the bytes that were there (those within the old size)
    sqlite3_int64 oldSize;  // the file's size before
    // Set for shrinking truncations and for whole-file creates. Reverting one restores oldSize and
    // then rewrites old at offset.
    bool truncation;
};

// The single process-wide instance is guarded by lock. calls is indexed by the FaultOp value, so
// it needs one slot for each of the four kinds.
struct State {
    std::mutex lock;
    FaultPlan plan;
    bool armed = false;
    bool fired = false;
    bool dead = false;  // the power is off
    int calls[4] = {};
    // Per file path: what it got since its last sync, oldest first.
    std::map<std::string, std::vector<Undo>> unsynced;
    // Files written whole through the system's calls: their path and where
    // the next write goes.
    std::map<HANDLE, std::pair<std::string, sqlite3_int64>> written;
};

// A function-local static, built on first use, so that every caller shares the same state.
State& S() {
    static State state;
    return state;
}

// Sits at the start of the szOsFile block SQLite passes to Open, with the lower layer's file
// placed right after it. That is why FaultVfs adds the two sizes. base must stay first so that the
// casts in Of hold.
struct FaultFile {
    sqlite3_file base;
    sqlite3_file* below;
    std::string* path;  // null for files without a name
};

FaultFile* Of(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f); }
sqlite3_file* Below(sqlite3_file* f) { return Of(f)->below; }

int OwnError(FaultOp op) {
    switch (op) {
        case FaultOp::Write: return SQLITE_IOERR_WRITE;
        case FaultOp::Sync: return SQLITE_IOERR_FSYNC;
        case FaultOp::Read: return SQLITE_IOERR_READ;
        case FaultOp::Truncate: return SQLITE_IOERR_TRUNCATE;
    }
    return SQLITE_IOERR;
}

// Moves the file pointer and then ends the file there. Returns false if either step fails.
bool SetSize(HANDLE file, sqlite3_int64 size) {
    LARGE_INTEGER at;
    at.QuadPart = size;
    return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
}

void WriteAt(HANDLE file, sqlite3_int64 offset, const char* data, size_t size) {
    LARGE_INTEGER at;
    at.QuadPart = offset;
    DWORD wrote = 0;
    // Zero-length pieces are skipped, and a failed seek or write is not reported.
    if (size > 0 && ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN))
        ::WriteFile(file, data, static_cast<DWORD>(size), &wrote, nullptr);
}

// Puts back what one write or truncation replaced, past its first `kept`
// bytes, which reached the disk.
void Revert(HANDLE file, const Undo& undo, sqlite3_int64 kept) {
    // A truncation is undone by growing the file back and rewriting the bytes that were cut off.
    // For a whole-file create, that means all of the old contents.
    if (undo.truncation) {
        SetSize(file, undo.oldSize);
        WriteAt(file, undo.offset, undo.old.data(), undo.old.size());
        return;
    }
    // Example: a 4096-byte write at 8192 into a 10000-byte file saved 1808 old bytes. With kept at
    // 2048, no old bytes remain to restore past kept.
    if (kept < static_cast<sqlite3_int64>(undo.old.size()))
        WriteAt(file, undo.offset + kept, undo.old.data() + kept, undo.old.size() - static_cast<size_t>(kept));
    // In that same example, 8192+4096 exceeds 10000, so the size becomes max(10000, 8192+2048),
    // which is 10240.
    if (undo.offset + undo.amount > undo.oldSize) SetSize(file, std::max(undo.oldSize, undo.offset + kept));
}

// The power goes: each file keeps what it had at its last sync, or with a
// tear, its unsynced writes up to the middle one, that one only up to a
// sector boundary half way through.
void CutPower(State& s) {
    for (auto& [path, undos] : s.unsynced) {
        // Reopens each file by its path, so files whose writers have already closed them are
        // reverted too.
        HANDLE file = ::CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        // A file that no longer opens is skipped, and its log is still cleared below.
        if (file == INVALID_HANDLE_VALUE) continue;
        // With Tear and five undos, keep is 2. Undos 0 and 1 stay, 4 and 3 are reverted fully, and
        // 2 is kept only up to its sector-rounded half. With Drop, keep is 0 and kept stays 0, so
        // everything is reverted.
        size_t keep = s.plan.cut == PowerCut::Tear ? undos.size() / 2 : 0;
        // Goes newest first, so each revert meets the file as it was just after its own write.
        for (size_t i = undos.size(); i-- > keep;) {
            sqlite3_int64 kept = 0;
            if (i == keep && s.plan.cut == PowerCut::Tear) kept = undos[i].amount / 2 / kSector * kSector;
            Revert(file, undos[i], kept);
        }
        ::CloseHandle(file);
    }
    s.unsynced.clear();
    s.dead = true;
}

// The answer the plan gives this call, SQLITE_OK to let it through.
int Fault(FaultOp op) {
    State& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    // Once dead, the call fails without being counted.
    if (s.dead) return OwnError(op);
    // Counts every call, even when the layer is unarmed or the plan names no call.
    int n = ++s.calls[static_cast<int>(op)];
    if (!s.armed || s.plan.at == 0 || op != s.plan.op) return SQLITE_OK;
    // With at set to 3, only the third call fails; with lasting, the third and every later one
    // fail.
    if (n != s.plan.at && !(s.plan.lasting && n > s.plan.at)) return SQLITE_OK;
    s.fired = true;
    // The cut runs before the error is returned, so the failing call's own bytes never land.
    if (s.plan.cut != PowerCut::None) CutPower(s);
    // Any planned error other than SQLITE_FULL becomes the operation's own I/O error code.
    return s.plan.error == SQLITE_FULL ? SQLITE_FULL : OwnError(op);
}

sqlite3_int64 SizeOf(sqlite3_file* below) {
    sqlite3_int64 size = 0;
    // Returns 0 when the lower layer cannot report a size.
    return below->pMethods->xFileSize(below, &size) == SQLITE_OK ? size : 0;
}

// Before a write or truncation: what it is about to replace.
void Remember(sqlite3_file* f, sqlite3_int64 offset, sqlite3_int64 amount, bool truncation) {
    FaultFile* file = Of(f);
    State& s = S();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        // Nothing is logged while unarmed or for nameless files. The lower file is then sized and
        // read outside the lock.
        if (!s.armed || !file->path) return;
    }
    Undo undo{offset, amount, {}, SizeOf(file->below), truncation};
    // For the 4096-byte write at 8192 into 10000 bytes, present is 1808. A write wholly past the
    // end gives a value of 0 or less, and nothing is saved.
    sqlite3_int64 present = std::min(offset + amount, undo.oldSize) - offset;
    if (present > 0) {
        undo.old.resize(static_cast<size_t>(present));
        // Reads the lower file directly, so this read is never counted as a FaultOp::Read.
        file->below->pMethods->xRead(file->below, &undo.old[0], static_cast<int>(present), offset);
    }
    std::lock_guard<std::mutex> hold(s.lock);
    s.unsynced[*file->path].push_back(std::move(undo));
}

int Close(sqlite3_file* f) {
    int rc = Below(f)->pMethods->xClose(Below(f));
    // The path copy belongs to this file and is freed here.
    delete Of(f)->path;
    return rc;
}

int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    int rc = Fault(FaultOp::Read);
    if (rc != SQLITE_OK) return rc;
    return Below(f)->pMethods->xRead(Below(f), out, amount, offset);
}

int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    int rc = Fault(FaultOp::Write);
    if (rc != SQLITE_OK) return rc;
    // Logged only after Fault lets the write through, and before the bytes change.
    Remember(f, offset, amount, false);
    return Below(f)->pMethods->xWrite(Below(f), data, amount, offset);
}

int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    int rc = Fault(FaultOp::Truncate);
    if (rc != SQLITE_OK) return rc;
    sqlite3_int64 now = SizeOf(Below(f));
    // Only a shrinking truncation is logged, recording the bytes from the new end to the current
    // size.
    if (size < now) Remember(f, size, now - size, true);
    return Below(f)->pMethods->xTruncate(Below(f), size);
}

int Sync(sqlite3_file* f, int flags) {
    int rc = Fault(FaultOp::Sync);
    if (rc != SQLITE_OK) return rc;
    rc = Below(f)->pMethods->xSync(Below(f), flags);
    // The log is dropped only on a successful sync, so after a failed sync a cut still reverts
    // those writes.
    if (rc == SQLITE_OK && Of(f)->path) {
        std::lock_guard<std::mutex> hold(S().lock);
        S().unsynced.erase(*Of(f)->path);
    }
    return rc;
}

int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    if (S().dead) return SQLITE_IOERR_FSTAT;
    return Below(f)->pMethods->xFileSize(Below(f), size);
}

int Lock(sqlite3_file* f, int level) { return Below(f)->pMethods->xLock(Below(f), level); }
int Unlock(sqlite3_file* f, int level) { return Below(f)->pMethods->xUnlock(Below(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Below(f)->pMethods->xCheckReservedLock(Below(f), out); }
// The handle stays hidden, so that a layer above writes through this one.
int FileControl(sqlite3_file* f, int op, void* arg) {
    if (op == SQLITE_FCNTL_WIN32_GET_HANDLE) return SQLITE_NOTFOUND;
    return Below(f)->pMethods->xFileControl(Below(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return Below(f)->pMethods->xSectorSize(Below(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Below(f)->pMethods->xDeviceCharacteristics(Below(f)); }

// Without shared memory or mapping, SQLite reads and writes every page
// through the calls above.
const sqlite3_io_methods kMethods = {1,       Close,     Read,    Write,   Truncate,          Sync,
                                     FileSize, Lock,     Unlock,  CheckReservedLock, FileControl, SectorSize,
                                     DeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr};

sqlite3_vfs* BelowVfs(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    FaultFile* file = Of(f);
    // Zeroing keeps pMethods null if the lower open never sets its own.
    std::memset(file, 0, sizeof *file);
    // The lower layer's file lives in the same block, right after this struct.
    file->below = reinterpret_cast<sqlite3_file*>(file + 1);
    int rc = BelowVfs(vfs)->xOpen(BelowVfs(vfs), name, file->below, flags, outFlags);
    if (file->below->pMethods) {
        file->base.pMethods = &kMethods;
        // The name keys the unsynced log and lets CutPower reopen the file. Nameless files get no
        // path and are never logged.
        if (name) file->path = new std::string(name);
    }
    return rc;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    {
        std::lock_guard<std::mutex> hold(S().lock);
        if (S().dead) return SQLITE_IOERR_DELETE;
        // A deleted file leaves no log for a later cut to replay.
        S().unsynced.erase(name);
    }
    return BelowVfs(vfs)->xDelete(BelowVfs(vfs), name, syncDir);
}

int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return BelowVfs(vfs)->xAccess(BelowVfs(vfs), name, flags, out);
}

int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return BelowVfs(vfs)->xFullPathname(BelowVfs(vfs), name, size, out);
}

int Randomness(sqlite3_vfs* vfs, int size, char* out) { return BelowVfs(vfs)->xRandomness(BelowVfs(vfs), size, out); }
int Sleep(sqlite3_vfs* vfs, int microseconds) { return BelowVfs(vfs)->xSleep(BelowVfs(vfs), microseconds); }
int CurrentTime(sqlite3_vfs* vfs, double* out) { return BelowVfs(vfs)->xCurrentTime(BelowVfs(vfs), out); }
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return BelowVfs(vfs)->xGetLastError(BelowVfs(vfs), size, out);
}


// The same faults for files written whole through the system's calls: a
// write or a flush fails as the plan says, and a move over the target is the
// commit, counted with the syncs.
DWORD Win32Error(int rc) { return rc == SQLITE_FULL ? ERROR_DISK_FULL : ERROR_IO_DEVICE; }

// Returns the whole file in 4096-byte pieces, or an empty string if it cannot be opened.
std::string FileBytes(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string bytes;
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    ::CloseHandle(file);
    return bytes;
}

HANDLE CreateWhole(const wchar_t* path) {
    State& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.dead) {
        ::SetLastError(ERROR_NOT_READY);
        return INVALID_HANDLE_VALUE;
    }
    // The old contents are read before CREATE_ALWAYS empties the file.
    std::string old = FileBytes(path);
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file;
    std::string name = WideToUtf8(path);
    // Records the path and the next write offset, starting at 0.
    s.written[file] = {name, 0};
    if (s.armed && !old.empty()) {
        sqlite3_int64 size = static_cast<sqlite3_int64>(old.size());
        // Logged as a truncation of the whole old file, so a cut regrows the file and rewrites all
        // of it.
        s.unsynced[name].push_back(Undo{0, size, std::move(old), size, true});
    }
    return file;
}

BOOL WriteWhole(HANDLE file, const void* data, DWORD size, DWORD* wrote) {
    int rc = Fault(FaultOp::Write);
    if (rc != SQLITE_OK) {
        ::SetLastError(Win32Error(rc));
        return FALSE;
    }
    State& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    auto& [name, at] = s.written[file];
    // No old bytes are needed because this layer writes only at the end. oldSize set to at means a
    // revert cuts the file back to at plus any torn part.
    if (s.armed) s.unsynced[name].push_back(Undo{at, size, {}, at, false});
    BOOL ok = ::WriteFile(file, data, size, wrote, nullptr);
    // Advances by the bytes actually written, so the next undo starts where the data stopped.
    at += *wrote;
    return ok;
}

BOOL FlushWhole(HANDLE file) {
    int rc = Fault(FaultOp::Sync);
    if (rc != SQLITE_OK) {
        ::SetLastError(Win32Error(rc));
        return FALSE;
    }
    std::lock_guard<std::mutex> hold(S().lock);
    // The log is dropped before FlushFileBuffers runs, whatever that call returns.
    S().unsynced.erase(S().written[file].first);
    return ::FlushFileBuffers(file);
}

// What the moved file had not synced goes with it: a cut later takes it
// from the target.
BOOL MoveWhole(const wchar_t* from, const wchar_t* to) {
    int rc = Fault(FaultOp::Sync);
    if (rc != SQLITE_OK) {
        ::SetLastError(Win32Error(rc));
        return FALSE;
    }
    // A failed move returns with MoveFileExW's own last error, and the logs are unchanged.
    if (!::MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return FALSE;
    State& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    auto moved = s.unsynced.find(WideToUtf8(from));
    // The replaced target's own log no longer applies, so it is dropped.
    s.unsynced.erase(WideToUtf8(to));
    if (moved != s.unsynced.end()) {
        s.unsynced[WideToUtf8(to)] = std::move(moved->second);
        s.unsynced.erase(WideToUtf8(from));
    }
    return TRUE;
}

}  // namespace

const char* FaultVfs() {
    static sqlite3_vfs vfs = [] {
        // The default layer at first call becomes the one beneath, reached through pAppData.
        sqlite3_vfs* below = sqlite3_vfs_find(nullptr);
        sqlite3_vfs layer{};
        layer.iVersion = 1;
        // Room for FaultFile followed by the lower layer's file, matching the layout Open sets up.
        layer.szOsFile = static_cast<int>(sizeof(FaultFile)) + below->szOsFile;
        layer.mxPathname = below->mxPathname;
        layer.zName = "quendo-fault-test";
        layer.pAppData = below;
        layer.xOpen = Open;
        layer.xDelete = Delete;
        layer.xAccess = Access;
        layer.xFullPathname = FullPathname;
        layer.xDlOpen = below->xDlOpen;
        layer.xDlError = below->xDlError;
        layer.xDlSym = below->xDlSym;
        layer.xDlClose = below->xDlClose;
        layer.xRandomness = Randomness;
        layer.xSleep = Sleep;
        layer.xCurrentTime = CurrentTime;
        layer.xGetLastError = GetLastError;
        return layer;
    }();
    // Registered once and not made the default. A failed registration makes every call return
    // null.
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    return registered ? vfs.zName : nullptr;
}

const FileWriteCalls* FaultFileCalls() {
    static const FileWriteCalls calls = {CreateWhole, WriteWhole, FlushWhole, MoveWhole};
    return &calls;
}

// Uses the armed plan's cut kind: Tear tears, and anything else drops every unsynced write.
void CutPowerNow() {
    std::lock_guard<std::mutex> hold(S().lock);
    CutPower(S());
}

// Resets the counts, the fired flag, the logs and the whole-file records, and brings the power
// back.
void ArmFault(const FaultPlan& plan) {
    State& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    s.plan = plan;
    s.armed = true;
    s.fired = false;
    s.dead = false;
    std::fill(std::begin(s.calls), std::end(s.calls), 0);
    s.unsynced.clear();
    s.written.clear();
}

// Counts, fired and the whole-file records are kept. The logs are dropped, so a later cut reverts
// nothing written before this call.
void ClearFault() {
    State& s = S();
    std::lock_guard<std::mutex> hold(s.lock);
    s.armed = false;
    s.dead = false;
    s.unsynced.clear();
}

int FaultCalls(FaultOp op) {
    std::lock_guard<std::mutex> hold(S().lock);
    return S().calls[static_cast<int>(op)];
}

bool FaultFired() {
    std::lock_guard<std::mutex> hold(S().lock);
    return S().fired;
}
