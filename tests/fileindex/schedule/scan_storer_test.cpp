#include "fileindex/schedule/scan_storer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "catalog/sysinfo/text.h"
#include "fileindex/names/name_table.h"

namespace {

// Parts of rows whose ids all differ, so that every row gets a name.
class PartMaker {
public:
    ScanPart Make(const std::wstring& category, size_t rows) {
        ScanPart part;
        part.category = category;
        while (part.rows.size() < rows) {
            std::wstring path = L"c:\\" + category + L"\\file" + std::to_wstring(next_++) + L".doc";
            RowBatch one;
            one.Add(path, 0, false);
            if (ids_.insert(one[0].id).second) part.rows.Append(one);
        }
        return part;
    }

private:
    int next_ = 0;
    std::set<int32_t> ids_;
};

std::vector<std::string> Paths(const RowBatch& rows) {
    std::vector<std::string> out;
    for (size_t i = 0; i < rows.size(); ++i) out.emplace_back(rows.Path(rows[i]));
    return out;
}

std::vector<std::string> NamedInOrder(NameTable& names) {
    std::vector<std::string> out;
    for (const NameHit& hit : names.Find("file", false, true, 100000)) out.push_back(hit.path);
    return out;
}

void Commit(ScanPart& part) {
    part.tables.assign(part.rows.size(), 0);
    part.committed = true;
}

}  // namespace

// However the worker and the storing thread take turns, every part comes
// back in the order given, and each category's rows reach its names in the
// order they were stored, whichever thread named them.
TEST(ScanStorer, PartsComeBackInOrderAndCategoriesAreNamedInOrder) {
    std::map<std::wstring, NameTable> names;
    names[L"a"];
    names[L"b"];
    std::atomic<int> stored{0};
    ScanStorer storer(
        [&](ScanPart& part) {
            if (stored++ % 3 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
            Commit(part);
        },
        [&](const std::wstring& category) { return &names.at(category); });
    PartMaker maker;
    std::map<std::wstring, std::vector<std::string>> given;
    std::vector<std::wstring> order;
    std::vector<ScanPart> back;
    for (int i = 0; i < 24; ++i) {
        std::wstring category = i % 3 == 2 ? L"b" : L"a";
        ScanPart part = maker.Make(category, 200);
        for (const auto& path : Paths(part.rows)) given[category].push_back(path);
        order.push_back(category);
        storer.Store(std::move(part));
        if (i % 4 == 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (ScanPart& done : storer.TakeDone()) back.push_back(std::move(done));
    }
    storer.Finish();
    for (ScanPart& done : storer.TakeDone()) back.push_back(std::move(done));

    ASSERT_EQ(back.size(), order.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].category, order[i]) << i;
        EXPECT_TRUE(back[i].committed && back[i].named) << i;
    }
    EXPECT_EQ(NamedInOrder(names[L"a"]), given[L"a"]);
    EXPECT_EQ(NamedInOrder(names[L"b"]), given[L"b"]);
}

// What the storing thread throws comes out of Finish; the parts stored
// before it are named, and those after it come back with their rows, not
// stored, for the next pass.
TEST(ScanStorer, AThrowComesOutOfFinishAndTheRestComesBackUnstored) {
    NameTable names;
    int calls = 0;
    ScanStorer storer(
        [&](ScanPart& part) {
            if (++calls == 3) throw std::runtime_error("disk gone");
            Commit(part);
        },
        [&](const std::wstring&) { return &names; });
    PartMaker maker;
    for (int i = 0; i < 6; ++i) storer.Store(maker.Make(L"a", 50));
    EXPECT_THROW(storer.Finish(), std::runtime_error);
    std::vector<ScanPart> back = storer.TakeDone();

    ASSERT_EQ(back.size(), 6u);
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].committed, i < 2) << i;
        EXPECT_EQ(back[i].named, i < 2) << i;
        EXPECT_FALSE(back[i].failed) << i;
        EXPECT_EQ(back[i].rows.size(), 50u) << i;
    }
    EXPECT_EQ(calls, 3) << "nothing is stored after a throw";
    EXPECT_EQ(names.rows(), 100u);
}

// A worker that fails half way leaves the storer without Finish: the part
// being stored ends, the waiting ones are dropped, nothing hangs.
TEST(ScanStorer, ItEndsWithoutFinishWhileAPartIsStored) {
    std::atomic<int> calls{0};
    NameTable names;
    {
        ScanStorer storer(
            [&](ScanPart& part) {
                ++calls;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                Commit(part);
            },
            [&](const std::wstring&) { return &names; });
        PartMaker maker;
        for (int i = 0; i < 3; ++i) storer.Store(maker.Make(L"a", 10));
        while (calls == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(calls.load(), 1);
}
