#pragma once
// Jobs of the report sender thread: one UDP datagram each, given 30 s to get
// out and then forgotten.

#include "infra/win/socket_handle.h"

#include <cstdint>
#include <string>

// Where datagrams go, set by IReporter::Init for the whole process. An
// address of 0 (the host did not resolve) is never connected to.
void SetReportDestination(uint32_t addressNetworkOrder, uint16_t port);
uint32_t ReportDestinationAddress();
uint16_t ReportDestinationPort();

constexpr uint16_t kReportPort = 9000;
constexpr uint32_t kReportDeadlineMs = 30000;

class CJobBase {
public:
    enum State { kConnect = 0, kSend = 1, kFinished = 2, kFailed = 3 };

    CJobBase(unsigned attemptLimit, uint32_t deadlineMs);
    // 0: stay queued; non-zero: remove and destroy the job.
    virtual int step() = 0;
    virtual ~CJobBase() = default;

    int state() const { return state_; }
    unsigned attempts() const { return attempts_; }

protected:
    int state_ = kConnect;
    uint32_t startTime_;
    unsigned attemptLimit_;
    unsigned attempts_ = 0;
    uint32_t deadline_;
};

class CUDPBase {
public:
    virtual ~CUDPBase() = default;  // the owner closes the socket

protected:
    win::unique_socket socket_;
};

class CDataReporter : public CUDPBase, public CJobBase {
public:
    explicit CDataReporter(std::string payload, uint32_t deadlineMs = kReportDeadlineMs);
    int step() override;
    // step at a given millisecond tick count.
    int stepAt(uint32_t now);

private:
    int Connect();
    int Send();

    std::string payload_;
};
