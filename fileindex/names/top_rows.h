#pragma once
// The best rows of one table during a search: highest priority first and,
// among equal priorities, the row stored first (the lower storing number).
// The rows kept form a heap with the worst on top, so that whether a row
// can still enter is known exactly after every offer, whatever order the
// rows are offered in.

#include <algorithm>
#include <cstdint>
#include <vector>

class TopRows {
public:
    explicit TopRows(size_t keep) : keep_(keep) {}

    // False when this row could not be among the best.
    bool MayTake(int64_t priority, uint32_t stored) const {
        return keep_ != 0 && (heap_.size() < keep_ || Better(Entry{priority, stored, 0}, heap_.front()));
    }

    void Offer(uint32_t row, int64_t priority, uint32_t stored) {
        if (!MayTake(priority, stored)) return;
        if (heap_.size() == keep_) {
            std::pop_heap(heap_.begin(), heap_.end(), Better);
            heap_.back() = Entry{priority, stored, row};
        } else {
            heap_.push_back(Entry{priority, stored, row});
        }
        std::push_heap(heap_.begin(), heap_.end(), Better);
    }

    // False when no row of this priority stored after every row offered so
    // far could enter.
    bool MayTakeLater(int64_t priority) const {
        return keep_ != 0 && (heap_.size() < keep_ || priority > heap_.front().priority);
    }

    bool full() const { return keep_ != 0 && heap_.size() == keep_; }
    size_t size() const { return heap_.size(); }

    // The rows kept, best first.
    std::vector<uint32_t> Sorted() const {
        std::vector<Entry> entries = heap_;
        std::sort(entries.begin(), entries.end(), Better);
        std::vector<uint32_t> rows;
        for (const Entry& e : entries) rows.push_back(e.row);
        return rows;
    }

private:
    struct Entry {
        int64_t priority;
        uint32_t stored;
        uint32_t row;
    };
    static bool Better(const Entry& a, const Entry& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.stored < b.stored;
    }

    size_t keep_;
    std::vector<Entry> heap_;  // with Better as "less", the worst row is on top
};
