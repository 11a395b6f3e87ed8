/*
 * Answers the folder where every file of the program goes: the test override when one is set,
 * otherwise a folder under the profile.
 */
#include "infra/data_folder.h"

#include <mutex>

#include "catalog/sysinfo/files.h"
#include "catalog/sysinfo/folders.h"

namespace {

std::mutex g_overrideLock;
std::wstring g_override;

}  // namespace

std::wstring DataFolderPath() {
    {
        std::lock_guard<std::mutex> lock(g_overrideLock);
        if (!g_override.empty()) return g_override;
    }
    return ProfileFolderPath() + L"\\quendo\\";
}

void SetDataFolderForTesting(const std::wstring& folder) {
    std::lock_guard<std::mutex> lock(g_overrideLock);
    g_override = folder;
    // An empty text stays empty, so DataFolderPath falls back to the profile folder.
    if (!g_override.empty()) AppendBackslash(g_override);
}
