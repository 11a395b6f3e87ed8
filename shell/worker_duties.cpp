#include "shell/worker_duties.h"

#include <ctime>
#include <memory>

#include "catalog/catalog_worker.h"
#include "catalog/shortcut_monitor.h"
#include "catalog/software_catalog.h"
#include "catalog/sysinfo/system.h"
#include "fileindex/disk/change_monitor.h"
#include "fileindex/file_index.h"
#include "fileindex/schedule/index_preparation.h"
#include "fileindex/schedule/index_schedule.h"
#include "fileindex/schedule/recent_items.h"
#include "fileindex/store/index_database.h"
#include "infra/message_pump.h"

namespace {

// Privileges, catalogue, index preparation, the first software rows and the
// recent items.
void Prepare() {
    EnableDebugPrivilege();
    CSoftwareCatalog::Instance().RefreshProcesses();
    PrepareFileIndex();
    RebuildSoftwareCatalog();
    CFileIndex::Instance().ImportCatalogFolders();
    InsertCataloguedSoftware();
    RecentItemsPass();
    RebuildSoftwareCatalog();
}

// Catalogue refresh, then the catalog pass, which sleeps until the
// catalogue is due or not at all while the pump still holds messages (one
// per channel is taken per pass), then the pump.
void Pass(clock_t& lastCatalogRefresh) {
    if (RefreshSoftwareCatalogIfDue(lastCatalogRefresh)) CFileIndex::Instance().ImportCatalogFolders();
    CatalogPass(CPwMessagePump::Instance()->HasMessages() ? 0 : SoftwareCatalogDueInMs(lastCatalogRefresh));
    DrainMonitorMessages();
}

}  // namespace

WorkerDuties IndexAndCatalogDuties() {
    auto lastCatalogRefresh = std::make_shared<clock_t>(clock());
    WorkerDuties duties;
    duties.start = [] {
        CPwMessagePump::Instance()->SetWake(&WakeWorker);
        CFileIndex& index = CFileIndex::Instance();
        index.BuildExtensionTable();
        index.OpenDatabases(CFileIndex::NameLoading::Later);
    };
    duties.begin = {{L"names", [] { CFileIndex::Instance().LoadNames(); }}, {L"preparation", &Prepare}};
    duties.pass = {L"pass", [lastCatalogRefresh] { Pass(*lastCatalogRefresh); }};
    // The window is closed by now: the raises it left waiting are written.
    duties.end = {{L"raises", [] { WriteKeptRaises(); }}, {L"databases", [] { CFileIndex::Instance().CloseDatabases(); }}};
    duties.stop = [](bool stop) {
        CFileIndex::Instance().RequestStop(stop);
        if (stop) WakeWorker();
    };
    return duties;
}
