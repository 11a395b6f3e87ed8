#include "fileindex/names/row_screens.h"

#include <algorithm>
#include <utility>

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
        running_ = static_cast<unsigned>(helpers_.size());
        thrown_ = nullptr;
        ++round_;
    }
    start_.notify_all();
    std::exception_ptr own;
    try {
        work(0);
    } catch (...) {
        own = std::current_exception();
    }
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [this] { return running_ == 0; });
    work_ = nullptr;
    if (!own) own = std::exchange(thrown_, nullptr);
    hold.unlock();
    if (own) std::rethrow_exception(own);
}

// Nothing thrown by a piece leaves the thread: the caller gets it.
void RowScreens::Help(unsigned piece) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        start_.wait(hold, [&] { return ending_ || round_ != seen; });
        if (ending_) return;
        seen = round_;
        const std::function<void(unsigned)>* work = work_;
        hold.unlock();
        std::exception_ptr thrown;
        try {
            (*work)(piece);
        } catch (...) {
            thrown = std::current_exception();
        }
        hold.lock();
        if (thrown && !thrown_) thrown_ = thrown;
        if (--running_ == 0) done_.notify_one();
    }
}
