#pragma once
// The background worker: one long-lived thread running the maintenance loop.
// What it does is given by the program when it starts the worker (this floor
// knows nothing above it): steps before the loop, one pass per iteration,
// which sleeps while nothing is due, and steps after it. Whoever leaves it
// work wakes it in that sleep.

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

struct WorkerDuties {
    using Step = std::pair<const wchar_t*, std::function<void()>>;
    // On the starting thread, before the worker exists.
    std::function<void()> start;
    // On the worker, in order; a step that throws is logged by its name and
    // the next one runs.
    std::vector<Step> begin;
    Step pass;
    std::vector<Step> end;
    // Any thread: asks long work to stop at its next boundary and wakes the
    // worker (false when a start clears an earlier request).
    std::function<void(bool)> stop;
};

class CPwThreadPool {
public:
    CPwThreadPool();
    virtual ~CPwThreadPool();  // joins the worker, without time-out
    CPwThreadPool(const CPwThreadPool&) = delete;
    CPwThreadPool& operator=(const CPwThreadPool&) = delete;

    int Start(WorkerDuties duties);
    // Sets the stop flag and destroys the pool: the worker is joined once
    // its work reached a boundary.
    static void Stop(CPwThreadPool* pool);
    bool stopping() const { return stop_.load(std::memory_order_relaxed); }

private:
    static void WorkerMain(CPwThreadPool* pool);
    // Until the stop flag: the pass, then 10 ms.
    void Loop();
    static void Guarded(const WorkerDuties::Step& step);

    WorkerDuties duties_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
};

// The process-wide pool, published by start-up.
extern std::atomic<CPwThreadPool*> g_threadPool;
