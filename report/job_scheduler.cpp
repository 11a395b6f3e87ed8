#include "report/job_scheduler.h"

#include "report/report_jobs.h"

#include <atomic>
#include <chrono>
#include <list>
#include <mutex>
#include <new>
#include <thread>
#include <vector>


namespace {

constexpr auto kPassInterval = std::chrono::milliseconds(100);

struct CJobScheduler {
    std::list<CJobBase*> jobs;
    std::mutex lock;
    std::atomic<bool> stop{false};
    bool threadStarted = false;
};

// Guards the pointer to the running scheduler; the scheduler's own lock
// guards its jobs. Never taken while a scheduler's lock is held.
std::mutex g_current;
CJobScheduler* g_scheduler = nullptr;

void RunPass(CJobScheduler& s) {
    std::lock_guard<std::mutex> hold(s.lock);
    std::vector<CJobBase*> done;
    for (CJobBase* job : s.jobs) {
        if (job->step() != 0) done.push_back(job);
    }
    for (CJobBase* job : done) {
        s.jobs.remove(job);
        delete job;
    }
}

void SenderThread(CJobScheduler* s) {
    try {
        while (!s->stop) {
            RunPass(*s);
            std::this_thread::sleep_for(kPassInterval);
        }
    } catch (...) {
    }
    {
        std::lock_guard<std::mutex> hold(g_current);
        if (g_scheduler == s) g_scheduler = nullptr;
    }
    // Unsent datagrams are dropped with the scheduler.
    for (CJobBase* job : s->jobs) delete job;
    delete s;
}

}  // namespace

int StartJobScheduler() {
    std::lock_guard<std::mutex> hold(g_current);
    // A stopping scheduler frees itself; a new one takes its place.
    if (g_scheduler && g_scheduler->stop) g_scheduler = nullptr;
    if (!g_scheduler) {
        g_scheduler = new (std::nothrow) CJobScheduler;
        if (!g_scheduler) return -1;
    }
    if (!g_scheduler->threadStarted) {
        try {
            std::thread(SenderThread, g_scheduler).detach();
        } catch (...) {
            return -1;
        }
        g_scheduler->threadStarted = true;
    }
    return 0;
}

bool QueueJob(CJobBase* job) {
    std::lock_guard<std::mutex> hold(g_current);
    if (!g_scheduler || g_scheduler->stop) {
        delete job;
        return false;
    }
    std::lock_guard<std::mutex> jobs(g_scheduler->lock);
    try {
        g_scheduler->jobs.push_back(job);
    } catch (...) {
        delete job;
        return false;
    }
    return true;
}

void StopJobScheduler() {
    std::lock_guard<std::mutex> hold(g_current);
    if (g_scheduler) g_scheduler->stop = true;
}

size_t PendingJobCount() {
    std::lock_guard<std::mutex> hold(g_current);
    if (!g_scheduler) return 0;
    std::lock_guard<std::mutex> jobs(g_scheduler->lock);
    return g_scheduler->jobs.size();
}

bool WaitForJobsDone(uint32_t timeoutMs) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (PendingJobCount() == 0) return true;
        if (::GetTickCount() - start >= timeoutMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
