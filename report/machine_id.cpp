#include "report/machine_id.h"

#include <cstring>

#include "catalog/sysinfo/text.h"

void ComputeMachineId(const uint8_t*, uint8_t machineId[20]) { std::memset(machineId, 0, 20); }

std::string MachineIdText(const uint8_t machineId[20]) { return HexUpper(machineId, 20); }
