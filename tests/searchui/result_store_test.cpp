/*
 * Checks ResultStore on an instance of its own: Add at an index replaces what is there, reads
 * outside the rows give empty text, and Remove shifts later rows up by one.
 */
#include "searchui/result_store.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultStore, AddReplacesAndAnswersEmptyForMissingRows) {
    ResultStore store;
    store.Add(0, L"a", L"c:\\a.txt");
    store.Add(0, L"b", L"c:\\b.txt");
    EXPECT_EQ(L"b", store.Name(0));
    EXPECT_EQ(L"c:\\b.txt", store.Path(0));
    EXPECT_FALSE(store.Has(1));
    EXPECT_EQ(L"", store.Name(-1));
    EXPECT_EQ(L"", store.Path(7));
}

TEST(ResultStore, RemoveMovesLaterRowsUp) {
    ResultStore store;
    for (int i = 0; i < 5; ++i) store.Add(i, std::to_wstring(i), L"p" + std::to_wstring(i));
    // Removing row 1 of five leaves four, with the old rows 2 to 4 now at 1 to 3.
    store.Remove(1);
    ASSERT_EQ(4u, store.size());
    EXPECT_EQ(L"0", store.Name(0));
    EXPECT_EQ(L"2", store.Name(1));
    EXPECT_EQ(L"p4", store.Path(3));
    EXPECT_FALSE(store.Has(4));
    store.Remove(-1);  // no selection: nothing is lost
    EXPECT_EQ(4u, store.size());
    store.Clear();
    EXPECT_EQ(0u, store.size());
}

}  // namespace
