/*
 * Tests the built-in table of shell folders. FindShellFolders appends every entry whose name
 * contains the keyword, matching case and spaces exactly, in table order, and returns how many
 * hits the list then holds. IsShellFolderName wants a whole name. ShellFolderIcon returns an icon
 * even for names outside the table, and the caller owns and destroys it.
 */
#include <gtest/gtest.h>

#include "catalog/shell_folders.h"

namespace {

std::vector<std::wstring> Names(const std::vector<SoftwareHit>& hits) {
    std::vector<std::wstring> names;
    for (const SoftwareHit& hit : hits) names.push_back(hit.name);
    return names;
}

}  // namespace

TEST(ShellFolders, FindsByContainedTextInTableOrder) {
    struct Case {
        const wchar_t* keyword;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"我的", {L"我的电脑", L"我的文档"}},
        {L"控制", {L"控制面板"}},
        {L"Web", {L"Web 文件夹"}},
        {L"web", {}},
        {L"网", {L"网络连接", L"网上邻居"}},
        {L"我的电脑 ", {}},
    };
    for (const auto& c : cases) {
        std::vector<SoftwareHit> hits;
        // The return equals the expected count only because hits starts empty each time. "web"
        // finding nothing shows the match keeps letter case.
        EXPECT_EQ(FindShellFolders(c.keyword, hits), static_cast<int>(c.names.size()));
        EXPECT_EQ(Names(hits), c.names) << c.keyword;
    }
}

TEST(ShellFolders, HitsCarryExplorerArguments) {
    std::vector<SoftwareHit> hits{{L"qq", L"c:\\qq.exe"}};
    // One hit was already there, so 2 is the list size after adding one. The new hit's target is
    // an explorer argument string: " /N," followed by the folder's shell namespace path.
    EXPECT_EQ(FindShellFolders(L"控制面板", hits), 2);  // counts what the list holds afterwards
    EXPECT_EQ(hits[1].target,
              L" /N,::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\::{21EC2020-3AEA-1069-A2DD-08002B30309D}");
    hits.clear();
    FindShellFolders(L"回收站", hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].target, L" /N,::{645FF040-5081-101B-9F08-00AA002F954E}");
}

TEST(ShellFolders, NamesAreExact) {
    EXPECT_TRUE(IsShellFolderName(L"我的电脑"));
    EXPECT_TRUE(IsShellFolderName(L"Web 文件夹"));
    EXPECT_FALSE(IsShellFolderName(L"我的"));
    EXPECT_FALSE(IsShellFolderName(L"web 文件夹"));
    EXPECT_FALSE(IsShellFolderName(L""));
}

TEST(ShellFolders, IconsBelongToTheCaller) {
    for (const wchar_t* name : {L"我的电脑", L"回收站", L"not a folder"}) {
        HICON icon = ShellFolderIcon(name);
        ASSERT_NE(icon, nullptr) << name;
        // DestroyIcon succeeding shows each handle is a separate icon for the caller to free.
        EXPECT_TRUE(::DestroyIcon(icon)) << name;
    }
}
