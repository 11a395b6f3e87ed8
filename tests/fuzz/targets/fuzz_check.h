#pragma once
// What a target expects of the code under fuzzing, beyond what the
// sanitizers see: a broken expectation aborts, which libFuzzer reports as a
// finding with the input that caused it.

#include <cstdlib>

inline void Check(bool ok) {
    if (!ok) std::abort();
}
