#pragma once
// What a full scan holds in memory until its catalog pass has stored it. The
// records are copied out of each enumeration answer as it arrives, so one
// buffer serves every answer: the files in blocks of compact records (parent,
// hidden flag, folded name), the directories in a list of their own until
// their paths are built, then only the folded path of every directory. The
// catalog pass hands the file blocks back as it goes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "infra/win/handle.h"

class ExcludedFolders;

class CScanState {
public:
    static constexpr size_t kMaxDirectoryPath = 659;
    static constexpr size_t kMaxFilePath = 999;
    // Bytes of one block of file records.
    static constexpr size_t kBlockBytes = 262144;

    // Told a file's folded name, says whether the file is kept; without one
    // every file is kept.
    using FileFilter = std::function<bool(std::wstring_view name)>;

    CScanState();
    ~CScanState();
    CScanState(const CScanState&) = delete;
    CScanState& operator=(const CScanState&) = delete;

    void SetFileFilter(FileFilter filter) { filter_ = std::move(filter); }
    // Where the next enumeration answer is written: the same buffer for
    // every answer, since AddEnumOutput copies what it keeps.
    uint8_t* EnumBuffer();

    void AddRoot(int drive);
    // Takes the records of one enumeration output of `returned` bytes (next
    // start number first); hostile records are skipped, and a record that
    // cannot be framed ends the buffer. The next start reference number, or 0
    // when the output is shorter than 8 bytes.
    uint64_t AddEnumOutput(const uint8_t* output, size_t returned, int drive);
    // One entry that was found by listing folders.
    bool AddListedEntry(int drive, uint64_t reference, uint64_t parent, uint32_t attributes, const wchar_t* name,
                        size_t nameChars);

    // Paths of every directory whose chain of parents reaches its root and
    // that the user did not leave out; the directory records go afterwards.
    void BuildDirectoryPaths();
    // The folded path of the i-th kept file, valid until the next call; empty
    // when its folder has no path, the path would be longer than 999
    // characters or its block was released.
    std::wstring_view FilePath(size_t i, bool& hidden);
    // The same, zero-terminated, or null.
    const wchar_t* BuildFilePath(size_t i, bool& hidden);
    // Frees every block that holds no file from `i` on. Files below `i` have
    // no path any more. Only once the directory paths are built.
    void ReleaseFilesBefore(size_t i);
    size_t BlockCount() const { return blocks_.size() - releasedBlocks_; }

    // Files kept, and every file record read.
    size_t FileCount() const { return fileCount_; }
    size_t FileRecordCount() const { return fileRecords_; }
    size_t DirectoryCount() const { return directoryCount_; }
    size_t PathCount() const { return pathCount_; }
    // Memory held, for the benchmark's figures.
    size_t bytes() const;
    void Release();

private:
    struct Directory {
        uint32_t tag;
        uint32_t parent;
        uint32_t name;  // offset in directoryNames_
        uint32_t length;
    };
    struct DirPath {
        uint32_t tag;
        uint32_t length;
        const wchar_t* text;  // null in a free slot
    };
    // Straight from the system, so that a block handed back leaves the
    // working set at once instead of waiting in a heap.
    struct Block {
        win::unique_virtual memory;
        size_t used;
        size_t firstFile;
        uint8_t* bytes() const { return static_cast<uint8_t*>(memory.get()); }
    };

    static uint32_t Tag(uint64_t reference, int drive);
    void AddFile(uint32_t parent, uint32_t attributes, const uint8_t* name, size_t nameChars);
    void AddDirectory(uint32_t tag, uint32_t parent, const uint8_t* name, size_t nameChars);
    uint8_t* RoomFor(size_t bytes);
    const Directory* FindDirectory(uint32_t tag) const;
    void IndexDirectory(uint32_t at);
    bool BuildDirectoryPath(const Directory& directory, const ExcludedFolders& excluded);
    void AddPath(uint32_t tag, const wchar_t* text, size_t length);
    const DirPath* FindPath(uint32_t tag) const;
    const uint8_t* Seek(size_t i);

    FileFilter filter_;
    std::unique_ptr<uint8_t[]> enumBuffer_;
    std::vector<Block> blocks_;
    size_t releasedBlocks_ = 0;
    size_t releasedFiles_ = 0;
    size_t fileCount_ = 0;
    size_t fileRecords_ = 0;
    // Where the record of file cursorFile_ starts, so that files asked for
    // in order are found without a search.
    size_t cursorFile_ = 0;
    size_t cursorBlock_ = 0;
    size_t cursorOffset_ = 0;

    std::vector<Directory> directories_;
    std::wstring directoryNames_;
    std::vector<uint32_t> directoryIndex_;  // open addressing: position + 1 in directories_, 0 when free
    size_t directoryCount_ = 0;

    std::vector<DirPath> paths_;  // open addressing by tag
    size_t pathCount_ = 0;
    std::unique_ptr<wchar_t[]> pathBuffer_;
};
