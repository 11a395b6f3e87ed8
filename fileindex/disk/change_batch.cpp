#include "fileindex/disk/change_batch.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "catalog/sysinfo/files.h"
#include "infra/diag_log.h"

namespace {

constexpr size_t kHeaderSize = 12;  // next offset, action, name length

struct ChangeRecord {
    DWORD next;
    DWORD action;
    std::wstring path;
};

void Record(const wchar_t* head, const std::wstring& path) {
    if (FileMonitorDump().enabled()) FileMonitorDump().send(head + path);
}

// False when no whole record starts at `pos`.
bool ReadRecord(const uint8_t* batch, size_t size, size_t pos, const std::wstring& root, ChangeRecord& record) {
    if (pos > size || size - pos < kHeaderSize) return false;
    DWORD nameBytes;
    std::memcpy(&record.next, batch + pos, 4);
    std::memcpy(&record.action, batch + pos + 4, 4);
    std::memcpy(&nameBytes, batch + pos + 8, 4);
    if (nameBytes > size - pos - kHeaderSize || (nameBytes & 1) != 0) return false;
    // The name is relative to the root and may well pass MAX_PATH; a cut
    // path would be stored or deleted as another file.
    size_t chars = nameBytes / 2;
    record.path = root;
    AppendBackslash(record.path);
    size_t start = record.path.size();
    record.path.resize(start + chars);
    // The name is UTF-16 units, copied one by one as the journal's names are.
    for (size_t k = 0; k < chars; ++k) {
        uint16_t unit;
        std::memcpy(&unit, batch + pos + kHeaderSize + 2 * k, sizeof unit);
        record.path[start + k] = static_cast<wchar_t>(unit);
    }
    return true;
}

void Erase(std::vector<std::wstring>& list, const std::wstring& path) {
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
}

// A path ends in one list only, the one of its last record: the pass stores
// the added paths and deletes the removed ones in an order of its own, and a
// file deleted and made again within one batch (an editor's save) must stay.
void TakeRemoval(const std::wstring& path, const wchar_t* head, ChangeLists& out) {
    Erase(out.added, path);
    out.removed.push_back(path);
    Record(head, path);
}

void TakeAddition(const std::wstring& path, const wchar_t* head, ChangeLists& out) {
    Erase(out.removed, path);
    out.added.push_back(path);
    Record(head, path);
}

}  // namespace

void ParseChangeBatch(const uint8_t* batch, size_t size, const std::wstring& root, bool& renamePending,
                      ChangeLists& out) {
    if (size > kChangeBufferSize) size = kChangeBufferSize;
    size_t pos = 0;
    ChangeRecord record;
    bool oldName = renamePending;
    renamePending = false;
    std::wstring oldPath;
    while (ReadRecord(batch, size, pos, root, record)) {
        if (oldName) {
            oldName = false;
            if (record.action == FILE_ACTION_RENAMED_NEW_NAME) {
                TakeAddition(record.path, L"watch_monitor3|filepath=", out);
                if (!oldPath.empty()) out.renamed.emplace_back(std::move(oldPath), record.path);
                record.action = 0;
            }
            oldPath.clear();
        }
        switch (record.action) {
            case FILE_ACTION_ADDED:
                TakeAddition(record.path, L"watch_monitor1|filepath=", out);
                break;
            case FILE_ACTION_REMOVED:
                TakeRemoval(record.path, L"watch_monitor4|filepath=", out);
                break;
            case FILE_ACTION_MODIFIED:
                out.modified.push_back(record.path);
                Record(L"watch_monitor2|filepath=", record.path);
                break;
            case FILE_ACTION_RENAMED_OLD_NAME:
                TakeRemoval(record.path, L"watch_monitor5|filepath=", out);
                oldName = true;
                oldPath = record.path;
                break;
            case FILE_ACTION_RENAMED_NEW_NAME:
                TakeAddition(record.path, L"watch_monitor3|filepath=", out);
                break;
            default:
                break;
        }
        // Records follow each other forwards; the system puts them at 4-byte
        // boundaries, Wine not always, and every read copies anyway.
        if (record.next == 0 || record.next >= size - pos) {
            renamePending = oldName && record.next == 0;
            return;
        }
        pos += record.next;
    }
}
