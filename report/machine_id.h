#pragma once
// The 20-byte machine identifier derived from the adapter address.

#include <cstdint>
#include <string>

void ComputeMachineId(const uint8_t adapter[8], uint8_t machineId[20]);
// The PID field: 40 upper-case hexadecimal digits.
std::string MachineIdText(const uint8_t machineId[20]);
// The PID field of this machine, from the process-wide client record.
std::string PidText();
