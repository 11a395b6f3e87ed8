/*
 * Brings up the services in an order where each step feeds a later one. The rule files load first.
 * The adapter snapshot gives the machine identifier, which the reporter takes as text. The thread
 * pool starts last, and its pointer is published in g_threadPool only after it was allocated.
 */
#include "shell/services.h"

#include <new>

#include "catalog/software_catalog.h"
#include "catalog/software_rules.h"
#include "infra/thread_pool.h"
#include "nicsnap/nicsnap.h"
#include "online/rule_download.h"
#include "report/machine_id.h"
#include "report/reporter.h"
#include "shell/client_info.h"
#include "shell/worker_duties.h"

int StartServices() {
    CSoftwareRules& rules = CSoftwareRules::Instance();
    rules.LoadRelations();
    rules.LoadDescriptions();
    rules.LoadNoUseWords();
    rules.LoadExcludePaths();
    rules.LoadLaunchedNames();

    ClientInfo& info = ClientInfo::Instance();
    NicSnap(info.adapterAddress, sizeof info.adapterAddress);
    ComputeMachineId(info.adapterAddress, info.MachineId);

    // Built here, before the worker exists, so that no two threads race to
    // construct it.
    CSoftwareCatalog::Instance();
    QueueRuleDownload();
    StartReporter(MachineIdText(info.MachineId));

    auto* pool = new (std::nothrow) CPwThreadPool;
    // On failure g_threadPool keeps its earlier value.
    if (!pool) return -1;
    g_threadPool = pool;
    pool->Start(IndexAndCatalogDuties());
    return 0;
}

int StopServices() {
    // The exchange leaves null behind, so a second StopServices hands Stop null rather than the
    // same pool twice.
    CPwThreadPool::Stop(g_threadPool.exchange(nullptr));
    return 0;
}
