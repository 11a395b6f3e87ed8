/*
 * Returns the single zero-initialised ClientInfo, built on the first call.
 */
#include "shell/client_info.h"

ClientInfo& ClientInfo::Instance() {
    static ClientInfo info{};
    return info;
}
