// The last searches' answers, kept while the rows stay as they were.
#include "fileindex/names/recent_answers.h"

#include <utility>

bool RecentAnswers::Same(const Asked& a, const Asked& b) {
    return a.changes == b.changes && a.prefix == b.prefix && a.showHidden == b.showHidden &&
           a.perTable == b.perTable && a.ways == b.ways && a.key == b.key;
}

bool RecentAnswers::Recall(const Asked& asked, std::vector<NameHit>& hits) const {
    for (const Kept& k : kept_) {
        if (!Same(k.asked, asked)) continue;
        hits = k.hits;
        return true;
    }
    return false;
}

// Whatever runs out of memory here leaves the answers kept as they were.
void RecentAnswers::Remember(const Asked& asked, const std::vector<NameHit>& hits) {
    Kept added{asked, hits};
    kept_.reserve(kKept);
    // Answers given before the rows last changed can never be recalled.
    size_t live = 0;
    for (size_t i = 0; i < kept_.size(); ++i) {
        if (kept_[i].asked.changes == asked.changes && !Same(kept_[i].asked, asked)) {
            if (live != i) kept_[live] = std::move(kept_[i]);
            ++live;
        }
    }
    kept_.resize(live);
    if (kept_.size() == kKept) kept_.erase(kept_.begin());
    kept_.push_back(std::move(added));
}

size_t RecentAnswers::bytes() const {
    size_t total = kept_.capacity() * sizeof(Kept);
    for (const Kept& k : kept_) {
        total += k.asked.key.capacity() + k.hits.capacity() * sizeof(NameHit);
        for (const NameHit& hit : k.hits) total += hit.path.capacity();
    }
    return total;
}
