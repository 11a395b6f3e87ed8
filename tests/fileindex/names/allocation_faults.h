#pragma once
// Out of memory on demand, for the tests of the names in memory: once armed,
// the k-th operator new of the counted threads throws std::bad_alloc, once,
// so that a sweep over k meets every allocation of an operation.

enum class FaultThreads {
    This,    // the thread that armed the fault
    Others,  // every other thread that is not spared
};

// Arms the fault for the k-th allocation from now (k >= 1). With `slow`,
// memory is as slow to come by as under pressure: each counted allocation
// takes a fifth of a millisecond, and so does each release of memory by the
// thread whose allocation failed, so that what other threads do meanwhile,
// and a race with the unwinding, show every time.
void FailAllocation(long k, FaultThreads counted, bool slow = false);
// Disarms it; whether it fired.
bool StopFailingAllocations();
bool AllocationFailed();
// Counted allocations since the arming, the failed one included.
long AllocationsCounted();
// The calling thread's allocations are never counted.
void SpareThisThread();
