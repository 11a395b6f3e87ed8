#include "searchui/list_refill.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/searchui/popup_fixture.h"

namespace {

class ListRefillTest : public PopupFixture {
protected:
    HWND list() { return popup_.list().hwnd(); }

    // Rows named <name><i>.txt in folder <folder>.
    std::vector<ResultEntry> Answer(const std::wstring& name, int from, int to, const std::wstring& folder = L"a") {
        std::vector<ResultEntry> rows;
        for (int i = from; i < to; ++i) {
            std::wstring file = name + std::to_wstring(i) + L".txt";
            rows.push_back(ResultEntry{file, files_.file(folder + L"\\" + file)});
        }
        return rows;
    }

    std::wstring Text(int row) {
        wchar_t buffer[1024] = {};
        ListView_GetItemText(list(), row, 0, buffer, 1024);
        return buffer;
    }
    int Image(int row) {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        ListView_GetItem(list(), &item);
        return item.iImage;
    }

    // The list and the store hold what emptying both and adding every row
    // would give.
    void ExpectFreshFill(const std::vector<ResultEntry>& rows, const std::wstring* notFound) {
        const int count = notFound ? 1 : static_cast<int>(rows.size());
        ASSERT_EQ(count, ListView_GetItemCount(list()));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(notFound ? *notFound : rows[static_cast<size_t>(i)].name, Text(i)) << "row " << i;
            EXPECT_EQ(i, Image(i)) << "row " << i;
        }
        EXPECT_EQ(notFound ? 0u : rows.size(), ResultStore::Instance().size());
        for (size_t i = 0; !notFound && i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].name, ResultStore::Instance().Name(static_cast<int32_t>(i)));
            EXPECT_EQ(rows[i].path, ResultStore::Instance().Path(static_cast<int32_t>(i)));
        }
        EXPECT_EQ(-1, ListView_GetNextItem(list(), -1, LVNI_SELECTED));
        EXPECT_EQ(-1, ListView_GetNextItem(list(), -1, LVNI_FOCUSED));
        if (count > 0) {
            EXPECT_EQ(0, ListView_GetTopIndex(list()));
        }
    }

    // Placed and painted, with `selected` selected and scrolled into view,
    // as after the user moved down the list.
    void ShowWithSelection(int selected) {
        popup_.Place(RECT{0, 0, 648, 124}, 0);
        if (selected >= 0 && selected < ListView_GetItemCount(list())) popup_.list().SelectRow(selected);
        ::UpdateWindow(list());
    }
};

// Each answer follows the one before on a list the user has moved in; the
// outcome never depends on what the list held.
TEST_F(ListRefillTest, EveryAnswerEndsAsAFreshFill) {
    const std::wstring typed = L"zzz";
    struct Step {
        const char* what;
        std::vector<ResultEntry> rows;
        bool notFound;
        int selectAfter;
    };
    const std::vector<Step> steps = {
        {"first answer", Answer(L"r", 0, 5), false, 3},
        {"more rows, the first three kept", Answer(L"r", 0, 3), false, 2},
        {"grows past a page", Answer(L"s", 0, 14), false, 12},
        {"the same answer", Answer(L"s", 0, 14), false, 13},
        {"shrinks", Answer(L"s", 2, 6), false, 1},
        {"nothing found", {}, true, 0},
        {"found again", Answer(L"t", 0, 3), false, 0},
        {"empty text", {}, false, -1},
        {"from empty", Answer(L"u", 0, 2), false, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        RefillList(list(), step.rows, step.notFound ? &typed : nullptr, step.notFound != UiState().notFound);
        UiState().notFound = step.notFound;
        ExpectFreshFill(step.rows, step.notFound ? &typed : nullptr);
        ShowWithSelection(step.selectAfter);
    }
}

// A row deleted from the list moves the later rows up with their image
// indices; the next answer puts the indices right.
TEST_F(ListRefillTest, RowsMovedUpByADeleteGetTheirIndexBack) {
    const std::vector<ResultEntry> rows = Answer(L"r", 0, 4);
    RefillList(list(), rows, nullptr, false);
    ShowWithSelection(1);
    popup_.list().DeleteEntry();
    ASSERT_EQ(3, ListView_GetItemCount(list()));
    const std::vector<ResultEntry> rest = {rows[0], rows[2], rows[3]};
    RefillList(list(), rest, nullptr, false);
    ExpectFreshFill(rest, nullptr);
}

// An answer that changes nothing repaints only the row that loses the
// selection; a row that keeps its name but now stands for a file in another
// folder is drawn again.
TEST_F(ListRefillTest, OnlyChangedAnswersRepaint) {
    const std::vector<ResultEntry> rows = Answer(L"r", 0, 6);
    RefillList(list(), rows, nullptr, false);
    ShowWithSelection(0);
    RECT first{};
    ListView_GetItemRect(list(), 0, &first, LVIR_BOUNDS);
    auto repainted = [&] {
        RECT r{};
        return ::GetUpdateRect(list(), &r, FALSE) ? r : RECT{};
    };

    ::ValidateRect(list(), nullptr);
    RefillCounts same = RefillList(list(), rows, nullptr, false);
    EXPECT_EQ(6, same.kept);
    RECT r = repainted();
    EXPECT_EQ(first.top, r.top);
    EXPECT_EQ(first.bottom, r.bottom);

    std::vector<ResultEntry> moved = rows;
    moved[2].path = files_.file(L"b\\" + moved[2].name);
    ::ValidateRect(list(), nullptr);
    RefillCounts other = RefillList(list(), moved, nullptr, false);
    EXPECT_EQ(5, other.kept);
    EXPECT_EQ(1, other.changed);
    r = repainted();
    EXPECT_GT(r.bottom, first.bottom);
    ExpectFreshFill(moved, nullptr);

    ::ValidateRect(list(), nullptr);
    RefillCounts redrawn = RefillList(list(), moved, nullptr, true);
    EXPECT_EQ(6, redrawn.changed);
    r = repainted();
    EXPECT_GT(r.bottom, first.bottom);
}

}  // namespace
