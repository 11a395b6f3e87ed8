#pragma once
// Owner for sockets; winsock2.h must come before windows.h, so it lives apart.

#include <winsock2.h>

#include "infra/win/handle.h"

namespace win {

struct socket_traits {
    using type = SOCKET;
    static SOCKET empty() noexcept { return INVALID_SOCKET; }
    static void close(SOCKET s) noexcept { ::closesocket(s); }
};
using unique_socket = unique_any<socket_traits>;

}  // namespace win
