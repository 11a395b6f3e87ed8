#include "fileindex/schedule/scan_storer.h"

#include <utility>

namespace {

// Rows waiting at most, beyond the first part that waits: two parts of the
// least size, one of a larger.
constexpr size_t kMostWaitingRows = 65536;

}  // namespace

ScanStorer::ScanStorer(StoreFn store, NamesFn names)
    : store_(std::move(store)), names_(std::move(names)), thread_([this] { Run(); }) {}

ScanStorer::~ScanStorer() { Stop(); }

void ScanStorer::Stop() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        finishing_ = true;
        abandoned_ = true;
        waiting_.clear();
        waitingRows_ = 0;
    }
    wake_.notify_all();
    room_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ScanStorer::Store(ScanPart part) {
    std::unique_lock<std::mutex> hold(lock_);
    size_t rows = part.rows.size();
    room_.wait(hold, [&] { return waiting_.empty() || waitingRows_ + rows <= kMostWaitingRows || abandoned_; });
    if (abandoned_) return;
    waitingRows_ += rows;
    waiting_.push_back(std::move(part));
    wake_.notify_one();
}

std::vector<ScanPart> ScanStorer::TakeDone() {
    NameDone();
    return std::exchange(taken_, {});
}

// Committed parts the thread left unnamed are named here, on the caller's
// thread, while it stores the next ones.
void ScanStorer::NameDone() {
    std::vector<ScanPart> parts;
    {
        std::lock_guard<std::mutex> hold(lock_);
        parts = std::exchange(done_, {});
    }
    for (ScanPart& part : parts) {
        if (part.committed && !part.named) {
            workerNames_.Add(names_(part.category), part.rows, part.rows.size(), part.tables);
            part.named = true;
            std::lock_guard<std::mutex> hold(lock_);
            --unnamed_[part.category];
        }
        taken_.push_back(std::move(part));
    }
}

// The worker names what comes back while the last parts are stored.
void ScanStorer::Finish() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        finishing_ = true;
    }
    wake_.notify_all();
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(lock_);
            back_.wait(hold, [this] { return !done_.empty() || ended_; });
            if (done_.empty()) break;
        }
        NameDone();
    }
    if (thread_.joinable()) thread_.join();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

// The next waiting part; false once nothing waits and the end came. `store`
// is false after a failure.
bool ScanStorer::TakeNext(ScanPart& part, bool& store) {
    {
        std::unique_lock<std::mutex> hold(lock_);
        wake_.wait(hold, [this] { return !waiting_.empty() || finishing_; });
        if (waiting_.empty()) return false;
        part = std::move(waiting_.front());
        waiting_.pop_front();
        waitingRows_ -= part.rows.size();
        store = !failure_ && !abandoned_;
    }
    room_.notify_one();
    return true;
}

// A part that threw before it committed is not stored; one that threw while
// its rows went to the names is committed but left for the worker to name.
void ScanStorer::StoreOne(ScanPart& part) {
    store_(part);
    if (!part.committed) return;
    bool mine;
    {
        std::lock_guard<std::mutex> hold(lock_);
        mine = waiting_.empty() && unnamed_[part.category] == 0;
        if (!mine) ++unnamed_[part.category];
    }
    if (!mine) return;
    try {
        storerNames_.Add(names_(part.category), part.rows, part.rows.size(), part.tables);
    } catch (...) {
        std::lock_guard<std::mutex> hold(lock_);
        ++unnamed_[part.category];
        throw;
    }
    part.named = true;
}

// The thread's entry: nothing thrown here may leave it. A part is stored
// outside the lock, so that the worker hands over the next one meanwhile.
void ScanStorer::Run() {
    ScanPart part;
    bool store = false;
    while (TakeNext(part, store)) {
        std::exception_ptr thrown;
        if (store) {
            try {
                StoreOne(part);
            } catch (...) {
                thrown = std::current_exception();
            }
        }
        std::lock_guard<std::mutex> hold(lock_);
        if (thrown && !failure_) failure_ = thrown;
        try {
            done_.push_back(std::move(part));
        } catch (...) {
            if (!failure_) failure_ = std::current_exception();
        }
        back_.notify_all();
    }
    std::lock_guard<std::mutex> hold(lock_);
    ended_ = true;
    back_.notify_all();
}
