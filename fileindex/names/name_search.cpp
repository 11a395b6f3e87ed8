// The searches of the names in memory: the keyword under LIKE, then its
// readings or every forgiving way, then its slips. Each table's ordered rows are read from the highest priority
// down, in place, and the reading stops once the table holds its rows: a
// keyword many names hold is answered from the first few hundred. The rows
// stored or raised since the order was made are read in full.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "fileindex/names/fuzzy_keyword.h"
#include "fileindex/names/keyword_filters.h"
#include "fileindex/names/like_pattern.h"
#include "fileindex/names/name_scan.h"
#include "fileindex/names/name_table.h"
#include "fileindex/names/pinyin_match.h"
#include "fileindex/names/row_screens.h"
#include "fileindex/names/top_rows.h"

struct NameTable::Search {
    std::string key;  // folded as LIKE compares
    bool prefix;
    bool showHidden;
    size_t perTable;
    const PinyinKeyword* pinyin;
    const FuzzyKeyword* fuzzy;
    std::string pattern;           // the LIKE pattern, for keywords with wildcards
    std::vector<TopRows> picks;    // literal matches, per table
    std::vector<bool> literal;     // the rows matched literally, when another pass follows
    std::vector<TopRows> spelt;    // matches of the other passes only, per table
    std::vector<std::vector<uint32_t>> literalRows;  // the literal picks, best first
    // For keywords of several words, the words each row of one block holds
    // as typed, as `held` bits of FuzzyKeyword.
    std::vector<uint32_t> held;
    size_t heldBlock = SIZE_MAX;
    // Typed on from a forgiving search that stopped early: of each table's
    // ordered rows before found_.readTo, only those it matched can match.
    bool typedOn = false;
    // How far every pass read each table's ordered rows, and the rows they
    // matched there (later rows may push some out of the picks).
    std::array<uint32_t, kTables> readTo{};
    std::vector<uint32_t> matchedInOrder;
    std::vector<std::vector<uint32_t>> screened;  // per piece of a shared reading, the rows that match
    const KeywordFilters* filters = nullptr;
    uint64_t filterSerial = 0;
};

bool NameTable::Visible(uint32_t row, bool showHidden) const {
    uint8_t mark = marks_[row];
    return (mark & kAlive) && (showHidden || !(mark & kHidden)) && (mark & kTableBits) < kTables;
}

bool NameTable::Visible(uint32_t row, const Search& s) const {
    return Visible(row, s.showHidden) && (!s.filters || FilterKeeps(row, *s.filters, s.filterSerial));
}

