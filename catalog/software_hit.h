#pragma once
// Programs found by the catalogue and what a software search answers.

#include <cstdint>
#include <string>

// A software search result: the display name, and the target path of a
// program or, for a shell folder, the explorer arguments.
struct SoftwareHit {
    std::wstring name;
    std::wstring target;
};

// A program handed to the "software" database: lower-cased path and score.
struct SoftwareEntry {
    std::wstring path;
    int32_t score = 0;
};
