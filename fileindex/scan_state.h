#pragma once
// What a full scan holds in memory until its catalog pass has stored it: the
// record buffers (enumeration output, listed folders and one synthetic root
// per volume), the file records, the directories by tagged reference number
// and the folded path of every directory. The catalog pass hands the buffers
// back as it goes, so they and its pending paths are never all held at once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CScanState {
public:
    static constexpr size_t kMaxDirectoryPath = 659;
    static constexpr size_t kMaxFilePath = 999;

    CScanState();
    ~CScanState();
    CScanState(const CScanState&) = delete;
    CScanState& operator=(const CScanState&) = delete;

    void Reserve(size_t files, size_t directories);
    // A buffer that lives until Release; records in it may be handed to
    // AddRecords.
    uint8_t* NewBuffer(size_t size);

    void AddRoot(int drive);
    // Takes the records of one enumeration output of `returned` bytes (next
    // start number first), written into the last buffer NewBuffer gave; hostile records are skipped, and a record that
    // cannot be framed ends the buffer. The next start reference number, or 0
    // when the output is shorter than 8 bytes.
    uint64_t AddEnumOutput(uint8_t* output, size_t returned, int drive);
    // One record written here for an entry that was found by listing folders.
    bool AddListedEntry(int drive, uint64_t reference, uint64_t parent, uint32_t attributes, const wchar_t* name,
                        size_t nameChars);

    // Paths of every directory whose chain of parents reaches its root; the
    // directory records are not looked up again afterwards.
    void BuildDirectoryPaths();
    // The folded path of the i-th file, valid until the next call; null when
    // its folder has no path, the path would be longer than 999 characters or
    // its record was released.
    const wchar_t* BuildFilePath(size_t i, bool& hidden);
    // Frees every record buffer that holds no file from `i` on. Files below
    // `i` have no path any more. Only once the directory paths are built.
    void ReleaseFilesBefore(size_t i);
    size_t BufferCount() const { return buffers_.size() - releasedBuffers_; }

    size_t FileCount() const { return files_.size(); }
    size_t DirectoryCount() const { return directoryCount_; }
    size_t PathCount() const { return paths_.size(); }
    void Release();

private:
    struct DirPath {
        const wchar_t* text;
        size_t length;
    };
    static uint32_t Tag(uint64_t reference, int drive);
    void AddRecord(uint8_t* record, int drive);
    uint8_t* AddBuffer(size_t size);
    bool BuildDirectoryPath(const uint8_t* directory);
    wchar_t* StoreText(const wchar_t* text, size_t length);
    void ReleasePathText();

    std::vector<std::unique_ptr<uint8_t[]>> buffers_;
    // Files go into the last buffer only, so each buffer's files end where
    // this says and the ends never go down.
    std::vector<size_t> bufferFilesEnd_;
    size_t releasedBuffers_ = 0;
    size_t releasedFiles_ = 0;
    uint8_t* listBuffer_ = nullptr;
    size_t listUsed_ = 0;
    std::vector<const uint8_t*> files_;
    std::vector<const uint8_t*> directoryList_;
    size_t directoryCount_ = 0;
    std::unordered_map<uint32_t, const uint8_t*> directories_;
    std::unordered_map<uint32_t, DirPath> paths_;
    std::unique_ptr<wchar_t[]> pathBuffer_;
};
