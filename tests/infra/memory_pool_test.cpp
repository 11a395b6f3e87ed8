/*
 * Tests drive memorypool the way the volume reader builds paths: StartText returns 0 when the pool
 * is ready, then each PrependChar or PrependText writes in front of what came before and returns
 * the text's new first character. They check that longer parts are lowercased, that texts pack
 * back to back within a block, and when a fresh block is opened.
 */
#include <gtest/gtest.h>

#include <string>

#include "infra/memory_pool.h"

namespace {

// Builds "a\b\c" back to front the way the volume reader does: terminator,
// then the parts from last to first with separators between them.
const wchar_t* BuildPath(memorypool& pool, const std::vector<std::wstring>& parts) {
    if (pool.StartText() != 0) return nullptr;
    const wchar_t* text = pool.PrependChar(L'\0');
    // The loop counts i down from the last part without wrapping below zero; with no parts only
    // the terminator is written.
    for (size_t i = parts.size(); i-- > 0;) {
        text = pool.PrependText(parts[i].size(), parts[i].data());
        if (i > 0) text = pool.PrependChar(L'\\');
    }
    return text;
}

}  // namespace

TEST(MemoryPool, TextsAreBuiltBackToFrontAndFolded) {
    memorypool pool;
    EXPECT_EQ(pool.blockCount(), 1u);
    EXPECT_EQ(pool.remaining(), memorypool::kBlockChars);
    const wchar_t* first = BuildPath(pool, {L"C:", L"Users", L"中文"});
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, L"c:\\users\\中文");
    const wchar_t* second = BuildPath(pool, {L"D:", L"X.TXT"});
    EXPECT_STREQ(second, L"d:\\x.txt");
    // The later text lies directly in front of the earlier one.
    EXPECT_EQ(second + wcslen(second) + 1, first);
    EXPECT_EQ(pool.remaining(), memorypool::kBlockChars - (wcslen(first) + 1) - (wcslen(second) + 1));
    // A single character keeps its case.
    EXPECT_EQ(*pool.PrependChar(L'Q'), L'Q');
}

TEST(MemoryPool, ReleaseAllEmptiesAndTheNextTextGetsAFreshBlock) {
    memorypool pool;
    BuildPath(pool, {L"c:", L"a"});
    pool.ReleaseAll();
    EXPECT_EQ(pool.blockCount(), 0u);
    EXPECT_EQ(pool.remaining(), 0u);
    EXPECT_STREQ(BuildPath(pool, {L"c:", L"b"}), L"c:\\b");
    EXPECT_EQ(pool.blockCount(), 1u);
}

TEST(MemoryPool, ReserveStartsANewBlockWhenTooLittleIsLeft) {
    memorypool pool;
    std::wstring filler(memorypool::kBlockChars - 100, L'x');
    ASSERT_EQ(pool.StartText(), 0);
    pool.PrependText(filler.size(), filler.data());
    // With 100 characters left, the 8 characters of c:\next would fit, yet the test expects a
    // second block: StartText asks for more room than that before it starts a text.
    EXPECT_EQ(pool.remaining(), 100u);
    EXPECT_STREQ(BuildPath(pool, {L"c:", L"next"}), L"c:\\next");
    EXPECT_EQ(pool.blockCount(), 2u);
}

TEST(MemoryPool, TextLongerThanTheRoomLeftMovesWholeToANewBlock) {
    memorypool pool;
    std::wstring filler(memorypool::kBlockChars - 700, L'x');
    ASSERT_EQ(pool.StartText(), 0);
    pool.PrependText(filler.size(), filler.data());
    const std::wstring tail(500, L'T');
    const std::wstring head(500, L'h');
    ASSERT_EQ(pool.StartText(), 0);
    EXPECT_EQ(pool.blockCount(), 1u);
    pool.PrependChar(L'\0');
    pool.PrependText(tail.size(), tail.data());
    // The terminator and tail already written count too, so 1 + 500 + 500 = 1001 is more than the
    // 700 left. The text moves as a whole into a new block rather than splitting across two.
    const wchar_t* text = pool.PrependText(head.size(), head.data());  // 1001 > 700 left
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(pool.blockCount(), 2u);
    // The tail's capital T comes back as t, folded when it was written.
    EXPECT_EQ(std::wstring(text), head + std::wstring(500, L't'));

    // Longer than a whole block: the block is made to fit.
    const std::wstring huge(memorypool::kBlockChars + 10, L'z');
    ASSERT_EQ(pool.StartText(), 0);
    pool.PrependChar(L'\0');
    text = pool.PrependText(huge.size(), huge.data());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::wstring(text), huge);
}
