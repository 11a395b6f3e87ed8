#include "infra/thread_pool.h"

#include <windows.h>

#include <chrono>

#include "catalog/catalog_worker.h"
#include "catalog/shortcut_monitor.h"
#include "catalog/software_catalog.h"
#include "catalog/sysinfo/system.h"
#include "fileindex/file_index.h"
#include "fileindex/index_preparation.h"
#include "fileindex/index_schedule.h"
#include "fileindex/recent_items.h"
#include "infra/diag_log.h"

std::atomic<CPwThreadPool*> g_threadPool{nullptr};

CPwThreadPool::CPwThreadPool() : lastCatalogRefresh_(clock()) {}

CPwThreadPool::~CPwThreadPool() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
}

int CPwThreadPool::Start() {
    CFileIndex& index = CFileIndex::Instance();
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

void CPwThreadPool::Loop() {
    while (!stopping()) {
        if (RefreshSoftwareCatalogIfDue(lastCatalogRefresh_)) CFileIndex::Instance().ImportCatalogFolders();
        CatalogPass();
        DrainMonitorMessages();
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
    }
}

void CPwThreadPool::WorkerMain(CPwThreadPool* pool) {
    ::CoInitialize(nullptr);
    try {
        CFileIndex::Instance().LoadNames();
        pool->Prepare();
        pool->Loop();
    } catch (...) {
        DiagLog(L"worker|stopped by an exception");
    }
    CFileIndex::Instance().CloseDatabases();
    ::CoUninitialize();
}
