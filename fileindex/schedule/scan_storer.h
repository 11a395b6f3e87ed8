#pragma once
// A full scan's parts stored on a thread of its own: while the worker
// classifies the next files, this thread inserts and commits the parts it is
// given, in order, and gives each one back to the worker. The rows of a
// committed part go to the names in memory on the worker, or on this thread
// when nothing waits for it; either way a category's rows reach its names in
// the order they were stored. Few rows wait, so that the rows in flight stay
// bounded whatever the volume.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fileindex/store/index_database.h"
#include "fileindex/store/row_batch.h"

struct ScanPart {
    std::wstring category;
    RowBatch rows;
    std::vector<int8_t> tables;  // per row, the table that took it, -1 for none
    bool committed = false;
    bool failed = false;  // its commit failed, rather than being left for a stop
    bool named = false;   // its rows are in the names in memory
};

class ScanStorer {
public:
    // Runs on the thread, once per part; sets `committed` and `failed`.
    using StoreFn = std::function<void(ScanPart&)>;
    // The names in memory of a category, asked on either thread.
    using NamesFn = std::function<NameTable*(const std::wstring& category)>;

    ScanStorer(StoreFn store, NamesFn names);
    // Stores nothing more and waits for the part being stored.
    ~ScanStorer();
    ScanStorer(const ScanStorer&) = delete;
    ScanStorer& operator=(const ScanStorer&) = delete;

    // Waits while other parts wait with too many rows.
    void Store(ScanPart part);
    // The parts the thread is done with, in the order they were given, each
    // committed one named by now.
    std::vector<ScanPart> TakeDone();
    // Returns once every part given is done, naming meanwhile what the
    // thread left unnamed; what the thread threw is thrown here, and the
    // parts after it come back unstored.
    void Finish();

private:
    void Run();
    void NameDone();
    bool TakeNext(ScanPart& part, bool& store);
    void StoreOne(ScanPart& part);
    void Stop();

    StoreFn store_;
    NamesFn names_;
    NameHandOver workerNames_;
    NameHandOver storerNames_;
    std::mutex lock_;
    std::condition_variable wake_;  // a part may be taken, or the end came
    std::condition_variable room_;  // a part was taken
    std::condition_variable back_;  // a part is done, or the thread ended
    std::deque<ScanPart> waiting_;
    size_t waitingRows_ = 0;
    std::vector<ScanPart> done_;
    std::vector<ScanPart> taken_;  // done and named, not handed back yet
    // Committed parts left for the worker to name, by category: the thread
    // names a part of its own only when none of its category is left.
    std::map<std::wstring, size_t> unnamed_;
    bool finishing_ = false;
    bool abandoned_ = false;
    bool ended_ = false;  // the thread is past its last part
    std::exception_ptr failure_;
    std::thread thread_;
};
