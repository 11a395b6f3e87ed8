#pragma once
// A full scan's catalog pass: its files classified on the worker while their
// rows are stored on a thread of their own. A category's rows go to the
// storing thread as soon as they fill a part, so that the rows waiting never
// grow with the volume; each part that comes back committed has given its
// rows to the names in memory, and one that did not comes back to its
// category's list, ahead of the rows classified since.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "fileindex/schedule/pass_store.h"
#include "fileindex/store/row_batch.h"
#include "fileindex/schedule/scan_storer.h"

class CFileIndex;

class ScanCatalog {
public:
    // The figures the window thread reads for the scan's progress.
    struct Progress {
        std::atomic<int32_t>& accepted;
        std::atomic<size_t>& classified;
        std::atomic<size_t>& total;
    };

    // With `only` not empty, the files of other categories are left out.
    ScanCatalog(CFileIndex& index, PendingLists& pending, PassStore& store, Progress progress,
                const CategorySet& only = {});
    ScanCatalog(const ScanCatalog&) = delete;
    ScanCatalog& operator=(const ScanCatalog&) = delete;

    // Classifies every scanned file and stores every full part; what is left
    // of each category is stored too, in the store order, unless the index
    // is asked to stop. The pass's writers are the storing thread's until
    // this returns.
    void Run();
    // Categories whose commit failed: their rows wait in the lists.
    const std::set<std::wstring, std::less<>>& failed() const { return failed_; }

private:
    void Classify();
    void Send(const std::wstring& category, Pending& list, bool all);
    void StorePart(ScanPart& part);
    size_t PartRows(const std::wstring& category) const;
    void HandBack();
    void Finish();

    // Written by the storing thread, read by the worker.
    std::map<std::wstring, std::atomic<size_t>, std::less<>> partRows_;
    CFileIndex& index_;
    PendingLists& pending_;
    PassStore& store_;
    Progress progress_;
    const CategorySet only_;
    std::map<std::wstring, RowBatch, std::less<>> returned_;
    std::set<std::wstring, std::less<>> failed_;
    size_t files_ = 0;  // classified so far, for the log
    ScanStorer storer_;
};
