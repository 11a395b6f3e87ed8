#include "searchui/result_list.h"

#include <gtest/gtest.h>

#include "searchui/result_popup.h"
#include "searchui/result_store.h"
#include "searchui/ui_state.h"
#include "tests/searchui/gdiplus_scope.h"
#include "tests/support/scratch.h"

namespace {

class ResultListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, popup_.Create(nullptr));
        UiState().list = popup_.list().hwnd();
        UiState().notFound = false;
        ResultStore::Instance().Clear();
    }
    void TearDown() override {
        UiState() = SearchUiState{};
        ResultStore::Instance().Clear();
        popup_.DestroyWindow();
    }

    CStartListViewCtrl& list() { return popup_.list(); }

    void AddRow(int row, const std::wstring& name, const std::wstring& path) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<wchar_t*>(name.c_str());
        ::SendMessageW(list().hwnd(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        ResultStore::Instance().Add(row, name, path);
    }

    void Fill(int rows) {
        for (int i = 0; i < rows; ++i) AddRow(i, L"row" + std::to_wstring(i), files_.file(L"row" + std::to_wstring(i) + L".txt"));
        popup_.Place(RECT{0, 0, 648, 124}, 0);
    }

    void KeyDown(WPARAM key) { ::SendMessageW(list().hwnd(), WM_KEYDOWN, key, 0); }

    GdiplusScope gdiplus_;
    ScratchDataFolder data_;
    ScratchFolder files_;
    CResultPopup popup_;
};

TEST_F(ResultListTest, RowsAreFortyPixelsHigh) {
    Fill(3);
    RECT r{};
    r.left = LVIR_BOUNDS;
    ::SendMessageW(list().hwnd(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(40, r.bottom - r.top);
}

TEST_F(ResultListTest, DownAndUpWrapAroundTwelveRows) {
    Fill(12);
    list().SelectRow(11);
    KeyDown(VK_DOWN);
    EXPECT_EQ(0, list().SelectedRow());
    EXPECT_EQ(0, ListView_GetTopIndex(list().hwnd()));

    KeyDown(VK_UP);
    EXPECT_EQ(11, list().SelectedRow());
    EXPECT_GT(ListView_GetTopIndex(list().hwnd()), 0);
    RECT last{}, client{};
    last.left = LVIR_BOUNDS;
    ::SendMessageW(list().hwnd(), LVM_GETITEMRECT, 11, reinterpret_cast<LPARAM>(&last));
    ::GetClientRect(list().hwnd(), &client);
    EXPECT_LT(last.top, client.bottom);

    KeyDown(VK_UP);
    EXPECT_EQ(10, list().SelectedRow());
    list().SelectRow(3);
    KeyDown(VK_DOWN);
    EXPECT_EQ(4, list().SelectedRow());
}

TEST_F(ResultListTest, AltPaging) {
    Fill(20);
    const int page = ListView_GetCountPerPage(list().hwnd());
    ::SendMessageW(list().hwnd(), WM_SYSKEYDOWN, VK_END, 0);
    EXPECT_EQ(20 - page, list().SelectedRow());
    ::SendMessageW(list().hwnd(), WM_SYSKEYDOWN, VK_HOME, 0);
    EXPECT_EQ(0, list().SelectedRow());
    ::SendMessageW(list().hwnd(), WM_SYSKEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(page, list().SelectedRow());
    ::SendMessageW(list().hwnd(), WM_SYSKEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(0, list().SelectedRow());
}

TEST_F(ResultListTest, NotFoundRowOpensNothing) {
    AddRow(0, L"qqq", L"");
    ResultStore::Instance().Clear();
    ResultStore::Instance().Add(0, L"x", files_.file(L"x.txt"));
    UiState().notFound = true;
    list().SelectRow(0);
    EXPECT_EQ(-1, list().OpenEntry(L"ByReturn", 1));
    EXPECT_EQ(-1, list().OpenEntry(L"QuickKey", 0));
}

TEST_F(ResultListTest, DeleteMovesTheFileToTheRecycleBinAndRowsUp) {
    Fill(3);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(WriteFileBytes(files_.file(L"row" + std::to_wstring(i) + L".txt"), "x"));
    list().SelectRow(1);
    list().DeleteEntry();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(files_.file(L"row1.txt").c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(files_.file(L"row2.txt").c_str()));
    EXPECT_EQ(2, list().RowCount());
    EXPECT_EQ(files_.file(L"row2.txt"), ResultStore::Instance().Path(1));
    EXPECT_EQ(L"row2", ResultStore::Instance().Name(1));
    EXPECT_EQ(1, list().SelectedRow());
}

TEST_F(ResultListTest, DeleteOnTheNotFoundRowTouchesNoFile) {
    ASSERT_TRUE(WriteFileBytes(files_.file(L"keep.txt"), "x"));
    AddRow(0, files_.file(L"keep.txt"), L"");
    ResultStore::Instance().Clear();
    UiState().notFound = true;
    list().SelectRow(0);
    list().DeleteEntry();
    EXPECT_EQ(0, list().RowCount());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(files_.file(L"keep.txt").c_str()));
}

TEST_F(ResultListTest, DeleteLeavesFoldersAlone) {
    const std::wstring folder = files_.file(L"folder");
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    AddRow(0, L"folder", folder);
    list().SelectRow(0);
    list().DeleteEntry();
    EXPECT_EQ(0, list().RowCount());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(folder.c_str()));
}

}  // namespace
