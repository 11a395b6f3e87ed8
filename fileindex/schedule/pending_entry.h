#pragma once
// A path handed to the index for storing: folded full path and its score.

#include <cstdint>
#include <string>

struct PendingEntry {
    std::wstring path;
    int32_t score = 0;
};
