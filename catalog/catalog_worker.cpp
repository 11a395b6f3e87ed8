/*
 * Steps the worker loop runs on the shared CSoftwareCatalog: rebuilding it from shortcuts and Apps
 * folder items, handing its entries to the database, and timing its next refresh.
 */
#include "catalog/catalog_worker.h"

#include <deque>
#include <vector>

#include "catalog/packaged_apps.h"
#include "catalog/software_catalog.h"
#include "catalog/software_index.h"
#include "catalog/software_sources.h"

int RebuildSoftwareCatalog() {
    std::vector<ShortcutItem> found;
    CollectShortcuts(found);
    RefreshPackagedApps(SystemAppsFolder(), found);
    std::deque<ShortcutItem> items(std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return CSoftwareCatalog::Instance().Rebuild(items);
}

int InsertCataloguedSoftware() {
    std::vector<SoftwareEntry> entries;
    CSoftwareCatalog::Instance().TakeEntries(entries);
    return InsertSoftwareEntries(entries);
}

namespace {

constexpr clock_t kRefreshSeconds = 60;

}  // namespace

bool RefreshSoftwareCatalogIfDue(clock_t& lastRefresh) {
    clock_t now = clock();
    if (now - lastRefresh <= kRefreshSeconds * CLOCKS_PER_SEC) return false;
    lastRefresh = now;
    CSoftwareCatalog::Instance().RefreshProcesses();
    RebuildSoftwareCatalog();
    return true;
}

DWORD SoftwareCatalogDueInMs(clock_t lastRefresh) {
    const clock_t left = kRefreshSeconds * CLOCKS_PER_SEC - (clock() - lastRefresh);
    // The added 1 ms carries the wait past the strict limit above: 500 ticks left at 1000 per
    // second gives 501 ms, after which the gap is 60001 ticks.
    return left < 0 ? 0 : static_cast<DWORD>(left * 1000 / CLOCKS_PER_SEC) + 1;
}
