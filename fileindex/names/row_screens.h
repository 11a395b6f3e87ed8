#pragma once
// Helper threads that take pieces of a long reading of the names beside the
// searching thread: a keyword that few names hold, as typed or in a
// forgiving way, reads every row of a table, and the rows split well across
// the processor's cores.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class RowScreens {
public:
    // Helpers for the cores beyond the caller's, at most `most`; none on a
    // single core.
    static unsigned HelpersForThisMachine(unsigned most);

    // How a table's reading is cut: the rows read alone first (most
    // keywords fill their tables well within them), then the rest in pieces
    // of `piece` rows that each thread takes as it comes free, in order, until
    // the pieces read so far fill the table.
    struct Stretches {
        uint32_t alone = 16384;
        uint32_t piece = 4096;
    };

    explicit RowScreens(unsigned helpers) : RowScreens(helpers, Stretches{}) {}
    RowScreens(unsigned helpers, Stretches stretches);
    ~RowScreens();
    RowScreens(const RowScreens&) = delete;
    RowScreens& operator=(const RowScreens&) = delete;

    // The threads that can read at once: the helpers and the caller.
    unsigned threads() const { return static_cast<unsigned>(helpers_.size()) + 1; }
    const Stretches& stretches() const { return stretches_; }
    // Hands out the pieces below `count` in order, each to the calling
    // thread or to a helper, whichever comes free first, until every piece
    // was taken or one answers false; returns once the pieces taken are
    // done. A helper the system has not run yet leaves its share to the
    // others instead of holding the caller up. What a piece throws is thrown
    // here after the others ended. While another search holds the helpers,
    // the caller runs the pieces itself.
    using Work = std::function<bool(unsigned)>;
    void Run(unsigned count, const Work& work);

private:
    void Help();
    // Takes pieces until none is left; the first throw is kept in thrown_.
    void TakePieces(const Work& work);

    const Stretches stretches_;
    std::mutex use_;  // held by the search whose pieces the helpers take
    std::mutex lock_;
    std::condition_variable start_;
    std::condition_variable done_;
    const Work* work_ = nullptr;  // set while a round runs
    unsigned count_ = 0;
    std::atomic<unsigned> next_{0};  // the next piece to take
    // Raised under lock_ for every round; read without it while spinning.
    std::atomic<uint64_t> round_{0};
    std::atomic<unsigned> busy_{0};  // helpers inside the round
    unsigned sleeping_ = 0;          // helpers asleep on start_
    bool ending_ = false;
    std::mutex thrownLock_;
    std::exception_ptr thrown_;
    std::vector<std::thread> helpers_;
};
