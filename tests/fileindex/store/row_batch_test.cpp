#include "fileindex/store/row_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "fileindex/store/index_database.h"

namespace {

std::string Show(const std::wstring& path) { return WideToUtf8(path); }

}  // namespace

// A row carries exactly the values the database columns take from the path:
// the folded UTF-8 text the system's converter makes (surrogates, stray
// halves and all), its id, and the file name as the run-time splitter cuts it.
TEST(RowBatch, RowsCarryTheColumnValuesOfTheirPath) {
    struct Case {
        std::wstring path;
        const char* name;  // UTF-8; null: whatever follows the last separator
    } cases[] = {
        {L"C:\\Photos\\{Holiday}.JPG", "{holiday}.jpg"},
        {L"c:\\工作\\年度报告.docx", "\xE5\xB9\xB4\xE5\xBA\xA6\xE6\x8A\xA5\xE5\x91\x8A.docx"},
        {L"c:\\x\\\U0001F600 emoji.txt", "\xF0\x9F\x98\x80 emoji.txt"},
        {std::wstring(L"c:\\x\\half") + wchar_t(0xD800) + L".txt", nullptr},
        {std::wstring(L"c:\\x\\") + wchar_t(0xDC00) + L"low.txt", nullptr},
        {L"c:/music/A-B.MP3", "a-b.mp3"},
        {L"D:NoSeparator.doc", "noseparator.doc"},
        {L"plain.doc", "plain.doc"},
        {L"c:\\dir\\", ""},
        {L"", ""},
        {L"c:\\\u00C4\u00DF\\\u00C9t\u00E9.txt", "\xC3\x89t\xC3\xA9.txt"},
        {L"c:\\" + std::wstring(700, L'长') + L"\\" + std::wstring(300, L'A') + L".txt",
         nullptr},  // longer than the converter's pieces
    };
    RowBatch batch;
    for (const Case& c : cases) batch.Add(c.path, 7, c.path.size() % 2 == 0);
    ASSERT_EQ(batch.size(), std::size(cases));
    for (size_t i = 0; i < batch.size(); ++i) {
        const Case& c = cases[i];
        const RowBatch::Row& row = batch[i];
        std::string expected = WideToUtf8(LowerKeepWide(c.path));
        EXPECT_EQ(batch.Path(row), expected) << Show(c.path);
        EXPECT_EQ(row.id, PathId(c.path)) << Show(c.path);
        EXPECT_EQ(row.id, ElfHashBytes(expected)) << Show(c.path);
        std::string name = c.name ? c.name : expected.substr(expected.find_last_of("\\/") + 1);
        EXPECT_EQ(batch.Name(row), name) << Show(c.path);
        EXPECT_EQ(RowBatch::Priority(row), 100000 - 7);
        EXPECT_EQ(row.hidden, c.path.size() % 2 == 0);
    }
}

// Rows leave from the front, move between batches and come back behind
// others in their order, each still with its own text.
TEST(RowBatch, RowsKeepTheirOrderAndTextThroughEveryMove) {
    auto paths = [](int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i < to; ++i) out.push_back("c:\\d\\file" + std::to_string(i) + ".doc");
        return out;
    };
    auto texts = [](const RowBatch& batch) {
        std::vector<std::string> out;
        for (size_t i = 0; i < batch.size(); ++i) out.emplace_back(batch.Path(batch[i]));
        return out;
    };
    RowBatch batch;
    for (int i = 0; i < 10; ++i) batch.Add(L"C:\\D\\File" + std::to_wstring(i) + L".doc", i, false);

    RowBatch front = batch.TakeFront(3);
    EXPECT_EQ(texts(front), paths(0, 3));
    EXPECT_EQ(texts(batch), paths(3, 10));
    batch.DropFront(2);
    EXPECT_EQ(texts(batch), paths(5, 10));
    EXPECT_EQ(batch[0].score, 5);

    front.Append(batch);
    std::vector<std::string> joined = paths(0, 3);
    for (const auto& p : paths(5, 10)) joined.push_back(p);
    EXPECT_EQ(texts(front), joined);

    RowBatch moved = std::move(front);
    EXPECT_EQ(texts(moved), joined);
    EXPECT_TRUE(front.empty());
    front.Add(L"c:\\again.doc", 0, false);
    EXPECT_EQ(texts(front), std::vector<std::string>{"c:\\again.doc"});

    moved.DropFront(99);
    EXPECT_TRUE(moved.empty());
    moved.Add(L"c:\\after.doc", 0, false);
    EXPECT_EQ(texts(moved), std::vector<std::string>{"c:\\after.doc"});
}
