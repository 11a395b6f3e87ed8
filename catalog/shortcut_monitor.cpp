/*
 * Drains one round of the worker's message pump: a rules-ready message on channel 0 reloads the
 * rule store, and a new-shortcut message on channel 1 carries a path buffer whose shortcut is
 * resolved to its target. Kept targets gather into a batch that goes to the sink, which
 * DrainMonitorMessages wires to InsertSoftwareEntries. That wrapper passes in the pump and rule
 * singletons and turns any exception into the same 0 as success.
 */
#include "catalog/shortcut_monitor.h"

#include <cwchar>
#include <memory>

#include "catalog/path_parts.h"
#include "catalog/software_index.h"
#include "catalog/software_rules.h"
#include "catalog/software_sources.h"
#include "catalog/sysinfo/system.h"
#include "catalog/sysinfo/text.h"
#include "infra/diag_log.h"
#include "infra/message_pump.h"

namespace {

void HandleNewShortcut(const wchar_t* buffer, CSoftwareRules& rules, std::vector<SoftwareEntry>& pending) {
    if (!buffer) return;
    const std::wstring shortcut(buffer, std::wcslen(buffer));
    std::wstring target, description;
    ResolveShortcut(shortcut, target, description);
    if (target.empty()) return;
    // Folding comes before both checks, so "C:\App\Run.EXE" becomes "c:\app\run.exe" and its
    // extension compares equal to ".exe".
    LowerKeepWideInPlace(target);
    if (!rules.IsNoUse(PathStem(target)) && PathExtension(target) == L".exe")
        pending.push_back(SoftwareEntry{target, kShortcutScore});
    // The dump gets every resolved target, kept or not.
    condition_dump& dump = LnkMonitorDump();
    if (dump.enabled()) dump.send(L"threadpool_monitor|lnkpath=" + target);
}

}  // namespace

int DrainMonitorMessagesFrom(CPwMessagePump& pump, CSoftwareRules& rules, const SoftwareEntrySink& sink) {
    std::vector<SoftwareEntry> pending;
    PumpMessage message;
    // Channel 0 is read first. A message with any other code is still taken off the channel, and
    // then dropped.
    if (pump.Get(0, message) == 0 && message.code == kRulesReadyCode) rules.ReloadRules();
    if (pump.Get(1, message) == 0) {
        // Ownership is taken before the code is checked, so the buffer is released with delete[]
        // when this block ends, whatever the code.
        std::unique_ptr<wchar_t[]> buffer(reinterpret_cast<wchar_t*>(message.data));
        if (message.code == kNewShortcutCode) HandleNewShortcut(buffer.get(), rules, pending);
    }
    // The sink never sees an empty batch.
    if (!pending.empty()) sink(pending);
    return 0;
}

int DrainMonitorMessages() {
    try {
        return DrainMonitorMessagesFrom(*CPwMessagePump::Instance(), CSoftwareRules::Instance(),
                                        [](std::vector<SoftwareEntry>& entries) { InsertSoftwareEntries(entries); });
    } catch (...) {
        return 0;
    }
}
