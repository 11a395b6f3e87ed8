#pragma once
// The background worker: one long-lived thread running the maintenance loop.
// It sleeps in the catalog pass's wait for changes; whoever leaves it work
// (the pump, kept raises, a damaged database, the stop) wakes it there.

#include <atomic>
#include <ctime>
#include <thread>

class CPwThreadPool {
public:
    CPwThreadPool();
    virtual ~CPwThreadPool();  // joins the worker, without time-out
    CPwThreadPool(const CPwThreadPool&) = delete;
    CPwThreadPool& operator=(const CPwThreadPool&) = delete;

    int Start();
    // Sets the stop flag and destroys the pool: the worker is joined once
    // its index work reached a batch boundary.
    static void Stop(CPwThreadPool* pool);
    bool stopping() const { return stop_.load(std::memory_order_relaxed); }

private:
    static void WorkerMain(CPwThreadPool* pool);
    // Steps before the loop: privileges, catalogue, index preparation, the
    // first software rows and the recent items.
    void Prepare();
    // Until the stop flag: catalogue refresh, catalog pass (which sleeps
    // while nothing is due), pump, 10 ms.
    void Loop();
    template <typename Step>
    static void Guarded(const wchar_t* what, Step step);

    std::thread worker_;
    std::atomic<bool> stop_{false};
    clock_t lastCatalogRefresh_;
};

// The process-wide pool, published by start-up.
extern std::atomic<CPwThreadPool*> g_threadPool;
