#include "fileindex/store/gathered_writes_vfs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "fileindex/store/sql_statement.h"
#include "tests/fileindex/store/fault_vfs.h"
#include "tests/support/scratch.h"

namespace {

// One file opened through a layer, with its method table at hand.
class VfsFile {
public:
    VfsFile(sqlite3_vfs* vfs, const std::string& path, int kind = SQLITE_OPEN_MAIN_DB)
        : vfs_(vfs), memory_(new char[vfs->szOsFile]()) {
        int out = 0;
        int flags = kind | SQLITE_OPEN_CREATE | SQLITE_OPEN_READWRITE;
        opened_ = vfs->xOpen(vfs, path.c_str(), file(), flags, &out) == SQLITE_OK;
    }
    ~VfsFile() {
        if (file()->pMethods) file()->pMethods->xClose(file());
    }
    bool opened() const { return opened_; }
    sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(memory_.get()); }
    const sqlite3_io_methods& m() { return *file()->pMethods; }

private:
    sqlite3_vfs* vfs_;
    std::unique_ptr<char[]> memory_;
    bool opened_ = false;
};

std::string Bytes(size_t n, char seed) {
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(seed + i * 7);
    return out;
}

// What a read gave, or the code of a failed call.
struct Step {
    enum Kind { Write, Read, Size, Truncate, Sync, Unlock } kind;
    int64_t offset;
    int amount;
};

std::vector<std::string> Apply(VfsFile& f, const std::vector<Step>& steps) {
    std::vector<std::string> seen;
    char seed = 'a';
    for (const Step& step : steps) {
        switch (step.kind) {
            case Step::Write: {
                std::string data = Bytes(static_cast<size_t>(step.amount), seed++);
                seen.push_back("w" + std::to_string(f.m().xWrite(f.file(), data.data(), step.amount, step.offset)));
                break;
            }
            case Step::Read: {
                std::string data(static_cast<size_t>(step.amount), '?');
                int rc = f.m().xRead(f.file(), &data[0], step.amount, step.offset);
                seen.push_back("r" + std::to_string(rc) + ":" + data);
                break;
            }
            case Step::Size: {
                sqlite3_int64 size = -1;
                int rc = f.m().xFileSize(f.file(), &size);
                seen.push_back("s" + std::to_string(rc) + ":" + std::to_string(size));
                break;
            }
            case Step::Truncate:
                seen.push_back("t" + std::to_string(f.m().xTruncate(f.file(), step.offset)));
                break;
            case Step::Sync:
                seen.push_back("y" + std::to_string(f.m().xSync(f.file(), SQLITE_SYNC_NORMAL)));
                break;
            case Step::Unlock:
                seen.push_back("u" + std::to_string(f.m().xUnlock(f.file(), SQLITE_LOCK_NONE)));
                break;
        }
    }
    return seen;
}

const char kLayer[] = "gathered-writes-test";

}  // namespace

