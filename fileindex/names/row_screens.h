#pragma once
// Helper threads that take pieces of a long reading of the names beside the
// searching thread: a keyword that few names match in a forgiving way reads
// every row of a table, and each row's name is matched on its own, so the
// rows split well across the processor's cores.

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
    // keywords fill their tables well within them), then the rows that the
    // pieces read together between two mergings (a table that fills up
    // part way wastes at most these).
    struct Stretches {
        uint32_t alone = 16384;
        uint32_t shared = 65536;
    };

    explicit RowScreens(unsigned helpers) : RowScreens(helpers, Stretches{}) {}
    RowScreens(unsigned helpers, Stretches stretches);
    ~RowScreens();
    RowScreens(const RowScreens&) = delete;
    RowScreens& operator=(const RowScreens&) = delete;

    // The pieces a reading is cut into: the helpers and the caller.
    unsigned pieces() const { return static_cast<unsigned>(helpers_.size()) + 1; }
    const Stretches& stretches() const { return stretches_; }
    // Runs work(piece) for every piece below pieces(), piece 0 on the
    // calling thread, and returns once all are done; what a piece throws is
    // thrown here after every piece ended. While another search holds the
    // helpers, the caller runs every piece itself.
    void Run(const std::function<void(unsigned)>& work);

private:
    void Help(unsigned piece);

    const Stretches stretches_;
    std::mutex use_;  // held by the search whose pieces the helpers take
    std::mutex lock_;
    std::condition_variable start_;
    std::condition_variable done_;
    const std::function<void(unsigned)>* work_ = nullptr;
    // Raised under lock_ for every round; read without it while spinning.
    std::atomic<uint64_t> round_{0};
    std::atomic<unsigned> running_{0};  // helpers still at the round
    unsigned sleeping_ = 0;             // helpers asleep on start_
    bool ending_ = false;
    std::exception_ptr thrown_;
    std::vector<std::thread> helpers_;
};
