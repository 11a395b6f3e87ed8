/*
 * Sets the connect, send and receive time-outs from the header on one request handle through
 * InternetSetOptionW.
 */
#include "online/request_timeouts.h"

namespace {

bool SetTimeout(HINTERNET request, DWORD option, DWORD milliseconds) {
    return ::InternetSetOptionW(request, option, &milliseconds, sizeof milliseconds) != FALSE;
}

}  // namespace

bool LimitRequestWaits(HINTERNET request) {
    if (!request) return false;
    // Each option is set even when an earlier one was refused; only the result says so.
    bool connect = SetTimeout(request, INTERNET_OPTION_CONNECT_TIMEOUT, kConnectTimeoutMs);
    bool send = SetTimeout(request, INTERNET_OPTION_SEND_TIMEOUT, kSendTimeoutMs);
    bool receive = SetTimeout(request, INTERNET_OPTION_RECEIVE_TIMEOUT, kReceiveTimeoutMs);
    return connect && send && receive;
}