// The row's name against the keyword, as Collect compares it.
bool NameTable::NameHolds(uint32_t row, const Search& s) const {
    const char* name = names_.c_str() + rows_[row].name;
    if (HasLikeWildcard(s.key)) return LikeMatches(s.pattern, name);
    if (s.key.empty()) return true;
    if (s.key.find('\0') != std::string::npos) return false;
    return s.prefix ? std::strncmp(name, s.key.c_str(), s.key.size()) == 0 : std::strstr(name, s.key.c_str()) != nullptr;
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

// Calls accept(row) for every row from `from` to before `to` whose name
// matches, living or not, in row order, until accept answers false.
template <typename Accept>
void NameTable::Collect(const Search& s, uint32_t from, uint32_t to, Accept accept) const {
    to = std::min(to, static_cast<uint32_t>(rows_.size()));
    if (from >= to) return;
    const std::string& key = s.key;
    const char* names = names_.c_str();
    if (HasLikeWildcard(key) || key.empty()) {
        for (uint32_t i = from; i < to; ++i) {
            if (NameHolds(i, s) && !accept(i)) return;
        }
    } else if (s.prefix) {
        // Each name ends in a zero byte, which the keyword never holds.
        for (uint32_t i = from; i < to; ++i) {
            const char* name = names + rows_[i].name;
            if (name[0] == key[0] && std::char_traits<char>::compare(name, key.data(), key.size()) == 0 && !accept(i))
                return;
        }
    } else if (key.find('\0') == std::string::npos) {
        // One pass over the names at memory speed; a match cannot span two
        // names because the keyword holds no zero byte.
        const char* end = to < rows_.size() ? names + rows_[to].name : names + names_.size();
        uint32_t row = from;
        for (const char* at = FindKey(names + rows_[from].name, end, key); at != end;) {
            row = RowAt(row, static_cast<size_t>(at - names));
            if (!accept(row)) return;
            const char* next = row + 1 < to ? names + rows_[row + 1].name : end;
            at = FindKey(next, end, key);
        }
    }
}

void NameTable::FindLiteral(Search& s) const {
    auto offer = [&](uint32_t i) {
        if (!Visible(i, s)) return;
        s.picks[marks_[i] & kTableBits].Offer(i, PriorityOf(i), rows_[i].stored);
        if (!s.literal.empty()) s.literal[i] = true;
    };
    // The first matches met in a table's order are its best.
    for (size_t t = 0; t < kTables && s.perTable > 0; ++t) {
        TopRows& pick = s.picks[t];
        auto accept = [&](uint32_t i) {
            if (marks_[i] & kMoved) return true;
            offer(i);
            if (s.fuzzy && Visible(i, s)) s.matchedInOrder.push_back(i);
            if (!pick.full()) return true;
            s.readTo[t] = i + 1;
            return false;
        };
        uint32_t from = tableStart_[t];
        if (s.typedOn) {
            bool more = true;
            auto [first, last] = FoundBefore(t);
            for (const uint32_t* i = first; more && i != last; ++i) more = !NameHolds(*i, s) || accept(*i);
            if (!more) continue;
            from = found_.readTo[t];
        }
        const uint32_t end = tableStart_[t + 1];
        if (!screens_ || screens_->threads() < 2 || end - from <= screens_->stretches().alone) {
            Collect(s, from, end, accept);
            continue;
        }
        // A keyword few names hold is looked for in all of them: after the
        // first rows, the names are shared with the helpers.
        bool full = false;
        const uint32_t alone = from + screens_->stretches().alone;
        Collect(s, from, alone, [&](uint32_t i) {
            full = !accept(i);
            return !full;
        });
        if (full) continue;
        auto screen = [&](uint32_t first, uint32_t last, std::vector<uint32_t>& found) {
            Collect(s, first, last, [&](uint32_t i) {
                if (!(marks_[i] & kMoved) && Visible(i, s)) found.push_back(i);
                return true;
            });
        };
        ReadInPieces(s, alone, end, s.perTable - pick.size(), screen, accept);
    }
    // The rows stored since, a block at a time: each was stored after every
    // row offered before it, so it loses a tie.
    auto blockMayEnter = [&](size_t block) {
        int64_t top = 0;
        for (size_t t = 0; t < kTables; ++t) {
            if (BlockHolds(block, t, top) && s.picks[t].MayTakeLater(top)) return true;
        }
        return false;
    };
    for (uint32_t from = orderedEnd_; from < rows_.size();) {
        uint32_t to = static_cast<uint32_t>(std::min<size_t>(rows_.size(), (from / kBlockRows + 1) * size_t{kBlockRows}));
        if (blockMayEnter(from / kBlockRows)) {
            Collect(s, from, to, [&](uint32_t i) {
                offer(i);
                return true;
            });
        }
        from = to;
    }
    for (uint32_t row : moved_) {
        if (NameHolds(row, s)) offer(row);
    }
}

// A block's rows are read in order, mostly: each scanned word is looked for
// once in the whole block's names, which is far quicker than in each name.
// A row read out of order has its own name searched.
uint32_t NameTable::HeldWords(Search& s, uint32_t row, bool inOrder) const {
    const uint32_t scanned = s.fuzzy->scanned();
    if (scanned == 0) return FuzzyKeyword::kAnyHeld;
    const char* names = names_.c_str();
    size_t block = row / kBlockRows;
    if (!inOrder && block != s.heldBlock) {
        const char* name = names + rows_[row].name;
        const char* end = name + std::strlen(name);
        uint32_t held = ~scanned;
        for (uint32_t w = 0; w < 32; ++w) {
            if ((scanned >> w & 1) && FindKey(name, end, s.fuzzy->word(w)) != end) held |= 1u << w;
        }
        return held;
    }
    if (block != s.heldBlock) {
        uint32_t first = static_cast<uint32_t>(block * kBlockRows);
        uint32_t last = static_cast<uint32_t>(std::min<size_t>(rows_.size(), first + size_t{kBlockRows}));
        s.held.assign(last - first, ~scanned);
        const char* end = last < rows_.size() ? names + rows_[last].name : names + names_.size();
        for (uint32_t w = 0; w < 32; ++w) {
            if (!(scanned >> w & 1)) continue;
            std::string_view word = s.fuzzy->word(w);
            uint32_t at = first;
            for (const char* hit = FindKey(names + rows_[first].name, end, word); hit != end;) {
                at = RowAt(at, static_cast<size_t>(hit - names));
                s.held[at - first] |= 1u << w;
                hit = at + 1 < last ? FindKey(names + rows_[at + 1].name, end, word) : end;
            }
        }
        s.heldBlock = block;
    }
    return s.held[row - block * kBlockRows];
}

// Rows `from` to before `end` of one table's order, screened in pieces by
// the helpers and the caller at once: screen(first, last, found) keeps the
// rows of a piece that may enter the table, in row order, and take(row)
// offers one, answering false once the table is full. While the table is
// not full any such row enters whatever its priority, so reading in order
// would offer the same rows: the first `wanted` of them fill it, and no
// piece is handed out once the pieces done from `from` on hold that many.
// The row after the one that filled the table, from which the caller reads
// on in order; otherwise `end`.
template <typename Screen, typename Take>
uint32_t NameTable::ReadInPieces(Search& s, uint32_t from, uint32_t end, size_t wanted, Screen screen,
                                 Take take) const {
    if (from >= end || wanted == 0) return from;
    const uint32_t span = std::max<uint32_t>(screens_->stretches().piece, 1);
    const unsigned pieces = static_cast<unsigned>((end - from + span - 1) / span);
    if (s.screened.size() < pieces) s.screened.resize(pieces);
    std::vector<char> done(pieces, 0);
    std::mutex doneLock;
    unsigned donePrefix = 0;  // the pieces from the first on that are done
    size_t foundInPrefix = 0;
    screens_->Run(pieces, [&](unsigned piece) {
        std::vector<uint32_t>& found = s.screened[piece];
        found.clear();
        uint32_t first = from + piece * span;
        screen(first, end - first > span ? first + span : end, found);
        std::lock_guard<std::mutex> hold(doneLock);
        done[piece] = 1;
        for (; donePrefix < pieces && done[donePrefix]; ++donePrefix) foundInPrefix += s.screened[donePrefix].size();
        return foundInPrefix < wanted;
    });
    for (unsigned piece = 0; piece < pieces; ++piece) {
        // A piece never handed out lies past the rows that fill the table.
        if (!done[piece]) return from + piece * span;
        for (uint32_t i : s.screened[piece]) {
            if (!take(i)) return i + 1;
        }
    }
    return end;
}

// A row enters only above the last literal row of a full table (which wins
// ties) and above the rows it already holds, so that most rows are turned
// away by their priority before any matching; in a table's order the first
// such row ends its reading. `may` tests the row's letters (and the words
// it holds; `inOrder` for rows read in row order), `match` its name. With
// `shareable` (both calls keep to their arguments and change nothing), a
// long reading is shared with the helpers.
template <typename May, typename Match>
void NameTable::FindSpelt(Search& s, May may, Match match, bool shareable) const {
    std::vector<int64_t> above(kTables, INT64_MIN);
    std::vector<bool> bounded(kTables, false);
    for (size_t t = 0; t < kTables; ++t) {
        bounded[t] = s.perTable > 0 && s.literalRows[t].size() >= s.perTable;
        if (bounded[t]) above[t] = PriorityOf(s.literalRows[t].back());
    }
    auto spells = [&](uint32_t i) { return !s.literal[i] && match(i, NameOf(i)); };
    auto spell = [&](uint32_t i, int64_t priority) {
        if (!spells(i)) return false;
        s.spelt[marks_[i] & kTableBits].Offer(i, priority, rows_[i].stored);
        return true;
    };
    // A row of the table's order that may enter, before its priority counts.
    auto candidate = [&](uint32_t i, bool inOrder) {
        return !(marks_[i] & kMoved) && may(i, inOrder) && Visible(i, s);
    };
    // Whether a row could still enter, for rows out of order.
    auto spellAny = [&](uint32_t i, bool inOrder) {
        if (!may(i, inOrder) || !Visible(i, s)) return;
        size_t t = marks_[i] & kTableBits;
        int64_t priority = PriorityOf(i);
        if ((!bounded[t] || priority > above[t]) && s.spelt[t].MayTake(priority, rows_[i].stored)) spell(i, priority);
    };
    s.spelt.assign(kTables, TopRows(s.perTable));
    for (size_t t = 0; t < kTables; ++t) {
        // False once no later row of the table can enter.
        auto step = [&](uint32_t i, bool inOrder) {
            if (!candidate(i, inOrder)) return true;
            // While any row may enter, a priority (kept aside for many rows)
            // is read only for a row that spells the keyword.
            if (s.perTable > 0 && !bounded[t] && !s.spelt[t].full()) {
                if (!spells(i)) return true;
                s.spelt[t].Offer(i, PriorityOf(i), rows_[i].stored);
                if (s.fuzzy) s.matchedInOrder.push_back(i);
                return true;
            }
            int64_t priority = PriorityOf(i);
            if ((bounded[t] && priority <= above[t]) || !s.spelt[t].MayTake(priority, rows_[i].stored)) {
                s.readTo[t] = std::min(s.readTo[t], i);
                return false;
            }
            if (spell(i, priority) && s.fuzzy) s.matchedInOrder.push_back(i);
            return true;
        };
        uint32_t from = tableStart_[t];
        bool more = true;
        if (s.typedOn) {
            // The rows kept are far apart: each has its own name searched.
            auto [first, last] = FoundBefore(t);
            for (const uint32_t* i = first; more && i != last; ++i) more = step(*i, false);
            from = found_.readTo[t];
        }
        const uint32_t end = tableStart_[t + 1];
        uint32_t i = from;
        const bool share = shareable && screens_ && screens_->threads() > 1 && s.perTable > 0 && !bounded[t];
        const uint32_t aloneRows = share ? screens_->stretches().alone : UINT32_MAX;
        const uint32_t alone = from < end && end - from > aloneRows ? from + aloneRows : end;
        for (; more && i < alone; ++i) {
            PrefetchAhead(i);
            more = step(i, true);
        }
        // The rest in pieces shared with the helpers, until the table fills
        // up; from there in order, where the first row that cannot enter
        // ends the reading.
        if (more && share) {
            TopRows& spelt = s.spelt[t];
            auto screen = [&](uint32_t first, uint32_t last, std::vector<uint32_t>& found) {
                for (uint32_t r = first; r < last; ++r) {
                    PrefetchAhead(r);
                    if (candidate(r, true) && spells(r)) found.push_back(r);
                }
            };
            auto take = [&](uint32_t r) {
                spelt.Offer(r, PriorityOf(r), rows_[r].stored);
                if (s.fuzzy) s.matchedInOrder.push_back(r);
                return !spelt.full();
            };
            if (!spelt.full()) i = ReadInPieces(s, i, end, s.perTable - spelt.size(), screen, take);
        }
        for (; more && i < end; ++i) more = step(i, true);
    }
    auto blockMayEnter = [&](size_t block) {
        int64_t top = 0;
        for (size_t t = 0; t < kTables; ++t) {
            if (BlockHolds(block, t, top) && (!bounded[t] || top > above[t]) && s.spelt[t].MayTakeLater(top))
                return true;
        }
        return false;
    };
    for (uint32_t from = orderedEnd_; from < rows_.size();) {
        uint32_t to = static_cast<uint32_t>(std::min<size_t>(rows_.size(), (from / kBlockRows + 1) * size_t{kBlockRows}));
        if (blockMayEnter(from / kBlockRows)) {
            for (uint32_t i = from; i < to; ++i) spellAny(i, true);
        }
        from = to;
    }
    for (uint32_t row : moved_) spellAny(row, false);
}

void NameTable::FindOthers(Search& s) const {
    if (s.fuzzy) {
        const FuzzyKeyword& fuzzy = *s.fuzzy;
        // A word held as typed is looked for only in the rows whose letters
        // would let it match in no other way.
        auto held = [&](uint32_t i, bool inOrder) {
            return fuzzy.MayMatch(letters_[i]) && fuzzy.MayMatch(letters_[i], HeldWords(s, i, inOrder));
        };
        if (!fuzzy.forgiving()) return;
        if (fuzzy.scanned() != 0) {
            FindSpelt(
                s, held,
                [&](uint32_t i, std::string_view name) {
                    return fuzzy.MatchesOtherwise(name, letters_[i], HeldWords(s, i, false));
                },
                false);
            return;
        }
        // Without scanned words, the letters alone, in as few steps as a row
        // can take: most rows of the table are read.
        FindSpelt(
            s, [&](uint32_t i, bool) { return fuzzy.MayMatch(letters_[i]); },
            [&](uint32_t i, std::string_view name) { return fuzzy.MatchesOtherwise(name, letters_[i]); }, true);
        return;
    }
    const PinyinKeyword& pinyin = *s.pinyin;
    FindSpelt(
        s, [&](uint32_t i, bool) { return pinyin.MayMatch(letters_[i].readings, letters_[i].present()); },
        [&](uint32_t, std::string_view name) { return pinyin.Matches(name, s.prefix); }, true);
}

// Slips only where nothing else matched, in any table.
void NameTable::FindSlips(Search& s) const {
    const FuzzyKeyword& fuzzy = *s.fuzzy;
    bool any = false;
    for (size_t t = 0; t < kTables; ++t) any = any || !s.literalRows[t].empty() || (!s.spelt.empty() && s.spelt[t].size() > 0);
    if (any || !fuzzy.canSlip()) return;
    auto maySlip = [&](uint32_t i, bool inOrder) {
        return fuzzy.MaySlip(letters_[i]) &&
               (fuzzy.scanned() == 0 || fuzzy.MaySlip(letters_[i], HeldWords(s, i, inOrder)));
    };
    FindSpelt(
        s, maySlip, [&](uint32_t, std::string_view name) { return fuzzy.Slips(name); }, fuzzy.scanned() == 0);
}

// Whatever a keyword typed on matches, as typed or in a forgiving way, the
// keyword before it matched too: the name holds the shorter keyword, or its
// initials, readings or words; its words in any order unless it ended in a
// space, after which a new word may come that the old keyword, one word
// then, was never matched against. Slips are not among them.
bool NameTable::TypedOn(const Search& s) const {
    const Found& f = found_;
    FuzzyKeyword::Modes modes = s.fuzzy->modes();
    return f.changes == changes_ && f.perTable == s.perTable && f.showHidden == s.showHidden &&
           f.pinyin == modes.pinyin && f.initials == modes.initials && f.spelling == modes.spelling.code() &&
           !f.key.empty() && f.key.back() != ' ' &&
           s.key.compare(0, f.key.size(), f.key) == 0;
}

// The search over the rows the last keyword matched, every one of them
// matched: `found` gets all that match, and the picks follow the order and
// the bounds of the search over every row.
void NameTable::FindAmong(Search& s, std::vector<uint32_t>& found) const {
    const FuzzyKeyword& fuzzy = *s.fuzzy;
    for (uint32_t i : found_.rows) {
        if (!Visible(i, s) || !NameHolds(i, s)) continue;
        s.picks[marks_[i] & kTableBits].Offer(i, PriorityOf(i), rows_[i].stored);
        s.literal[i] = true;
        found.push_back(i);
    }
    for (const TopRows& pick : s.picks) s.literalRows.push_back(pick.Sorted());
    s.spelt.assign(kTables, TopRows(s.perTable));
    if (!fuzzy.forgiving()) return;
    for (uint32_t i : found_.rows) {
        if (s.literal[i] || !Visible(i, s)) continue;
        if (fuzzy.Grade(NameOf(i)) == MatchGrade::kNone) continue;
        found.push_back(i);
        size_t t = marks_[i] & kTableBits;
        int64_t priority = PriorityOf(i);
        bool bounded = s.perTable > 0 && s.literalRows[t].size() >= s.perTable;
        if (!bounded || priority > PriorityOf(s.literalRows[t].back())) s.spelt[t].Offer(i, priority, rows_[i].stored);
    }
}

// The rows the last search matched among table t's ordered rows that it
// read, in row order.
std::pair<const uint32_t*, const uint32_t*> NameTable::FoundBefore(size_t t) const {
    const uint32_t* rows = found_.rows.data();
    const uint32_t* end = rows + found_.rows.size();
    return {std::lower_bound(rows, end, tableStart_[t]), std::lower_bound(rows, end, found_.readTo[t])};
}

// A search over every row read all that could match when no table filled
// up: then its picks are every row it matched. Otherwise it keeps what it
// matched among each table's ordered rows before readTo.
void NameTable::KeepFound(const Search& s, std::vector<uint32_t>& found) {
    bool complete = s.perTable > 0;
    for (size_t t = 0; t < kTables; ++t) {
        complete = complete && !s.picks[t].full() && (s.spelt.empty() || !s.spelt[t].full());
        for (uint32_t row : s.literalRows[t]) found.push_back(row);
        if (!s.spelt.empty()) {
            for (uint32_t row : s.spelt[t].Sorted()) found.push_back(row);
        }
    }
    if (!complete) {
        found.clear();
        for (uint32_t row : s.matchedInOrder) {
            if (row < s.readTo[marks_[row] & kTableBits]) found.push_back(row);
        }
        std::sort(found.begin(), found.end());
    }
    FuzzyKeyword::Modes modes = s.fuzzy->modes();
    found_.readTo = s.readTo;
    found_.complete = complete;
    found_.key = s.key;
    found_.pinyin = modes.pinyin;
    found_.initials = modes.initials;
    found_.spelling = modes.spelling.code();
    found_.showHidden = s.showHidden;
    found_.perTable = s.perTable;
    found_.changes = changes_;
    found_.rows.swap(found);
}

MatchGrade NameTable::GradeOf(const Search& s, uint32_t row, bool literal) const {
    std::string_view name = NameOf(row);
    if (!s.fuzzy) return literal ? MatchGrade::kElsewhere : MatchGrade::kPinyin;
    if (literal) return std::min(s.fuzzy->LiteralGradeOf(name), MatchGrade::kElsewhere);
    MatchGrade grade = s.fuzzy->Grade(name);
    return grade == MatchGrade::kNone ? MatchGrade::kSlip : grade;
}

int NameTable::WaysOf(const PinyinKeyword* pinyin, const FuzzyKeyword* fuzzy) {
    if (!fuzzy) return pinyin ? 1 | pinyin->spelling().code() << 4 : 0;
    FuzzyKeyword::Modes modes = fuzzy->modes();
    return 2 | (modes.pinyin ? 4 : 0) | (modes.initials ? 8 : 0) | modes.spelling.code() << 4;
}

std::vector<NameHit> NameTable::FindLocked(Search& s) {
    const bool others = s.pinyin || s.fuzzy;
    const FuzzyKeyword* fuzzy = s.fuzzy;
    std::vector<NameHit> hits;
    s.picks.assign(kTables, TopRows(s.perTable));
    if (others) s.literal.assign(rows_.size(), false);
    std::vector<uint32_t> found;
    for (size_t t = 0; t < kTables; ++t) s.readTo[t] = tableStart_[t + 1];
    s.typedOn = fuzzy && !s.filters && TypedOn(s);
    if (s.typedOn && found_.complete) {
        FindAmong(s, found);
        found_.rows.swap(found);
        found_.key = s.key;
    } else {
        FindLiteral(s);
        for (const TopRows& pick : s.picks) s.literalRows.push_back(pick.Sorted());
        // Rows only the other passes find are picked apart and merged in
        // after: at equal priority the better grade comes first, and the
        // literal row before any other.
        if (others) FindOthers(s);
        // What a filtered search matched is no ground for the next keystroke.
        if (fuzzy && !s.filters) KeepFound(s, found);
        else if (s.filters) found_.key.clear();
    }
    // A slip of the longer keyword may lie in a row the last one did not match.
    s.typedOn = false;
    if (fuzzy) FindSlips(s);
    for (size_t t = 0; t < kTables; ++t) {
        struct Pick {
            uint32_t row;
            int64_t priority;
            MatchGrade grade;
        };
        std::vector<Pick> picks;
        for (uint32_t row : s.literalRows[t]) picks.push_back(Pick{row, PriorityOf(row), GradeOf(s, row, true)});
        if (others && !s.spelt.empty()) {
            for (uint32_t row : s.spelt[t].Sorted()) picks.push_back(Pick{row, PriorityOf(row), GradeOf(s, row, false)});
        }
        // A row only a 模糊音 pair spells gives way to every other.
        std::stable_sort(picks.begin(), picks.end(), [](const Pick& a, const Pick& b) {
            bool pairA = a.grade >= MatchGrade::kPinyinPair, pairB = b.grade >= MatchGrade::kPinyinPair;
            if (pairA != pairB) return pairB;
            return a.priority != b.priority ? a.priority > b.priority : a.grade < b.grade;
        });
        if (picks.size() > s.perTable) picks.resize(s.perTable);
        for (const Pick& p : picks) {
            hits.push_back(NameHit{marks_[p.row] & kTableBits, rows_[p.row].id, p.priority, PathOf(p.row),
                                   IsLiteralGrade(p.grade), p.grade});
        }
    }
    return hits;
}

std::vector<NameHit> NameTable::Find(std::string_view keyword, bool prefix, bool showHidden, size_t perTable,
                                     const PinyinKeyword* pinyin, const FuzzyKeyword* fuzzy,
                                     const KeywordFilters* filters) {
    if (fuzzy && prefix) fuzzy = nullptr;
    if (fuzzy) pinyin = nullptr;
    Search s{FoldAsciiCase(keyword), prefix, showHidden, perTable, pinyin, fuzzy, {}, {}, {}, {}, {}, {}, SIZE_MAX, false, {}, {}, {}};
    s.pattern = prefix ? s.key + "%" : "%" + s.key + "%";
    if (filters && !filters->empty()) {
        static std::atomic<uint64_t> serials{0};
        s.filters = filters;
        s.filterSerial = ++serials;
    }
    std::vector<NameHit> hits;
    bool stale = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        RecentAnswers::Asked asked{s.key, prefix, showHidden, perTable, WaysOf(pinyin, fuzzy), changes_};
        if (s.filters) {
            hits = FindLocked(s);
        } else if (!answers_.Recall(asked, hits)) {
            hits = FindLocked(s);
            answers_.Remember(asked, hits);
        }
        stale = OrderIsStale();
    }
    if (stale) RequestOrder();
    return hits;
}

void NameTable::ForgetAnswers() {
    std::lock_guard<std::mutex> hold(lock_);
    answers_.Clear();
}
