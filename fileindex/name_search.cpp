// The searches of the names in memory: the keyword under LIKE, then its
// readings. Each table's rows are walked in order of priority first, so
// that a keyword many names hold is answered from the first few hundred
// rows; a walk that meets too few matches on its way gives up for the pass
// over every name, whose cost does not depend on the matches.

#include <algorithm>
#include <cstring>

#include "fileindex/like_pattern.h"
#include "fileindex/name_scan.h"
#include "fileindex/name_table.h"
#include "fileindex/pinyin_match.h"
#include "fileindex/top_rows.h"

namespace {

// Rows a walk looks at before it first judges its pace, and again each
// time it has looked at as many more.
constexpr size_t kWalkProbe = 256;
// Walks serve searches that keep a few rows of each table.
constexpr size_t kMostWalkedRows = 64;

// A walk reads rows out of place, many times dearer than the pass in place:
// it may look at a thirty-second of a table before the pass is cheaper.
size_t WalkLimit(size_t tableRows) { return std::max(kWalkProbe, tableRows / 32); }

// Whether a walk that has looked at `walked` rows and found `found` of the
// `wanted` ones should go on: not past its limit, and, unless something
// else ends it in time, not at a pace that would take it there.
bool KeepWalking(size_t walked, size_t found, size_t wanted, size_t limit, bool paced = true) {
    if (walked % kWalkProbe != 0) return true;
    return walked <= limit && (!paced || found * limit >= wanted * walked);
}

std::string_view ZeroEnded(const std::string& buffer, size_t offset) {
    return std::string_view(buffer.c_str() + offset);
}

}  // namespace

struct NameTable::Search {
    std::string key;  // folded as LIKE compares
    bool prefix;
    bool showHidden;
    size_t perTable;
    const PinyinKeyword* pinyin;
    std::vector<TopRows> picks;    // literal matches, per table
    std::vector<bool> literal;     // the rows matched literally, when pinyin follows
    std::vector<TopRows> spelt;    // matches of the readings only, per table
    std::vector<std::vector<uint32_t>> literalRows;  // the literal picks, best first
};

// A plain keyword (no wildcard, no zero byte) in or at the start of the
// row's name, byte for byte as the pass over every name compares.
bool NameTable::NameHolds(uint32_t row, const Search& s) const {
    const char* name = names_.c_str() + rows_[row].name;
    return s.prefix ? std::strncmp(name, s.key.c_str(), s.key.size()) == 0 : std::strstr(name, s.key.c_str()) != nullptr;
}

bool NameTable::Visible(uint32_t row, bool showHidden) const {
    uint8_t mark = marks_[row];
    return (mark & kAlive) && (showHidden || !(mark & kHidden)) && (mark & kTableBits) < kTables;
}

// Matches come in order of their place in names_: the search for the row
// of the next one gallops on from the previous row instead of bisecting the
// whole table. rows_[from] starts at or before `at`.
uint32_t NameTable::RowAt(uint32_t from, size_t at) const {
    size_t low = from;
    size_t step = 1;
    while (low + step < rows_.size() && rows_[low + step].name <= at) {
        low += step;
        step *= 2;
    }
    auto end = rows_.begin() + static_cast<ptrdiff_t>(std::min(low + step, rows_.size()));
    auto after = std::upper_bound(rows_.begin() + static_cast<ptrdiff_t>(low), end, at,
                                  [](size_t offset, const Row& row) { return offset < row.name; });
    return static_cast<uint32_t>(after - rows_.begin()) - 1;
}

