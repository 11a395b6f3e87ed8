#pragma once
// The best rows of one table during a search: highest priority first and,
// among equal priorities, the row stored first. Rows are offered in the
// order they were stored, so the pick needs no more than twice its size
// whatever the number of matches.

#include <algorithm>
#include <cstdint>
#include <vector>

class TopRows {
public:
    explicit TopRows(size_t keep) : keep_(keep) {}

    // False when a row of this priority, offered now, cannot be among the
    // best: an equal priority loses to every row kept, as they came first.
    bool MayTake(int64_t priority) const { return keep_ != 0 && !(full_ && priority <= floor_); }

    void Offer(uint32_t row, int64_t priority) {
        if (!MayTake(priority)) return;
        kept_.push_back(Entry{priority, row});
        if (kept_.size() >= 2 * keep_ + 64) Prune();
    }

    // The rows kept, best first.
    std::vector<uint32_t> Sorted() {
        Prune();
        std::sort(kept_.begin(), kept_.end(), Better);
        std::vector<uint32_t> rows;
        for (const Entry& e : kept_) rows.push_back(e.row);
        return rows;
    }

private:
    struct Entry {
        int64_t priority;
        uint32_t row;
    };
    static bool Better(const Entry& a, const Entry& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.row < b.row;
    }
    void Prune() {
        if (kept_.size() <= keep_) return;
        std::nth_element(kept_.begin(), kept_.begin() + static_cast<ptrdiff_t>(keep_ - 1), kept_.end(), Better);
        kept_.resize(keep_);
        floor_ = kept_.back().priority;
        full_ = true;
    }

    size_t keep_;
    bool full_ = false;
    int64_t floor_ = 0;
    std::vector<Entry> kept_;
};
