// The test program's own operator new and delete, which fail on demand
// (allocation_faults.h). Everything linked into the program allocates
// through them; unarmed they cost one atomic load.
#include "tests/fileindex/names/allocation_faults.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_left{0};
std::atomic<bool> g_others{false};
std::atomic<bool> g_slow{false};
std::atomic<bool> g_fired{false};
std::atomic<long> g_counted{0};
thread_local bool t_arming = false;
thread_local bool t_spared = false;
thread_local bool t_failed = false;

// Whether the calling thread is counted; throws at the armed allocation.
bool CountOrFail() {
    if (g_left.load(std::memory_order_relaxed) <= 0 || t_spared) return false;
    if (t_arming == g_others.load(std::memory_order_relaxed)) return false;
    ++g_counted;
    if (g_left.fetch_sub(1) != 1) return true;
    g_fired = true;
    t_failed = true;
    throw std::bad_alloc();
}

// A fifth of a millisecond, spent here rather than given up: a sleep of the
// system's lasts ten times as long on a busy machine.
void Wait() {
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    while (std::chrono::steady_clock::now() < until) {
    }
}

void* Allocate(std::size_t size) {
    if (CountOrFail() && g_slow.load(std::memory_order_relaxed)) Wait();
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    return block;
}

void Release(void* block) noexcept {
    if (!block) return;
    if (t_failed && g_slow.load(std::memory_order_relaxed)) Wait();
    std::free(block);
}

}  // namespace

void FailAllocation(long k, FaultThreads counted, bool slow) {
    t_arming = true;
    t_failed = false;
    g_fired = false;
    g_counted = 0;
    g_others = counted == FaultThreads::Others;
    g_slow = slow;
    g_left = k;
}

bool StopFailingAllocations() {
    g_left = 0;
    return g_fired;
}

bool AllocationFailed() { return g_fired; }

long AllocationsCounted() { return g_counted; }

void SpareThisThread() { t_spared = true; }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// A caller that asks without exceptions has a way of its own on failure (a
// sort's spare buffer, say) and throws nothing: failing it would tell a sweep
// nothing, so these are never failed.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
