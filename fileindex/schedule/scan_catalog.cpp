#include "fileindex/schedule/scan_catalog.h"

#include <windows.h>

#include <memory>
#include <utility>

#include "fileindex/file_index.h"
#include "fileindex/disk/volume_reader.h"
#include "infra/diag_log.h"

namespace {

// Files between two looks at a stop request, between two hand-backs of the
// file blocks behind, and between two takings of the stored parts.
constexpr size_t kFilesPerStep = 4096;
// A category's first part of a scan is small, so that the storing thread
// starts soon after the scan's first files are classified.
constexpr size_t kFirstPartRows = 8192;

std::map<std::wstring, std::atomic<size_t>, std::less<>> FirstPartRows() {
    std::map<std::wstring, std::atomic<size_t>, std::less<>> rows;
    for (const wchar_t* category : kFileCategories) rows[category] = kFirstPartRows;
    return rows;
}

}  // namespace

ScanCatalog::ScanCatalog(CFileIndex& index, PendingLists& pending, PassStore& store, Progress progress,
                         const CategorySet& only)
    : partRows_(FirstPartRows()),
      index_(index),
      pending_(pending),
      store_(store),
      progress_(progress),
      only_(only),
      storer_([this](ScanPart& part) { StorePart(part); },
              [this](const std::wstring& category) { return index_.Names(index_.Database(category)); }) {}

void ScanCatalog::Run() {
    try {
        Classify();
    } catch (...) {
        // The parts committed so far still reach the names.
        try {
            Finish();
        } catch (...) {
        }
        throw;
    }
    Finish();
}

// Each file is classified once, and its block goes once every file of it is
// passed.
void ScanCatalog::Classify() {
    size_t count = ScannedFileCount();
    progress_.total = count;
    for (size_t i = 0; i < count; ++i) {
        if (i % kFilesPerStep == 0) {
            ReleaseScannedFilesBefore(i);
            progress_.classified = i;
            files_ = i;
            HandBack();
            if (index_.stopRequested()) return;
        }
        bool hidden = false;
        std::wstring_view path = ScannedFilePath(i, hidden);
        if (path.empty()) continue;
        auto* list = TakePath(index_, path, true, hidden, pending_, only_);
        if (!list) continue;
        progress_.accepted.fetch_add(1, std::memory_order_relaxed);
        if (list->second.rows.size() >= PartRows(list->first)) Send(list->first, list->second, false);
    }
    progress_.classified = count;
    files_ = count;
    // The folder paths are not needed any more either.
    ReleaseScanData();
    for (const wchar_t* category : kStoreOrder) {
        auto it = pending_.find(std::wstring_view(category));
        if (it != pending_.end()) Send(it->first, it->second, true);
    }
}

// Whole parts of the category's rows, and with `all` the rest too.
void ScanCatalog::Send(const std::wstring& category, Pending& list, bool all) {
    if (failed_.count(category)) return;
    size_t part = PartRows(category);
    while (list.rows.size() >= part || (all && !list.rows.empty())) {
        ScanPart sent;
        sent.category = category;
        sent.rows = list.rows.size() <= part ? std::move(list.rows) : list.rows.TakeFront(part);
        if (!all) list.rows.ReserveLike(sent.rows);
        storer_.Store(std::move(sent));
    }
}

// On the storing thread.
void ScanCatalog::StorePart(ScanPart& part) {
    PassStore::Category& done = store_.categories[part.category];
    if (done.failed || index_.stopRequested()) return;
    DWORD start = ::GetTickCount();
    done.count += part.rows.size();
    if (!done.writer) done.writer = std::make_unique<CategoryWriter>(index_.Database(part.category));
    part.committed = done.writer->StorePart(part.rows, index_.insertedCounter(), part.tables);
    partRows_.at(part.category).store(done.writer->RowsPerPart(), std::memory_order_relaxed);
    if (!part.committed && !index_.stopRequested()) part.failed = done.failed = true;
    done.ms += ::GetTickCount() - start;
}

// The rows the next part of a category takes, as its writer last said.
size_t ScanCatalog::PartRows(const std::wstring& category) const {
    auto it = partRows_.find(category);
    return it == partRows_.end() ? kFirstPartRows : it->second.load(std::memory_order_relaxed);
}

void ScanCatalog::HandBack() {
    for (ScanPart& part : storer_.TakeDone()) {
        if (part.committed) {
            if (ScanDump().enabled())
                ScanDump().send(L"type=catalogfile|stored chunk,scan files=" + std::to_wstring(files_));
            continue;
        }
        if (part.failed) failed_.insert(part.category);
        returned_[part.category].Append(part.rows);
    }
}

void ScanCatalog::Finish() {
    storer_.Finish();
    HandBack();
    for (auto& [category, rows] : returned_) {
        Pending& list = pending_[category];
        rows.Append(list.rows);
        list.rows = std::move(rows);
    }
    returned_.clear();
}