// Whatever mix of writes, reads, sizes, truncations and syncs a file goes
// through, the layer answers as the file below answers without it, and the
// file ends with the same bytes.
TEST(GatheredWritesVfs, FilesAnswerAsWithoutTheLayer) {
    ASSERT_TRUE(RegisterGatheredWritesVfs(kLayer, sqlite3_vfs_find(nullptr)));
    ASSERT_TRUE(RegisterGatheredWritesVfs(kLayer, sqlite3_vfs_find(nullptr))) << "a second registration is a no-op";
    const std::vector<std::vector<Step>> cases = {
        // Pages appended one after another, read back while gathered.
        {{Step::Write, 0, 4096}, {Step::Write, 4096, 4096}, {Step::Write, 8192, 4096}, {Step::Read, 4000, 200},
         {Step::Size, 0, 0}, {Step::Write, 12288, 4096}, {Step::Sync, 0, 0}, {Step::Read, 0, 16384}},
        // Journal-like small pieces, then the header written again in front.
        {{Step::Write, 0, 28}, {Step::Write, 512, 4}, {Step::Write, 516, 4096}, {Step::Write, 4612, 4},
         {Step::Write, 0, 28}, {Step::Read, 0, 4616}, {Step::Unlock, 0, 0}, {Step::Size, 0, 0}},
        // A gap, an overwrite inside what is gathered, a read past the end.
        {{Step::Write, 0, 100}, {Step::Write, 200, 100}, {Step::Write, 250, 10}, {Step::Read, 0, 300},
         {Step::Read, 290, 50}},
        // More than the layer gathers at once, in one write and in many.
        {{Step::Write, 0, 300000}, {Step::Read, 299000, 2000}, {Step::Truncate, 100000, 0}, {Step::Size, 0, 0}},
        {{Step::Write, 0, 100000}, {Step::Write, 100000, 100000}, {Step::Write, 200000, 100000},
         {Step::Write, 300000, 100000}, {Step::Read, 150000, 200000}, {Step::Truncate, 50000, 0},
         {Step::Write, 60000, 10}, {Step::Size, 0, 0}, {Step::Read, 49990, 30}},
    };
    ScratchFolder folder;
    sqlite3_vfs* plain = sqlite3_vfs_find(nullptr);
    sqlite3_vfs* layer = sqlite3_vfs_find(kLayer);
    ASSERT_NE(layer, nullptr);
    for (size_t c = 0; c < cases.size(); ++c) {
        std::string a = WideToUtf8(folder.file(L"plain" + std::to_wstring(c)));
        std::string b = WideToUtf8(folder.file(L"layer" + std::to_wstring(c)));
        std::vector<std::string> expected, seen;
        {
            VfsFile without(plain, a), with(layer, b);
            ASSERT_TRUE(without.opened() && with.opened()) << c;
            expected = Apply(without, cases[c]);
            seen = Apply(with, cases[c]);
        }
        EXPECT_EQ(seen, expected) << "case " << c;
        EXPECT_EQ(ReadFileBytes(folder.file(L"layer" + std::to_wstring(c))),
                  ReadFileBytes(folder.file(L"plain" + std::to_wstring(c))))
            << "case " << c;
    }
}

// A database written through the layer with a cache too small for its
// transaction, so that pages spill to the file and are read back from it
// before the commit, holds what it was told and nothing of a transaction
// rolled back; another connection without the layer reads it.
TEST(GatheredWritesVfs, DatabasesSpillRollBackAndReadAsWithout) {
    ScratchFolder folder;
    std::string path = WideToUtf8(folder.file(L"t.db"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, GatheredWritesVfs()),
              SQLITE_OK);
    ASSERT_EQ(ExecuteSql(db, "pragma cache_size=5; create table t(id int, text long, primary key(id));"), SQLITE_OK);
    auto fill = [&](int from, int to) {
        ExecuteSql(db, "begin immediate;");
        SqlStatement insert(db, "insert into t values(?,?);");
        for (int i = from; i < to; ++i) {
            insert.Bind(1, (i * 7919) % 100003);
            insert.Bind(2, std::string(50 + i % 200, static_cast<char>('a' + i % 26)));
            insert.Step();
            insert.Reset();
        }
    };
    fill(0, 20000);
    ASSERT_EQ(ExecuteSql(db, "commit;"), SQLITE_OK);
    fill(20000, 30000);
    ASSERT_EQ(ExecuteSql(db, "rollback;"), SQLITE_OK);
    sqlite3_close(db);

    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &plain, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    {
        SqlStatement check(plain, "pragma integrity_check;");
        ASSERT_EQ(check.Step(), SQLITE_ROW);
        EXPECT_EQ(check.ColumnText(0), "ok");
        SqlStatement count(plain, "select count(*), sum(length(text)) from t;");
        ASSERT_EQ(count.Step(), SQLITE_ROW);
        EXPECT_EQ(count.ColumnInt64(0), 20000);
        int64_t length = 0;
        for (int i = 0; i < 20000; ++i) length += 50 + i % 200;
        EXPECT_EQ(count.ColumnInt64(1), length);
    }
    sqlite3_close(plain);
}

