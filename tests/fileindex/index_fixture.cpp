/*
 * Prepares the process-wide index for each test with its databases open, hidden files not shown
 * and no recent or hot folders. This way no setting or ranking bonus left by one test changes the
 * next. TearDown closes the databases and resets the setting again. The query helpers read the raw
 * SQLite tables directly.
 */
#include "tests/fileindex/index_fixture.h"

#include <windows.h>

#include "catalog/sysinfo/text.h"
#include "shell/client_info.h"

void IndexFixture::SetUp() {
    ClientInfo::Instance().showHiddenFiles = 0;
    CFileIndex& index = CFileIndex::Instance();
    index.BuildExtensionTable();
    index.OpenDatabases();
    index.SetRecentFolders({});
    index.SetHotFolders({});
}

void IndexFixture::TearDown() {
    CFileIndex::Instance().CloseDatabases();
    ClientInfo::Instance().showHiddenFiles = 0;
}

void IndexFixture::Insert(const wchar_t* category, const std::vector<std::wstring>& paths,
                          const std::vector<int>* hidden) {
    std::deque<PendingEntry> entries;
    for (const auto& p : paths) entries.push_back(PendingEntry{p, 0});
    // Passes a copy of the flags, or a null pointer when none were given. The insert counter is
    // discarded.
    std::vector<int> flags = hidden ? *hidden : std::vector<int>{};
    int32_t counter = 0;
    ASSERT_EQ(InsertRecords(db(category), entries, hidden ? &flags : nullptr, counter), 0);
}

std::wstring IndexFixture::MakeFile(const std::wstring& relative) {
    std::wstring path = files_.path() + relative;
    // Creates each folder between the scratch root and the file, one separator at a time. For
    // "d1\a.txt" it creates the root plus "d1". Creating a folder that already exists fails and is
    // ignored.
    for (size_t at = files_.path().size(); (at = path.find(L'\\', at)) != std::wstring::npos; ++at) {
        ::CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    }
    EXPECT_TRUE(WriteFileBytes(path, "x"));
    return LowerKeepWide(path);
}

int64_t QueryInt(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    int64_t value = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

std::string QueryText(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        // Copies by byte count, so the value keeps any NUL inside it. A NULL column or no row
        // leaves it empty.
        if (text) value.assign(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return value;
}

int64_t CountRows(sqlite3* db, const std::string& sqlTail) { return QueryInt(db, "select count(*) from " + sqlTail); }
