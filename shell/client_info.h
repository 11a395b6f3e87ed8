#pragma once
// The process-wide facts about this client: adapter address, machine
// identifier and the show-hidden-files flag. Created zero-filled on first
// use, never freed.

#include <cstdint>

struct ClientInfo {
    uint8_t adapterAddress[8];
    uint8_t MachineId[20];
    int32_t showHiddenFiles;  // 1: searches include hidden files

    static ClientInfo& Instance();
};
