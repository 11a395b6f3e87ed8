/*
 * Keeps a mutex-guarded map of FIFO queues keyed by channel. Post appends a message and then calls
 * the wake function. Get pops the oldest message, and HasMessages looks across all channels.
 */
#include "infra/message_pump.h"

CPwMessagePump* CPwMessagePump::Instance() {
    static CPwMessagePump* pump = new CPwMessagePump;  // lives until process exit
    return pump;
}

CPwMessagePump::CPwMessagePump() {
    // operator[] creates the two empty queues. Post and Get only use find, so a channel other than
    // these two fails.
    channels_[0];
    channels_[1];
}

CPwMessagePump::~CPwMessagePump() = default;

int CPwMessagePump::Post(int32_t channel, int32_t code, intptr_t data) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto it = channels_.find(channel);
        if (it == channels_.end()) return -1;
        it->second.push_back(PumpMessage{code, data});
    }
    if (void (*wake)() = wake_.load()) wake();  // outside the lock: the pump never calls out holding it
    return 0;
}

int CPwMessagePump::Get(int32_t channel, PumpMessage& message) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = channels_.find(channel);
    if (it == channels_.end() || it->second.empty()) return -1;
    message = it->second.front();
    it->second.pop_front();
    return 0;
}

bool CPwMessagePump::HasMessages() {
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& [channel, messages] : channels_) {
        if (!messages.empty()) return true;
    }
    return false;
}