// Calls accept(row) for every row from `from` on whose name matches, living
// or not, in row order. `key` is folded.
template <typename Accept>
void NameTable::Collect(std::string_view key, bool prefix, uint32_t from, Accept accept) const {
    if (from >= rows_.size()) return;
    const char* names = names_.c_str();
    if (HasLikeWildcard(key)) {
        std::string pattern = prefix ? std::string(key) + "%" : "%" + std::string(key) + "%";
        for (uint32_t i = from; i < rows_.size(); ++i) {
            if (LikeMatches(pattern, ZeroEnded(names_, rows_[i].name))) accept(i);
        }
    } else if (prefix && !key.empty()) {
        // Each name ends in a zero byte, which the keyword never holds.
        for (uint32_t i = from; i < rows_.size(); ++i) {
            const char* name = names + rows_[i].name;
            if (name[0] == key[0] && std::char_traits<char>::compare(name, key.data(), key.size()) == 0) accept(i);
        }
    } else if (!key.empty() && key.find('\0') == std::string_view::npos) {
        // One pass over the names at memory speed; a match cannot span two
        // names because the keyword holds no zero byte.
        const char* end = names + names_.size();
        uint32_t row = from;
        for (const char* at = FindKey(names + rows_[from].name, end, key); at != end;) {
            row = RowAt(row, static_cast<size_t>(at - names));
            accept(row);
            const char* next = row + 1 < rows_.size() ? names + rows_[row + 1].name : end;
            at = FindKey(next, end, key);
        }
    } else if (key.empty()) {
        for (uint32_t i = from; i < rows_.size(); ++i) accept(i);
    }
}

// Calls accept(row) for every row from `from` on that `wanted` lets through
// and whose readings spell the keyword, in row order. A test of one mask
// spares most rows the matching, and `wanted` the rows that could not be
// picked anyway.
template <typename Wanted, typename Accept>
void NameTable::CollectPinyin(const PinyinKeyword& pinyin, bool prefix, uint32_t from, Wanted wanted,
                              Accept accept) const {
    for (uint32_t i = from; i < rows_.size(); ++i) {
        if (!pinyin.MayMatch(readingLetters_[i]) || !wanted(i)) continue;
        if (pinyin.Matches(ZeroEnded(names_, rows_[i].name), prefix)) accept(i);
    }
}

// Each table's ordered rows from the highest priority on, until the table
// holds its rows: the first matches met are its best. False when a walk
// gave up.
bool NameTable::FindLiteralByWalking(Search& s) const {
    if (orderedEnd_ == 0 || s.perTable == 0 || s.perTable > kMostWalkedRows || s.key.empty() ||
        HasLikeWildcard(s.key) || s.key.find('\0') != std::string::npos)
        return false;
    for (int t = 0; t < kTables; ++t) {
        TopRows& pick = s.picks[static_cast<size_t>(t)];
        const size_t limit = WalkLimit(order_[static_cast<size_t>(t)].size());
        size_t walked = 0;
        for (uint32_t row : order_[static_cast<size_t>(t)]) {
            if ((marks_[row] & kMoved) || !Visible(row, s.showHidden)) continue;
            if (NameHolds(row, s)) {
                pick.Offer(row, PriorityOf(row));
                if (s.pinyin) s.literal[row] = true;
                if (pick.full()) break;
            }
            if (!KeepWalking(++walked, pick.size(), s.perTable, limit)) return false;
        }
    }
    return true;
}

void NameTable::FindLiteral(Search& s) const {
    auto accept = [&](uint32_t i) {
        if (!Visible(i, s.showHidden)) return;
        s.picks[marks_[i] & kTableBits].Offer(i, PriorityOf(i));
        if (s.pinyin) s.literal[i] = true;
    };
    if (FindLiteralByWalking(s)) {
        // What the order leaves aside: the rows stored since, and the rows
        // whose priority changed.
        Collect(s.key, s.prefix, orderedEnd_, accept);
        for (uint32_t row : moved_) {
            if (NameHolds(row, s)) accept(row);
        }
        return;
    }
    s.picks.assign(kTables, TopRows(s.perTable));
    if (s.pinyin) s.literal.assign(rows_.size(), false);
    Collect(s.key, s.prefix, 0, accept);
}

