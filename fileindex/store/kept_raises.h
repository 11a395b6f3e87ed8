#pragma once
// Priority raises that the window thread could not write at once, because
// the worker held the database: kept here, in the order they came, until the
// worker writes them. The window never waits for a writer.

#include <mutex>
#include <string>
#include <vector>

struct KeptRaise {
    std::wstring category;
    std::wstring path;
};

class KeptRaises {
public:
    static KeptRaises& Instance();

    void Keep(KeptRaise raise);
    // Every raise kept so far; those that could not be written go back with
    // PutBack, ahead of any kept meanwhile.
    std::vector<KeptRaise> Take();
    void PutBack(std::vector<KeptRaise> raises);
    size_t size() const;

private:
    mutable std::mutex lock_;
    std::vector<KeptRaise> raises_;
};
