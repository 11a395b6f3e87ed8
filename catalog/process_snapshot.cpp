/*
 * Refills the set with the lowercased executable names, without extension, of running processes
 * outside service accounts; when no snapshot can be taken the set keeps its earlier contents,
 * since it is cleared only afterwards.
 */
#include "catalog/software_sources.h"

#include <windows.h>
#include <tlhelp32.h>

#include "catalog/path_parts.h"
#include "catalog/sysinfo/system.h"
#include "catalog/sysinfo/text.h"
#include "infra/win/handle.h"

void SnapshotProcesses(std::set<std::wstring>& names) {
    win::unique_file snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return;
    names.clear();
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        if (IsServiceAccountProcess(entry.th32ProcessID)) continue;
        names.insert(LowerKeepWide(PathStem(entry.szExeFile)));
    }
}
