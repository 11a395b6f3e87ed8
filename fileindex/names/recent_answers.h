#pragma once
// The answers of the last searches of one category's names: a keyword typed
// again while no row changed (a letter typed and taken back, a keyword
// typed anew) is answered without reading the rows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fileindex/names/name_hit.h"

class RecentAnswers {
public:
    // Everything a search's answer depends on.
    struct Asked {
        std::string key;  // folded
        bool prefix;
        bool showHidden;
        size_t perTable;
        int ways;          // which matching besides the literal one, with its settings
        uint64_t changes;  // the rows' count of changes when it was asked
    };

    bool Recall(const Asked& asked, std::vector<NameHit>& hits) const;
    void Remember(const Asked& asked, const std::vector<NameHit>& hits);
    void Clear() { kept_.clear(); }
    size_t bytes() const;

    static constexpr size_t kKept = 32;

private:
    static bool Same(const Asked& a, const Asked& b);
    struct Kept {
        Asked asked;
        std::vector<NameHit> hits;
    };
    std::vector<Kept> kept_;  // the newest last
};
