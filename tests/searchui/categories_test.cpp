#include "searchui/categories.h"

#include <gtest/gtest.h>

#include "searchui/popup_geometry.h"

namespace {

TEST(Categories, CtrlLAndCtrlHCycle) {
    struct Case {
        const wchar_t* from;
        const wchar_t* right;
        const wchar_t* left;
    } cases[] = {
        {L"software", L"document", L"other"}, {L"document", L"video", L"software"}, {L"video", L"picture", L"document"},
        {L"picture", L"music", L"video"},     {L"music", L"other", L"picture"},     {L"other", L"software", L"music"},
        {L"none", L"document", L"other"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.right, NextCategory(c.from, true)) << c.from;
        EXPECT_EQ(c.left, NextCategory(c.from, false)) << c.from;
    }
}

TEST(Categories, PlaceholderKeys) {
    EXPECT_STREQ(L"lastMusicSearchString", PlaceholderKey(L"music"));
    EXPECT_STREQ(L"lastViedoSearchString", PlaceholderKey(L"video"));
    EXPECT_EQ(nullptr, PlaceholderKey(L"none"));
}

TEST(PopupRect, HangsUnderTheBoxWithAtMostNineRows) {
    const RECT box{100, 50, 748, 174};
    struct Case {
        int rows;
        int height;
    } cases[] = {{0, 0}, {1, 40}, {9, 360}, {12, 360}};
    for (const Case& c : cases) {
        RECT r = PopupRect(box, c.rows, 40, 4, RECT{0, 0, 1280, 1024});
        EXPECT_EQ(104, r.left);
        EXPECT_EQ(174, r.top);
        EXPECT_EQ(644, r.right - r.left);
        EXPECT_EQ(c.height, r.bottom - r.top) << c.rows;
    }
}

}  // namespace
