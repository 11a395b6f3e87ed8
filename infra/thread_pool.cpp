#include "infra/thread_pool.h"

#include <windows.h>

#include <chrono>
#include <exception>
#include <string>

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
#include "infra/diag_log.h"
#include "infra/message_pump.h"

std::atomic<CPwThreadPool*> g_threadPool{nullptr};

CPwThreadPool::CPwThreadPool() : lastCatalogRefresh_(clock()) {}

CPwThreadPool::~CPwThreadPool() {
    stop_ = true;
    CFileIndex::Instance().RequestStop(true);
    WakeWorker();
    if (worker_.joinable()) worker_.join();
}

int CPwThreadPool::Start() {
    CFileIndex& index = CFileIndex::Instance();
    index.RequestStop(false);
    index.BuildExtensionTable();
    index.OpenDatabases(CFileIndex::NameLoading::Later);
    worker_ = std::thread(&CPwThreadPool::WorkerMain, this);
    return 0;
}

void CPwThreadPool::Stop(CPwThreadPool* pool) {
    if (!pool) return;
    pool->stop_ = true;
    delete pool;
}

void CPwThreadPool::Prepare() {
    EnableDebugPrivilege();
    CSoftwareCatalog::Instance().RefreshProcesses();
    PrepareFileIndex();
    RebuildSoftwareCatalog();
    CFileIndex::Instance().ImportCatalogFolders();
    InsertCataloguedSoftware();
    RecentItemsPass();
    RebuildSoftwareCatalog();
}

// The pass sleeps until the catalogue is due, or not at all while the pump
// still holds messages (one per channel is taken per pass).
void CPwThreadPool::Loop() {
    while (!stopping()) {
        Guarded(L"pass", [this] {
            if (RefreshSoftwareCatalogIfDue(lastCatalogRefresh_)) CFileIndex::Instance().ImportCatalogFolders();
            CatalogPass(CPwMessagePump::Instance()->HasMessages() ? 0 : SoftwareCatalogDueInMs(lastCatalogRefresh_));
            DrainMonitorMessages();
        });
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
    }
}

// A step that fails is logged and the worker goes on: the databases and the
// names in memory stay open for the window thread until the loop ends.
template <typename Step>
void CPwThreadPool::Guarded(const wchar_t* what, Step step) {
    try {
        step();
    } catch (const std::exception& e) {
        std::wstring text;
        for (const char* c = e.what(); c && *c; ++c) text.push_back(static_cast<unsigned char>(*c));
        DiagLog(L"worker|" + std::wstring(what) + L" failed: " + text);
    } catch (...) {
        DiagLog(L"worker|" + std::wstring(what) + L" failed");
    }
}

void CPwThreadPool::WorkerMain(CPwThreadPool* pool) {
    ::CoInitialize(nullptr);
    Guarded(L"names", [] { CFileIndex::Instance().LoadNames(); });
    Guarded(L"preparation", [pool] { pool->Prepare(); });
    pool->Loop();
    DiagLog(L"worker|stopping");
    // The window is closed by now: the raises it left waiting are written.
    Guarded(L"raises", [] { WriteKeptRaises(); });
    CFileIndex::Instance().CloseDatabases();
    DiagLog(L"worker|stopped");
    ::CoUninitialize();
}
