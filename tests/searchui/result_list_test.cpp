/*
 * Drives the result pop-up's list through window messages: row height, keyboard movement with
 * wrap-around and Alt paging, and opening or deleting the selected entry. Each row goes into the
 * control and into ResultStore at the same index, so the list text and the stored name and path
 * stay in step. The delete tests check the file system afterwards, and one of them answers the
 * confirmation dialog from a second thread.
 */
#include "searchui/result_list.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <thread>

#include "tests/searchui/popup_fixture.h"

namespace {

class ResultListTest : public PopupFixture {
protected:
    CStartListViewCtrl& list() { return popup_.list(); }

    // Inserts at the given index into both the control and the store; Fill adds rows in increasing
    // order, so the indices in the two agree.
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
};

TEST_F(ResultListTest, RowsAreFortyPixelsHigh) {
    Fill(3);
    RECT r{};
    // LVM_GETITEMRECT reads which part of the row to measure from left before it writes the
    // rectangle back, so LVIR_BOUNDS goes there.
    r.left = LVIR_BOUNDS;
    ::SendMessageW(list().hwnd(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(40, r.bottom - r.top);
}

TEST_F(ResultListTest, DownAndUpWrapAroundTwelveRows) {
    Fill(12);
    list().SelectRow(11);
    // Down on the last of twelve rows wraps to the first, at the top of the list; Up from there
    // wraps back and scrolls so the last row's top lies inside the client area.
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
    // Alt+End selects the first row of the last page, 20 minus one page; Alt+Page Down moves one
    // page from the top.
    EXPECT_EQ(20 - page, list().SelectedRow());
    ::SendMessageW(list().hwnd(), WM_SYSKEYDOWN, VK_HOME, 0);
    EXPECT_EQ(0, list().SelectedRow());
    ::SendMessageW(list().hwnd(), WM_SYSKEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(page, list().SelectedRow());
    ::SendMessageW(list().hwnd(), WM_SYSKEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(0, list().SelectedRow());
}

TEST_F(ResultListTest, NotFoundRowOpensNothing) {
    // The store holds a real file at row 0, so only the notFound flag keeps OpenEntry from opening
    // it; both ways answer -1.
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
    // With a working recycle bin, only the selected file leaves its folder. The store moves row 2
    // up to index 1, and the selection stays at index 1, now on that row.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(files_.file(L"row1.txt").c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(files_.file(L"row2.txt").c_str()));
    EXPECT_EQ(2, list().RowCount());
    EXPECT_EQ(files_.file(L"row2.txt"), ResultStore::Instance().Path(1));
    EXPECT_EQ(L"row2", ResultStore::Instance().Name(1));
    EXPECT_EQ(1, list().SelectedRow());
}

struct FoundDialog {
    HWND except;
    HWND found;
};

BOOL CALLBACK FindOtherDialog(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<FoundDialog*>(lp);
    wchar_t cls[16] = {};
    ::GetClassNameW(hwnd, cls, 16);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    // A window counts only if it is visible, has the standard dialog class, belongs to this
    // process and is not the excluded one; returning FALSE ends the enumeration at the first
    // match.
    if (hwnd == search->except || pid != ::GetCurrentProcessId() || !::IsWindowVisible(hwnd) ||
        std::wstring(cls) != L"#32770")
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

// Answers the first dialog of this process other than `except` that shows
// within five seconds; false when none came.
bool AnswerDialog(HWND except, WORD answer) {
    for (int i = 0; i < 50; ++i) {
        FoundDialog search{except, nullptr};
        ::EnumWindows(&FindOtherDialog, reinterpret_cast<LPARAM>(&search));
        // Posted rather than sent, so this thread never waits on the dialog's thread.
        if (search.found) {
            ::PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
            return true;
        }
        ::Sleep(100);
    }
    return false;
}

// A file the bin cannot take goes for good only once the user said so. Wine
// keeps its recycle bin under XDG_DATA_HOME: a place where no folder can be
// made turns the bin off for this process, as a drive without a bin would.
TEST_F(ResultListTest, DeleteAsksBeforeAFileIsLostForGood) {
    // Set before any delete, so the bin is already unusable when DeleteEntry tries it.
    ASSERT_EQ(0, _wputenv(L"XDG_DATA_HOME=/proc/quendo-no-recycle-bin"));
    for (WORD answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDNO ? "answered no" : "answered yes");
        const std::wstring file = files_.file(L"only-copy.txt");
        ASSERT_TRUE(WriteFileBytes(file, "the only copy"));
        AddRow(0, L"only-copy", file);
        popup_.Place(RECT{0, 0, 648, 124}, 0);
        bool asked = false;
        // The helper thread must be running before DeleteEntry, since the dialog shows while that
        // call is under way; the pop-up itself is excluded from the search.
        std::thread user([&] { asked = AnswerDialog(popup_.hwnd(), answer); });
        list().DeleteEntry();
        user.join();
        EXPECT_TRUE(asked);
        // No keeps the file and yes removes it. The store and the list are emptied so that the
        // second round starts with one row again.
        EXPECT_EQ(answer == IDNO, ::GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES);
        ResultStore::Instance().Clear();
        ListView_DeleteAllItems(list().hwnd());
    }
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
    // The folder's row goes, but the folder stays on disk.
    EXPECT_EQ(0, list().RowCount());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(folder.c_str()));
}

}  // namespace
