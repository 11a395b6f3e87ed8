#include "report/job_scheduler.h"

#include "report/report_jobs.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

constexpr auto kPassInterval = std::chrono::milliseconds(100);

struct CJobScheduler {
    std::list<CJobBase*> jobs;
    // Jobs taken out for the pass in progress; still pending to callers.
    size_t inPass = 0;
    std::mutex lock;
    // A job was queued, or the stop flag raised: an empty queue sleeps until then.
    std::condition_variable wake;
    std::atomic<bool> stop{false};
    bool threadStarted = false;
};

// Guards the pointer to the running scheduler; the scheduler's own lock
// guards its jobs. Never taken while a scheduler's lock is held.
std::mutex g_current;
CJobScheduler* g_scheduler = nullptr;

// The jobs of a pass go back to the front of the queue, before any queued
// while it ran, so that records keep their order whatever happens.
class PassJobs {
public:
    explicit PassJobs(CJobScheduler& s) : s_(s) {
        std::lock_guard<std::mutex> hold(s_.lock);
        jobs_.swap(s_.jobs);
        s_.inPass = jobs_.size();
    }
    ~PassJobs() {
        std::lock_guard<std::mutex> hold(s_.lock);
        s_.jobs.splice(s_.jobs.begin(), jobs_);
        s_.inPass = 0;
    }
    std::list<CJobBase*>& jobs() { return jobs_; }

private:
    CJobScheduler& s_;
    std::list<CJobBase*> jobs_;
};

// The steps run without the queue's lock: a step may wait for its socket,
// and a record queued from the window thread meanwhile must not wait for it.
void RunPass(CJobScheduler& s) {
    PassJobs pass(s);
    std::list<CJobBase*>& jobs = pass.jobs();
    std::vector<CJobBase*> done;
    for (CJobBase* job : jobs) {
        if (job->step() != 0) done.push_back(job);
    }
    for (CJobBase* job : done) {
        jobs.remove(job);
        delete job;
    }
}

// Jobs waiting for their socket or their deadline are stepped once per
// interval; with none queued the thread sleeps until one comes.
void WaitForNextPass(CJobScheduler& s) {
    std::unique_lock<std::mutex> hold(s.lock);
    if (s.jobs.empty())
        s.wake.wait(hold, [&] { return !s.jobs.empty() || s.stop; });
    else
        s.wake.wait_for(hold, kPassInterval, [&] { return s.stop.load(); });
}

void SenderThread(CJobScheduler* s) {
    try {
        while (!s->stop) {
            RunPass(*s);
            WaitForNextPass(*s);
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
    {
        std::lock_guard<std::mutex> jobs(g_scheduler->lock);
        try {
            g_scheduler->jobs.push_back(job);
        } catch (...) {
            delete job;
            return false;
        }
    }
    g_scheduler->wake.notify_one();
    return true;
}

// The sender thread frees its scheduler only after it took g_current, which
// is held here: the scheduler outlives the notification.
void StopJobScheduler() {
    std::lock_guard<std::mutex> hold(g_current);
    if (!g_scheduler) return;
    {
        std::lock_guard<std::mutex> jobs(g_scheduler->lock);
        g_scheduler->stop = true;
    }
    g_scheduler->wake.notify_one();
}

size_t PendingJobCount() {
    std::lock_guard<std::mutex> hold(g_current);
    if (!g_scheduler) return 0;
    std::lock_guard<std::mutex> jobs(g_scheduler->lock);
    return g_scheduler->jobs.size() + g_scheduler->inPass;
}

bool WaitForJobsDone(uint32_t timeoutMs) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (PendingJobCount() == 0) return true;
        if (::GetTickCount() - start >= timeoutMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
