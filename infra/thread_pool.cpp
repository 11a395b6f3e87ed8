/*
 * Runs the program's WorkerDuties on one thread. Start stores them, clears any earlier stop
 * request, runs the start hook on the caller and launches WorkerMain. WorkerMain runs the begin
 * steps, the pass loop until the stop flag and then the end steps, each through Guarded.
 * Destruction sets the flag, signals stop and joins.
 */
#include "infra/thread_pool.h"

#include <windows.h>

#include <chrono>
#include <exception>
#include <string>

#include "infra/diag_log.h"

std::atomic<CPwThreadPool*> g_threadPool{nullptr};

CPwThreadPool::CPwThreadPool() = default;

CPwThreadPool::~CPwThreadPool() {
    stop_ = true;
    // The stop hook wakes the worker out of a sleeping pass, so the join that follows waits only
    // for the current boundary.
    if (duties_.stop) duties_.stop(true);
    if (worker_.joinable()) worker_.join();
}

int CPwThreadPool::Start(WorkerDuties duties) {
    duties_ = std::move(duties);
    if (duties_.stop) duties_.stop(false);
    if (duties_.start) duties_.start();
    worker_ = std::thread(&CPwThreadPool::WorkerMain, this);
    return 0;
}

void CPwThreadPool::Stop(CPwThreadPool* pool) {
    if (!pool) return;
    pool->stop_ = true;
    delete pool;
}

void CPwThreadPool::Loop() {
    while (!stopping()) {
        Guarded(duties_.pass);
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
    }
}

// A step that fails is logged and the worker goes on.
void CPwThreadPool::Guarded(const WorkerDuties::Step& step) {
    if (!step.second) return;
    try {
        step.second();
    } catch (const std::exception& e) {
        std::wstring text;
        // Each byte of what() widens to one character, so non-ASCII text shows as Latin-1.
        for (const char* c = e.what(); c && *c; ++c) text.push_back(static_cast<unsigned char>(*c));
        DiagLog(L"worker|" + std::wstring(step.first) + L" failed: " + text);
    } catch (...) {
        DiagLog(L"worker|" + std::wstring(step.first) + L" failed");
    }
}

void CPwThreadPool::WorkerMain(CPwThreadPool* pool) {
    ::CoInitialize(nullptr);
    for (const auto& step : pool->duties_.begin) Guarded(step);
    pool->Loop();
    DiagLog(L"worker|stopping");
    for (const auto& step : pool->duties_.end) Guarded(step);
    DiagLog(L"worker|stopped");
    ::CoUninitialize();
}
