#pragma once
// The process-wide queue of report jobs and its sender thread: one pass over
// the jobs every 100 ms while any is queued, none while the queue is empty
// (queuing wakes the thread). The lock guards the queue only: a pass steps
// its jobs outside it, so queuing never waits for the network.

#include <cstddef>
#include <cstdint>

class CJobBase;

// Creates the scheduler when the process has none (or only one that is
// stopping) and starts its sender thread: 0, or -1.
int StartJobScheduler();
// Queues a job, which the scheduler then owns; false (job destroyed) when no
// scheduler runs.
bool QueueJob(CJobBase* job);
// Raises the stop flag; the sender thread drops what is queued and frees the
// scheduler.
void StopJobScheduler();
// Jobs still queued or in the pass under way (0 without a scheduler).
size_t PendingJobCount();
// Waits until no job is queued or the time is up: true when the queue emptied.
bool WaitForJobsDone(uint32_t timeoutMs);
