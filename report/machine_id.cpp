#include "report/machine_id.h"

#include <cstring>

#include "catalog/sysinfo/text.h"
#include "shell/client_info.h"

void ComputeMachineId(const uint8_t adapter[8], uint8_t machineId[20]) {
    std::memset(machineId, 0, 20);
    // Bytes 2-3: the three 16-bit words of the address XORed, kept in the
    // address's byte order.
    machineId[2] = adapter[0] ^ adapter[2] ^ adapter[4];
    machineId[3] = adapter[1] ^ adapter[3] ^ adapter[5];
    machineId[10] = adapter[0];
    machineId[11] = adapter[1];
    machineId[14] = adapter[2];
    machineId[15] = adapter[3];
    machineId[18] = adapter[4];
    machineId[19] = adapter[5];
}

std::string MachineIdText(const uint8_t machineId[20]) { return HexUpper(machineId, 20); }

std::string PidText() { return MachineIdText(ClientInfo::Instance().MachineId); }
