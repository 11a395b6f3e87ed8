#pragma once
// Time-outs for a WinINet request that a person is waiting on: a server that
// accepts the connection and then says nothing must not hold the caller for
// ever (WinINet's defaults wait without end for some steps).

#include <windows.h>
#include <wininet.h>

constexpr DWORD kConnectTimeoutMs = 10 * 1000;
constexpr DWORD kSendTimeoutMs = 10 * 1000;
constexpr DWORD kReceiveTimeoutMs = 20 * 1000;

// Sets the three time-outs on the request handle; false when one was refused.
bool LimitRequestWaits(HINTERNET request);
