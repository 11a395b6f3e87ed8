#pragma once
// The in-process queue to the worker thread: channel 0 carries "rule files
// ready", channel 1 the path of a newly met shortcut. Only the worker reads;
// a post wakes it through the call its owner gave.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

struct PumpMessage {
    int32_t code = 0;
    // Pointer-sized: channel 1 carries a heap text that the reader frees.
    intptr_t data = 0;
};

class CPwMessagePump {
public:
    static CPwMessagePump* Instance();

    CPwMessagePump();
    virtual ~CPwMessagePump();
    CPwMessagePump(const CPwMessagePump&) = delete;
    CPwMessagePump& operator=(const CPwMessagePump&) = delete;

    // 0, or -1 for a channel that does not exist.
    int Post(int32_t channel, int32_t code, intptr_t data);
    // 0 and the oldest message, or -1 (message untouched) when the channel
    // does not exist or is empty.
    int Get(int32_t channel, PumpMessage& message);
    // True while any channel holds a message: the worker then does not sleep.
    bool HasMessages();
    // Called after every post, outside the lock: it wakes the reader. Set
    // before any thread posts.
    void SetWake(void (*wake)()) { wake_ = wake; }

private:
    std::atomic<void (*)()> wake_{nullptr};
    std::mutex lock_;
    std::map<int32_t, std::deque<PumpMessage>> channels_;
};
