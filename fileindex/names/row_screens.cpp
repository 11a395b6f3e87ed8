#include "fileindex/names/row_screens.h"

#include <algorithm>
#include <utility>

namespace {

// A search hands out a round for each table it reads at length, a
// millisecond or so apart: between rounds the helpers and the caller spin
// this many times before they sleep, as a wake through the system costs
// about what a piece takes. At idle the helpers sleep.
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
            helpers_.emplace_back([this] { Help(); });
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

void RowScreens::TakePieces(const Work& work) {
    for (unsigned piece; (piece = next_.fetch_add(1, std::memory_order_relaxed)) < count_;) {
        try {
            if (!work(piece)) next_.store(count_, std::memory_order_relaxed);
        } catch (...) {
            std::lock_guard<std::mutex> hold(thrownLock_);
            if (!thrown_) thrown_ = std::current_exception();
        }
    }
}

void RowScreens::Run(unsigned count, const Work& work) {
    std::unique_lock<std::mutex> mine(use_, std::try_to_lock);
    if (!mine || helpers_.empty() || count < 2) {
        std::exception_ptr first;
        bool more = true;
        for (unsigned piece = 0; more && piece < count; ++piece) {
            try {
                more = work(piece);
            } catch (...) {
                if (!first) first = std::current_exception();
            }
        }
        if (first) std::rethrow_exception(first);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        work_ = &work;
        count_ = count;
        next_.store(0, std::memory_order_relaxed);
        round_.fetch_add(1, std::memory_order_release);
        if (sleeping_ > 0) start_.notify_all();
    }
    TakePieces(work);
    // Only helpers inside a piece are waited for; one that comes later finds
    // the round closed.
    for (int spin = 0; spin < kSpins && busy_.load(std::memory_order_acquire) != 0; ++spin) std::this_thread::yield();
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [this] { return busy_.load(std::memory_order_acquire) == 0; });
    work_ = nullptr;
    hold.unlock();
    std::exception_ptr thrown;
    {
        std::lock_guard<std::mutex> guard(thrownLock_);
        thrown = std::exchange(thrown_, nullptr);
    }
    if (thrown) std::rethrow_exception(thrown);
}

void RowScreens::Help() {
    uint64_t seen = 0;
    for (;;) {
        for (int spin = 0; spin < kSpins && round_.load(std::memory_order_acquire) == seen; ++spin)
            std::this_thread::yield();
        const Work* work = nullptr;
        {
            std::unique_lock<std::mutex> hold(lock_);
            ++sleeping_;
            start_.wait(hold, [&] { return ending_ || round_.load(std::memory_order_relaxed) != seen; });
            --sleeping_;
            if (ending_) return;
            seen = round_.load(std::memory_order_relaxed);
            work = work_;
            if (work == nullptr) continue;
            busy_.fetch_add(1, std::memory_order_relaxed);
        }
        TakePieces(*work);
        std::lock_guard<std::mutex> hold(lock_);
        if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) done_.notify_one();
    }
}
