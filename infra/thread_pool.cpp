#include "infra/thread_pool.h"

#include <windows.h>

#include <chrono>

#include "fileindex/file_index.h"

std::atomic<CPwThreadPool*> g_threadPool{nullptr};

CPwThreadPool::CPwThreadPool() : lastCatalogRefresh_(clock()) {}

CPwThreadPool::~CPwThreadPool() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
}

int CPwThreadPool::Start() {
    CFileIndex& index = CFileIndex::Instance();
    index.BuildExtensionTable();
    index.OpenDatabases();
    worker_ = std::thread(&CPwThreadPool::WorkerMain, this);
    return 0;
}

void CPwThreadPool::Stop(CPwThreadPool* pool) {
    if (!pool) return;
    pool->stop_ = true;
    delete pool;
}

void CPwThreadPool::WorkerMain(CPwThreadPool* pool) {
    try {
        ::CoInitialize(nullptr);
        while (!pool->stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::CoUninitialize();
    } catch (...) {
    }
    CFileIndex::Instance().CloseDatabases();
}
