#pragma once
// A data folder of its own with the six category databases open in the
// process-wide index, plus helpers to look at the raw tables.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "fileindex/file_index.h"
#include "fileindex/store/index_database.h"
#include "tests/support/scratch.h"

class IndexFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    sqlite3* db(const wchar_t* category) { return CFileIndex::Instance().Database(category); }
    // Stores the paths in one batch with score 0.
    void Insert(const wchar_t* category, const std::vector<std::wstring>& paths,
                const std::vector<int>* hidden = nullptr);
    // Creates the file (and its folders) in the scratch folder; the folded path.
    std::wstring MakeFile(const std::wstring& relative);

    ScratchDataFolder data_;
    ScratchFolder files_;
};

int64_t CountRows(sqlite3* db, const std::string& sqlTail);
// Integer of the first column of the first row, or -1.
int64_t QueryInt(sqlite3* db, const std::string& sql);
std::string QueryText(sqlite3* db, const std::string& sql);
