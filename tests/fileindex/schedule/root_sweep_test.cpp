#include "fileindex/schedule/root_sweep.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "catalog/sysinfo/text.h"
#include "fileindex/file_index.h"
#include "tests/fileindex/index_fixture.h"

namespace {

std::string Utf8(const std::wstring& text) { return WideToUtf8(text); }

// Rows of the path in every table of the category.
int64_t Rows(const wchar_t* category, const std::wstring& path) {
    int64_t total = 0;
    for (int t = 0; t < 5; ++t) {
        total += CountRows(CFileIndex::Instance().Database(category),
                           "fileindex" + std::to_string(t) + " where fullpath='" + Utf8(path) + "'");
    }
    return total;
}

int64_t Priority(const wchar_t* category, const std::wstring& path) {
    return QueryInt(CFileIndex::Instance().Database(category),
                    "select priority from fileindex0 where fullpath='" + Utf8(path) + "'");
}

bool Named(const wchar_t* category, const std::string& keyword) {
    NameTable* names = CFileIndex::Instance().Names(CFileIndex::Instance().Database(category));
    return names && !names->Find(keyword, false, true, 10).empty();
}

class RootSweep : public IndexFixture {};

}  // namespace

// Files removed from the root while its changes were lost, in several
// categories, a whole folder among them: their rows leave the databases and
// the names; the rows of files still there stay with their use counts, and
// rows outside the root are not looked at.
TEST_F(RootSweep, RowsOfRemovedFilesUnderTheRootGoTheOthersKeepTheirCounts) {
    const std::wstring root = LowerKeepWide(files_.path());
    const std::wstring kept = MakeFile(L"kept.doc"), gone = MakeFile(L"gone.doc");
    const std::wstring folder = MakeFile(L"old\\deep\\report.doc"), song = MakeFile(L"old\\song.mp3");
    const std::wstring keptSong = MakeFile(L"tune.mp3");
    const std::wstring outside = L"c:\\elsewhere-never-made\\away.doc";
    Insert(L"document", {kept, gone, folder, outside});
    Insert(L"music", {song, keptSong});
    for (int i = 0; i < 3; ++i) ASSERT_EQ(RaisePriority(L"document", kept), 0);
    const int64_t keptPriority = Priority(L"document", kept);
    ASSERT_TRUE(::DeleteFileW(gone.c_str()));
    ASSERT_TRUE(::DeleteFileW(folder.c_str()));
    ASSERT_TRUE(::RemoveDirectoryW((files_.path() + L"old\\deep").c_str()));
    ASSERT_TRUE(::DeleteFileW(song.c_str()));
    ASSERT_TRUE(::RemoveDirectoryW((files_.path() + L"old").c_str()));
    ASSERT_TRUE(Named(L"document", "gone.doc"));

    EXPECT_EQ(SweepRoot(db(L"document"), root), 2);
    EXPECT_EQ(SweepRoot(db(L"music"), root), 1);
    EXPECT_EQ(Rows(L"document", gone), 0);
    EXPECT_EQ(Rows(L"document", folder), 0);
    EXPECT_EQ(Rows(L"music", song), 0);
    EXPECT_EQ(Rows(L"document", kept), 1);
    EXPECT_EQ(Priority(L"document", kept), keptPriority);
    EXPECT_EQ(Rows(L"music", keptSong), 1);
    EXPECT_EQ(Rows(L"document", outside), 1);
    EXPECT_FALSE(Named(L"document", "gone.doc"));
    EXPECT_FALSE(Named(L"document", "report.doc"));
    EXPECT_FALSE(Named(L"music", "song.mp3"));
    EXPECT_TRUE(Named(L"document", "kept.doc"));
    EXPECT_TRUE(Named(L"music", "tune.mp3"));
    EXPECT_EQ(SweepRoot(db(L"document"), root), 0);
}

// A root of many rows is read in chunks and over all five tables, a path
// stored twice (in two tables) going from both; a root that cannot be reached
// (a drive gone) loses nothing, whatever its files seem to say.
TEST_F(RootSweep, EveryTableIsReadInChunksAndAnUnreachableRootKeepsItsRows) {
    const std::wstring root = LowerKeepWide(files_.path());
    auto file = [&](const wchar_t* head, int i) { return root + head + std::to_wstring(i) + L".doc"; };
    // Tables 0 and 1 of the first batch, then table 0 of the second, whose
    // last path goes to table 1 beside its first row in table 0.
    std::vector<std::wstring> first, second;
    for (int i = 0; i < 45000; ++i) first.push_back(file(L"f", i));
    for (int i = 0; i < 40002; ++i) second.push_back(file(L"g", i));
    const std::wstring twice = file(L"f", 3);
    second.push_back(twice);
    Insert(L"document", first);
    Insert(L"document", second);
    ASSERT_EQ(Rows(L"document", twice), 2);
    ASSERT_EQ(CountRows(db(L"document"), "fileindex1"), 4999);
    const std::wstring away = L"q:\\gone\\x.doc";
    Insert(L"document", {away});

    auto gone = [&](const std::wstring& path) {
        return path == twice || (path.size() > 5 && path.compare(path.size() - 5, 5, L"7.doc") == 0);
    };
    EXPECT_EQ(SweepRoot(db(L"document"), root, gone), 4500 + 4000 + 2);
    EXPECT_EQ(Rows(L"document", twice), 0);
    EXPECT_EQ(Rows(L"document", file(L"f", 44997)), 0);
    EXPECT_EQ(Rows(L"document", file(L"g", 40001)), 1);
    EXPECT_EQ(CountRows(db(L"document"), "fileindex1"), 4999 - 500 - 1);
    EXPECT_EQ(SweepRoot(db(L"document"), L"q:\\", [](const std::wstring&) { return true; }), 0);
    EXPECT_EQ(Rows(L"document", away), 1);
}
