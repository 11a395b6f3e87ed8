#pragma once
// The worker's hand-off point: rule files ready (channel 0) and shortcuts
// newly met by the file index (channel 1) of the message pump.

#include <functional>
#include <vector>

#include "catalog/software_hit.h"

class CPwMessagePump;
class CSoftwareRules;

constexpr int32_t kRulesReadyCode = 0;
constexpr int32_t kNewShortcutCode = 1;

// Receives the programs found through new shortcuts, for the "software"
// database.
using SoftwareEntrySink = std::function<void(std::vector<SoftwareEntry>& entries)>;

// At most one message per channel per call, channel 0 first. A channel-1
// data word, whatever the code, is the `new wchar_t[]` path buffer of the
// file index and is freed here. Worker thread only (needs COM). 0.
int DrainMonitorMessages();
int DrainMonitorMessagesFrom(CPwMessagePump& pump, CSoftwareRules& rules, const SoftwareEntrySink& sink);
