#include "fileindex/names/row_screens.h"

#include <algorithm>
#include <utility>

namespace {

// A search hands out a round every millisecond or so while it reads a long
// table: between rounds the helpers and the caller spin this many times
// before they sleep, as a wake through the system costs about what a
// stretch takes. At idle the helpers sleep.
constexpr int kSpins = 4000;

}  // namespace

unsigned RowScreens::HelpersForThisMachine(unsigned most) {
    unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? std::min(cores - 1, most) : 0;
}

// A helper that cannot be started leaves its pieces to the caller.
RowScreens::RowScreens(unsigned helpers, Stretches stretches) : stretches_(stretches) {
    for (unsigned i = 0; i < helpers; ++i) {
        try {
            helpers_.emplace_back([this, i] { Help(i + 1); });
        } catch (...) {
            break;
        }
    }
}

RowScreens::~RowScreens() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        ending_ = true;
    }
    start_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
}

void RowScreens::Run(const std::function<void(unsigned)>& work) {
    std::unique_lock<std::mutex> mine(use_, std::try_to_lock);
    if (!mine || helpers_.empty()) {
        for (unsigned piece = 0; piece < pieces(); ++piece) work(piece);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        work_ = &work;
        thrown_ = nullptr;
        running_.store(static_cast<unsigned>(helpers_.size()), std::memory_order_relaxed);
        round_.fetch_add(1, std::memory_order_release);
        if (sleeping_ > 0) start_.notify_all();
    }
    std::exception_ptr own;
    try {
        work(0);
    } catch (...) {
        own = std::current_exception();
    }
    for (int spin = 0; spin < kSpins && running_.load(std::memory_order_acquire) != 0; ++spin) std::this_thread::yield();
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [this] { return running_.load(std::memory_order_acquire) == 0; });
    work_ = nullptr;
    if (!own) own = std::exchange(thrown_, nullptr);
    hold.unlock();
    if (own) std::rethrow_exception(own);
}

// Nothing thrown by a piece leaves the thread: the caller gets it.
void RowScreens::Help(unsigned piece) {
    uint64_t seen = 0;
    for (;;) {
        for (int spin = 0; spin < kSpins && round_.load(std::memory_order_acquire) == seen; ++spin)
            std::this_thread::yield();
        const std::function<void(unsigned)>* work = nullptr;
        {
            std::unique_lock<std::mutex> hold(lock_);
            ++sleeping_;
            start_.wait(hold, [&] { return ending_ || round_.load(std::memory_order_relaxed) != seen; });
            --sleeping_;
            if (ending_) return;
            seen = round_.load(std::memory_order_relaxed);
            work = work_;
        }
        std::exception_ptr thrown;
        try {
            (*work)(piece);
        } catch (...) {
            thrown = std::current_exception();
        }
        std::lock_guard<std::mutex> hold(lock_);
        if (thrown && !thrown_) thrown_ = thrown;
        if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) done_.notify_one();
    }
}