// Walks for the rows only the readings find: a walk ends at the first row
// ranked below the table's last literal pick or below its own picks. Below
// a full table of literal rows the walk is short whatever it finds: it only
// meets rows the literal walk met before.
bool NameTable::FindPinyinByWalking(Search& s, const std::vector<int64_t>& above,
                                    const std::vector<bool>& bounded) const {
    if (orderedEnd_ == 0 || s.perTable == 0 || s.perTable > kMostWalkedRows) return false;
    const PinyinKeyword& pinyin = *s.pinyin;
    for (int t = 0; t < kTables; ++t) {
        TopRows& spelt = s.spelt[static_cast<size_t>(t)];
        const size_t limit = WalkLimit(order_[static_cast<size_t>(t)].size());
        size_t walked = 0;
        for (uint32_t row : order_[static_cast<size_t>(t)]) {
            if ((marks_[row] & kMoved) || !Visible(row, s.showHidden)) continue;
            if (!KeepWalking(++walked, spelt.size(), s.perTable, limit, !bounded[static_cast<size_t>(t)])) return false;
            if (!pinyin.MayMatch(readingLetters_[row])) continue;
            int64_t priority = PriorityOf(row);
            if ((bounded[static_cast<size_t>(t)] && priority <= above[static_cast<size_t>(t)]) ||
                !spelt.MayTake(row, priority))
                break;
            if (!s.literal[row] && pinyin.Matches(ZeroEnded(names_, rows_[row].name), s.prefix))
                spelt.Offer(row, priority);
        }
    }
    return true;
}

// A row enters only above the last literal row of a full table (which wins
// ties) and above the rows it already holds, so that most rows are turned
// away by their priority before any matching.
void NameTable::FindPinyin(Search& s) const {
    std::vector<int64_t> above(kTables, INT64_MIN);
    std::vector<bool> bounded(kTables, false);
    for (size_t t = 0; t < kTables; ++t) {
        bounded[t] = s.perTable > 0 && s.literalRows[t].size() >= s.perTable;
        if (bounded[t]) above[t] = PriorityOf(s.literalRows[t].back());
    }
    auto wanted = [&](uint32_t i) {
        if (!Visible(i, s.showHidden)) return false;
        size_t t = marks_[i] & kTableBits;
        int64_t priority = PriorityOf(i);
        return (!bounded[t] || priority > above[t]) && s.spelt[t].MayTake(i, priority) && !s.literal[i];
    };
    auto accept = [&](uint32_t i) { s.spelt[marks_[i] & kTableBits].Offer(i, PriorityOf(i)); };
    s.spelt.assign(kTables, TopRows(s.perTable));
    if (FindPinyinByWalking(s, above, bounded)) {
        CollectPinyin(*s.pinyin, s.prefix, orderedEnd_, wanted, accept);
        for (uint32_t row : moved_) {
            if (s.pinyin->MayMatch(readingLetters_[row]) && wanted(row) &&
                s.pinyin->Matches(ZeroEnded(names_, rows_[row].name), s.prefix))
                accept(row);
        }
        return;
    }
    s.spelt.assign(kTables, TopRows(s.perTable));
    CollectPinyin(*s.pinyin, s.prefix, 0, wanted, accept);
}

std::vector<NameHit> NameTable::Find(std::string_view keyword, bool prefix, bool showHidden, size_t perTable,
                                     const PinyinKeyword* pinyin) {
    Search s{FoldAsciiCase(keyword), prefix, showHidden, perTable, pinyin, {}, {}, {}, {}};
    std::vector<NameHit> hits;
    bool stale = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        s.picks.assign(kTables, TopRows(perTable));
        if (pinyin) s.literal.assign(rows_.size(), false);
        FindLiteral(s);
        for (const TopRows& pick : s.picks) s.literalRows.push_back(pick.Sorted());
        // Rows only the readings find are picked apart and merged in after:
        // at equal priority the literal row comes first.
        if (pinyin) FindPinyin(s);
        for (size_t t = 0; t < kTables; ++t) {
            const std::vector<uint32_t>& a = s.literalRows[t];
            std::vector<uint32_t> b = pinyin ? s.spelt[t].Sorted() : std::vector<uint32_t>();
            size_t i = 0;
            size_t j = 0;
            while ((i < a.size() || j < b.size()) && i + j < perTable) {
                bool takeLiteral = j == b.size() || (i < a.size() && PriorityOf(a[i]) >= PriorityOf(b[j]));
                uint32_t row = takeLiteral ? a[i++] : b[j++];
                hits.push_back(
                    NameHit{marks_[row] & kTableBits, rows_[row].id, PriorityOf(row), PathOf(row), takeLiteral});
            }
        }
        stale = OrderIsStale();
    }
    if (stale) RequestOrder();
    return hits;
}
