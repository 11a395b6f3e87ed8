/*
 * Keeps the report destination in atomics that any thread may change, and drives CDataReporter, a
 * job that sends one UDP datagram through a small state machine. Each step connects a non-blocking
 * socket, polls it and sends, or waits. Once the deadline passes, the job starts again at connect
 * and one more attempt is counted.
 */
#include "report/report_jobs.h"

#include <atomic>

namespace {

std::atomic<uint32_t> g_address{0};
std::atomic<uint16_t> g_port{kReportPort};

}  // namespace

void SetReportDestination(uint32_t addressNetworkOrder, uint16_t port) {
    g_address = addressNetworkOrder;
    g_port = port;
}

uint32_t ReportDestinationAddress() { return g_address; }
uint16_t ReportDestinationPort() { return g_port; }

CJobBase::CJobBase(unsigned attemptLimit, uint32_t deadlineMs)
    : startTime_(::GetTickCount()), attemptLimit_(attemptLimit), deadline_(deadlineMs) {}

CDataReporter::CDataReporter(std::string payload, uint32_t deadlineMs)
    : CJobBase(0, deadlineMs), payload_(std::move(payload)) {}

int CDataReporter::step() { return stepAt(::GetTickCount()); }

int CDataReporter::stepAt(uint32_t now) {
    if (attempts_ > attemptLimit_) return -1;
    // Unsigned arithmetic: the tick count wraps after 49.7 days.
    uint32_t elapsed = now - startTime_;
    // With the start at 0xFFFFFFF0 and now at 5, elapsed is 21, so a wrap of the tick count does
    // not look like a missed deadline.
    if (elapsed > deadline_) {
        ++attempts_;
        startTime_ = now;
        state_ = kConnect;
        return 0;
    }
    switch (state_) {
        case kConnect: return Connect();
        case kSend: return Send();
        case kFinished: return -1;
        default: return 0;  // failed: wait for the deadline
    }
}

int CDataReporter::Connect() {
    socket_.reset();
    // The state is set to failed first, so every early return leaves the job waiting for the
    // deadline before it tries again.
    state_ = kFailed;
    uint32_t address = ReportDestinationAddress();
    // 0.0.0.0 is what an unresolved host leaves; some stacks would take it
    // for the local machine.
    if (address == 0) return 0;
    socket_.reset(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    if (!socket_) return 0;
    u_long nonBlocking = 1;
    if (::ioctlsocket(socket_.get(), FIONBIO, &nonBlocking) != 0) return 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(ReportDestinationPort());
    if (::connect(socket_.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return 0;
    state_ = kSend;
    return 0;
}

int CDataReporter::Send() {
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(socket_.get(), &writable);
    timeval wait{0, 10000};
    int ready = ::select(0, nullptr, &writable, nullptr, &wait);
    // A select that times out after 10 ms means the socket is not yet writable; the next pass
    // tries again.
    if (ready == 0) return 0;
    int sent = ready < 0 ? SOCKET_ERROR
                         : ::send(socket_.get(), payload_.data(), static_cast<int>(payload_.size()), 0);
    // Only a whole datagram finishes the job; a short send stays in kSend and is sent again on the
    // next pass.
    if (sent == static_cast<int>(payload_.size())) return -1;
    if (sent == SOCKET_ERROR) state_ = kFailed;
    return 0;
}
