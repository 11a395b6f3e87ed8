#pragma once
// What the background worker does in this program: the file index and the
// software catalogue, in the start-up order of the worker.

#include "infra/thread_pool.h"

WorkerDuties IndexAndCatalogDuties();