// A flush whose write fails keeps its bytes: the calls that need them on the
// file report the failure until a write succeeds, and then the file holds
// every byte SQLite was told was written. The size hint SQLite sends on a
// cache spill, whose answer it ignores, flushes nothing.
TEST(GatheredWritesVfs, AFailedFlushKeepsItsBytesAndIsReported) {
    const char kOverFault[] = "gathered-writes-over-fault";
    ASSERT_TRUE(RegisterGatheredWritesVfs(kOverFault, sqlite3_vfs_find(FaultVfs())));
    sqlite3_vfs* layer = sqlite3_vfs_find(kOverFault);
    enum Call { Hint, Sync, Size, Read, Unlock, Write, Truncate };
    struct Case {
        const char* name;
        std::vector<Call> calls;  // after the first of them, the disk works again
        int failing;              // which call answers the failed write (-1: none)
    };
    const std::vector<Case> cases = {
        {"size hint, then sync", {Hint, Sync}, -1},
        {"sync, sync again", {Sync, Sync}, 0},
        {"sync, then size", {Sync, Size, Sync}, 0},
        {"sync, then a read elsewhere", {Sync, Read, Sync}, 0},
        {"sync, then unlock", {Sync, Unlock, Sync}, 0},
        {"sync, then a write elsewhere", {Sync, Write, Sync}, 0},
        {"truncate, then sync", {Truncate, Sync}, 0},
    };
    ScratchFolder folder;
    for (size_t c = 0; c < cases.size(); ++c) {
        const Case& test = cases[c];
        std::wstring path = folder.file(L"f" + std::to_wstring(c));
        std::string data = Bytes(8192, 'k');
        std::vector<int> answers;
        {
            VfsFile f(layer, WideToUtf8(path));
            ASSERT_TRUE(f.opened());
            ASSERT_EQ(f.m().xWrite(f.file(), data.data(), 8192, 0), SQLITE_OK);
            ArmFault({FaultOp::Write, 1, SQLITE_FULL, true});
            for (size_t i = 0; i < test.calls.size(); ++i) {
                if (i == 1) ClearFault();
                sqlite3_int64 size = 0, hint = 65536;
                char byte = 0;
                switch (test.calls[i]) {
                    case Hint: f.m().xFileControl(f.file(), SQLITE_FCNTL_SIZE_HINT, &hint); answers.push_back(0); break;
                    case Sync: answers.push_back(f.m().xSync(f.file(), SQLITE_SYNC_NORMAL)); break;
                    case Size: answers.push_back(f.m().xFileSize(f.file(), &size)); break;
                    case Read: answers.push_back(f.m().xRead(f.file(), &byte, 1, 60000) & 0xff); break;
                    case Unlock: answers.push_back(f.m().xUnlock(f.file(), SQLITE_LOCK_NONE)); break;
                    case Write: answers.push_back(f.m().xWrite(f.file(), "z", 1, 20000)); break;
                    case Truncate: answers.push_back(f.m().xTruncate(f.file(), 16384)); break;
                }
            }
            ClearFault();
        }
        for (size_t i = 0; i < answers.size(); ++i) {
            if (static_cast<int>(i) == test.failing) {
                EXPECT_EQ(answers[i], SQLITE_FULL) << test.name << ", call " << i;
            } else if (test.calls[i] != Read) {
                EXPECT_EQ(answers[i], SQLITE_OK) << test.name << ", call " << i;
            }
        }
        EXPECT_TRUE(ReadFileBytes(path).substr(0, 8192) == data) << test.name << ": written bytes are missing";
    }
}

// A write-ahead log is written where SQLite says, at once, not gathered.
TEST(GatheredWritesVfs, AWriteAheadLogPassesStraightThrough) {
    const char kOverFault[] = "gathered-writes-over-fault";
    ASSERT_TRUE(RegisterGatheredWritesVfs(kOverFault, sqlite3_vfs_find(FaultVfs())));
    ScratchFolder folder;
    VfsFile log(sqlite3_vfs_find(kOverFault), WideToUtf8(folder.file(L"t.db-wal")), SQLITE_OPEN_WAL);
    ASSERT_TRUE(log.opened());
    ArmFault({});
    std::string frame = Bytes(4120, 'w');
    ASSERT_EQ(log.m().xWrite(log.file(), frame.data(), 4120, 32), SQLITE_OK);
    EXPECT_EQ(FaultCalls(FaultOp::Write), 1);
    ClearFault();
}
