#pragma once
// Priority raises that the window thread could not write at once, because
// the worker held the database: kept here, in the order they came, until the
// worker writes them. The window never waits for a writer.

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct KeptRaise {
    std::wstring category;
    std::wstring path;
    int uses = 1;  // the times the entry was opened meanwhile
};

class KeptRaises {
public:
    // A database the worker cannot write for long (damaged, a full disk)
    // keeps its raises; past this many entries a new one is dropped.
    static constexpr size_t kMostEntries = 1000;

    static KeptRaises& Instance();

    // An entry kept already takes the raise as one use more. True only when
    // the raise made a new entry: the worker has something more to do.
    bool Keep(KeptRaise raise);
    // Every raise kept so far; those that could not be written go back with
    // PutBack, ahead of any kept meanwhile (an entry in both is one).
    std::vector<KeptRaise> Take();
    void PutBack(std::vector<KeptRaise> raises);
    size_t size() const;
    // True when a kept raise is one of `which`.
    bool Any(const std::function<bool(const KeptRaise&)>& which) const;

private:
    mutable std::mutex lock_;
    std::vector<KeptRaise> raises_;
};
