#pragma once
// One row a search of the names in memory found.

#include <cstdint>
#include <string>

#include "fileindex/names/match_grade.h"

struct NameHit {
    int table;
    int32_t id;
    int64_t priority;
    std::string path;  // the fullpath column, UTF-8
    bool literal = true;  // the name holds the keyword, not only its readings
    MatchGrade grade = MatchGrade::kElsewhere;
};
