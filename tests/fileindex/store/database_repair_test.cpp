// A damaged category database, found when it is opened or by the first
// statement that reads the damage: the file is kept once beside it, the
// database is made anew and asks to be indexed again, and the other
// categories keep their rows.
#include <windows.h>

#include <string>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "fileindex/store/category_database.h"
#include "fileindex/store/database_repair.h"
#include "tests/fileindex/index_fixture.h"

namespace {

std::vector<std::wstring> Paths(const wchar_t* folder, const wchar_t* extension, int count) {
    std::vector<std::wstring> paths;
    for (int i = 0; i < count; ++i)
        paths.push_back(std::wstring(L"c:\\") + folder + L"\\item " + std::to_wstring(i) + extension);
    return paths;
}

int64_t AllRows(sqlite3* db) {
    int64_t total = 0;
    for (int t = 0; t < kIndexTables; ++t) total += CountRows(db, "fileindex" + std::to_string(t));
    return total;
}

std::string RandomBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// Ways a file gets damaged while the program is not running.
struct Damage {
    const char* name;
    std::string (*apply)(const std::string& file);
};

const Damage kDamages[] = {
    {"random bytes", [](const std::string& file) { return RandomBytes(file.size(), 7); }},
    {"cut to a third", [](const std::string& file) { return file.substr(0, file.size() / 3); }},
    {"pages overwritten after the first",
     [](const std::string& file) { return file.substr(0, 4096) + RandomBytes(file.size() - 4096, 11); }},
};

class DatabaseRepair : public IndexFixture {
protected:
    void Fill() {
        Insert(L"document", Paths(L"docs", L".doc", 3000));
        Insert(L"music", Paths(L"songs", L".mp3", 500));
    }
    std::wstring File() { return CategoryDatabasePath(L"document"); }
    void ExpectSound(const std::string& at) {
        EXPECT_EQ(QueryText(db(L"document"), "pragma integrity_check;"), "ok") << at;
        EXPECT_EQ(AllRows(db(L"document")), 0) << at;
        EXPECT_EQ(AllRows(db(L"music")), 500) << at << ": another category lost rows";
        EXPECT_TRUE(CFileIndex::Instance().TakeRescanRequest()) << at;
        EXPECT_FALSE(CFileIndex::Instance().TakeRescanRequest()) << at << ": one request";
        Insert(L"document", Paths(L"again", L".doc", 10));
        EXPECT_EQ(AllRows(db(L"document")), 10) << at;
        EXPECT_EQ(RaisePriority(L"document", L"c:\\again\\item 3.doc"), 0) << at;
    }
};

}  // namespace

// Damaged between two runs: opening finds it.
TEST_F(DatabaseRepair, AFileDamagedBeforeItOpensIsMadeAnew) {
    for (const Damage& damage : kDamages) {
        CFileIndex::Instance().TakeRescanRequest();
        Fill();
        CFileIndex::Instance().CloseDatabases();
        std::string damaged = damage.apply(ReadFileBytes(File()));
        ASSERT_TRUE(WriteFileBytes(File(), damaged));
        CFileIndex::Instance().OpenDatabases();
        if (std::string(damage.name) == "pages overwritten after the first") {
            // The schema reads well: the rows read by the names show it.
            EXPECT_FALSE(CFileIndex::Instance().TakeRescanRequest()) << damage.name;
            CFileIndex::Instance().RemakeDamaged();
        }
        EXPECT_EQ(ReadFileBytes(DamagedCopyPath(L"document")), damaged) << damage.name << ": the damaged copy";
        ExpectSound(damage.name);
        CFileIndex::Instance().CloseDatabases();
        ::DeleteFileW(File().c_str());
        CFileIndex::Instance().OpenDatabases();
    }
}

// Damaged while the program runs: the first statement that reads the damage,
// on either thread's connection, has the database made anew at the next pass.
TEST_F(DatabaseRepair, AFileDamagedWhileOpenIsMadeAnewAtTheNextPass) {
    ASSERT_TRUE(WriteFileBytes(DamagedCopyPath(L"document"), "an older copy"));
    Fill();
    CFileIndex::Instance().CloseDatabases();
    CFileIndex::Instance().OpenDatabases(CFileIndex::NameLoading::Later);
    CFileIndex::Instance().TakeRescanRequest();
    std::string file = ReadFileBytes(File());
    std::string damaged = file.substr(0, 4096) + RandomBytes(file.size() - 4096, 3);
    ASSERT_TRUE(WriteFileBytes(File(), damaged));
    // The raise meets the damage; it is kept for the worker, not lost.
    EXPECT_EQ(RaisePriority(L"document", L"c:\\docs\\item 5.doc"), 0);
    EXPECT_FALSE(CFileIndex::Instance().TakeRescanRequest()) << "made anew only by the worker";
    CFileIndex::Instance().RemakeDamaged();
    EXPECT_EQ(ReadFileBytes(DamagedCopyPath(L"document")), damaged) << "the older copy is replaced";
    ExpectSound("while open");
    CFileIndex::Instance().RemakeDamaged();
    EXPECT_FALSE(CFileIndex::Instance().TakeRescanRequest()) << "nothing damaged any more";
}
