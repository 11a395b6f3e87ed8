#include "fileindex/schedule/scan_state.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "catalog/sysinfo/text.h"
#include "fileindex/disk/excluded_folders.h"
#include "fileindex/disk/usn_record.h"
#include "infra/memory_pool.h"

namespace {

constexpr uint64_t kEntryMask = 0x0000FFFFFFFFFFFFull;  // the upper 16 bits are a sequence number
// A file record in a block: parent (two characters), then the name's length
// with the hidden flag in the top bit, then the folded name.
constexpr size_t kFileHeader = 3;
constexpr uint16_t kHiddenBit = 0x8000;
constexpr size_t kBlockChars = CScanState::kBlockBytes / sizeof(wchar_t);
// Names longer than this cannot come from a record, whose name length is 16 bits of bytes.
constexpr size_t kLongestName = 0x7FFF;

bool Representable(uint64_t reference) { return (reference & kEntryMask) < usn::kReferenceLimit; }

size_t HashSlot(uint32_t tag, size_t capacity) { return (tag * 0x9E3779B1u) & (capacity - 1); }

size_t PowerOfTwoAbove(size_t n) {
    size_t capacity = 16;
    while (capacity < n) capacity *= 2;
    return capacity;
}

// Copies a name given as UTF-16 bytes (from a record, so not aligned) folded.
void CopyFolded(wchar_t* out, const uint8_t* name, size_t chars) {
    for (size_t k = 0; k < chars; ++k) {
        uint16_t c;
        std::memcpy(&c, name + 2 * k, sizeof c);
        out[k] = LowerKeepWide(static_cast<wchar_t>(c));
    }
}

// The bytes a file record takes in its block, in the units it was written in.
size_t FileRecordBytes(const uint8_t* record) {
    return (kFileHeader + (reinterpret_cast<const wchar_t*>(record)[2] & ~kHiddenBit)) * sizeof(wchar_t);
}

}  // namespace

CScanState::CScanState() : pathBuffer_(new wchar_t[kMaxFilePath + 1]) {}
CScanState::~CScanState() = default;

uint32_t CScanState::Tag(uint64_t reference, int drive) {
    return static_cast<uint32_t>(reference) | (static_cast<uint32_t>(drive) << 27);
}

uint8_t* CScanState::EnumBuffer() {
    if (!enumBuffer_) enumBuffer_.reset(new uint8_t[usn::kEnumBufferSize]);
    return enumBuffer_.get();
}

void CScanState::AddRoot(int drive) {
    // The synthetic root alone has parent 0: that is where path building stops.
    const wchar_t name[2] = {static_cast<wchar_t>(L'A' + drive), L':'};
    AddDirectory(Tag(usn::kRootReference, drive), 0, reinterpret_cast<const uint8_t*>(name), 2);
}

uint64_t CScanState::AddEnumOutput(const uint8_t* output, size_t returned, int drive) {
    if (returned < sizeof(uint64_t)) return 0;
    uint64_t next = usn::Read<uint64_t>(output, 0);
    size_t pos = sizeof(uint64_t);
    while (returned - pos >= usn::kOffsetName) {
        const uint8_t* record = output + pos;
        uint32_t length = usn::Length(record);
        if (length < usn::kOffsetName || length > returned - pos) break;
        pos += length;
        if (usn::Read<uint16_t>(record, usn::kOffsetMajorVersion) != 2) continue;
        uint16_t nameBytes = usn::NameLength(record);
        if ((nameBytes & 1) != 0 || usn::kOffsetName + nameBytes > length) continue;
        uint64_t reference = usn::Reference(record), parent = usn::Parent(record);
        if (!Representable(reference) || !Representable(parent)) continue;
        const uint8_t* name = record + usn::kOffsetName;
        if (usn::Attributes(record) & FILE_ATTRIBUTE_DIRECTORY) {
            AddDirectory(Tag(reference, drive), Tag(parent, drive), name, nameBytes / 2);
        } else {
            AddFile(Tag(parent, drive), usn::Attributes(record), name, nameBytes / 2);
        }
    }
    return next;
}

bool CScanState::AddListedEntry(int drive, uint64_t reference, uint64_t parent, uint32_t attributes,
                                const wchar_t* name, size_t nameChars) {
    if (!Representable(reference) || !Representable(parent) || nameChars > 255) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(name);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        AddDirectory(Tag(reference, drive), Tag(parent, drive), bytes, nameChars);
    } else {
        AddFile(Tag(parent, drive), attributes, bytes, nameChars);
    }
    return true;
}

uint8_t* CScanState::RoomFor(size_t bytes) {
    if (blocks_.empty() || kBlockBytes - blocks_.back().used < bytes) {
        win::unique_virtual memory(::VirtualAlloc(nullptr, kBlockBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (!memory) throw std::bad_alloc();
        blocks_.push_back(Block{std::move(memory), 0, fileCount_});
    }
    return blocks_.back().bytes() + blocks_.back().used;
}

// The name is written folded into its block first, so that the filter reads
// it there; a file the filter refuses leaves the block as it was.
void CScanState::AddFile(uint32_t parent, uint32_t attributes, const uint8_t* name, size_t nameChars) {
    ++fileRecords_;
    if (nameChars > kLongestName) return;
    size_t chars = kFileHeader + nameChars;
    auto* record = reinterpret_cast<wchar_t*>(RoomFor(chars * sizeof(wchar_t)));
    uint16_t header = static_cast<uint16_t>(nameChars | ((attributes & FILE_ATTRIBUTE_HIDDEN) ? kHiddenBit : 0));
    record[0] = static_cast<wchar_t>(parent & 0xFFFF);
    record[1] = static_cast<wchar_t>(parent >> 16);
    record[2] = static_cast<wchar_t>(header);
    CopyFolded(record + kFileHeader, name, nameChars);
    if (filter_ && !filter_(std::wstring_view(record + kFileHeader, nameChars))) return;
    blocks_.back().used += chars * sizeof(wchar_t);
    ++fileCount_;
}

void CScanState::AddDirectory(uint32_t tag, uint32_t parent, const uint8_t* name, size_t nameChars) {
    ++directoryCount_;
    if (FindDirectory(tag)) return;  // the first record of a number wins
    uint32_t at = static_cast<uint32_t>(directoryNames_.size());
    directoryNames_.resize(at + nameChars);
    CopyFolded(&directoryNames_[at], name, nameChars);
    directories_.push_back(Directory{tag, parent, at, static_cast<uint32_t>(nameChars)});
    IndexDirectory(static_cast<uint32_t>(directories_.size() - 1));
}

const CScanState::Directory* CScanState::FindDirectory(uint32_t tag) const {
    if (directoryIndex_.empty()) return nullptr;
    for (size_t slot = HashSlot(tag, directoryIndex_.size());; slot = (slot + 1) & (directoryIndex_.size() - 1)) {
        uint32_t at = directoryIndex_[slot];
        if (at == 0) return nullptr;
        if (directories_[at - 1].tag == tag) return &directories_[at - 1];
    }
}

// At most half the slots are taken, so that a probe ends soon.
void CScanState::IndexDirectory(uint32_t at) {
    if ((directories_.size()) * 2 > directoryIndex_.size()) {
        directoryIndex_.assign(PowerOfTwoAbove(directories_.size() * 4), 0);
        for (uint32_t k = 0; k < directories_.size(); ++k) IndexDirectory(k);
        return;
    }
    size_t slot = HashSlot(directories_[at].tag, directoryIndex_.size());
    while (directoryIndex_[slot] != 0) slot = (slot + 1) & (directoryIndex_.size() - 1);
    directoryIndex_[slot] = at + 1;
}

void CScanState::BuildDirectoryPaths() {
    paths_.assign(PowerOfTwoAbove(directories_.size() * 2), DirPath{0, 0, nullptr});
    std::shared_ptr<const ExcludedFolders> excluded = CurrentExcludedFolders();
    for (const Directory& directory : directories_) BuildDirectoryPath(directory, *excluded);
    // The paths are all the files need of their folders.
    std::vector<Directory>().swap(directories_);
    std::wstring().swap(directoryNames_);
    std::vector<uint32_t>().swap(directoryIndex_);
}

// The text grows towards the front, from the directory up to its root. Every
// step adds at least the backslash and the length is capped, so a cycle of
// parents ends like a chain that is too long.
bool CScanState::BuildDirectoryPath(const Directory& directory, const ExcludedFolders& excluded) {
    wchar_t text[kMaxDirectoryPath + 1];
    size_t start = kMaxDirectoryPath;
    text[start] = L'\0';
    uint32_t current = directory.tag;
    for (;;) {
        const Directory* record = FindDirectory(current);
        if (!record) return false;
        if (record->length + 1 > start) return false;
        text[--start] = L'\\';
        start -= record->length;
        std::memcpy(text + start, directoryNames_.data() + record->name, record->length * sizeof(wchar_t));
        current = record->parent;
        if (current == 0) break;
    }
    size_t length = kMaxDirectoryPath - start;
    // A folder left out has no path, and so neither have its files; the
    // first of a chain is the one to list again.
    const std::wstring_view path(text + start, length);
    if (size_t part = excluded.LeftOutPart(path)) {
        if (part == length) NoteExcludedFolderMet(path);
        return false;
    }
    // Folder paths live in the process-wide pool until the scan is released.
    memorypool& pool = memorypool::Instance();
    if (pool.StartText(kMaxDirectoryPath + 1) != 0 || !pool.PrependChar(L'\0')) return false;
    const wchar_t* stored = pool.PrependText(length, text + start);
    if (!stored) return false;
    AddPath(directory.tag, stored, length);
    return true;
}

void CScanState::AddPath(uint32_t tag, const wchar_t* text, size_t length) {
    size_t slot = HashSlot(tag, paths_.size());
    while (paths_[slot].text) slot = (slot + 1) & (paths_.size() - 1);
    paths_[slot] = DirPath{tag, static_cast<uint32_t>(length), text};
    ++pathCount_;
}

const CScanState::DirPath* CScanState::FindPath(uint32_t tag) const {
    if (paths_.empty()) return nullptr;
    for (size_t slot = HashSlot(tag, paths_.size());; slot = (slot + 1) & (paths_.size() - 1)) {
        const DirPath& path = paths_[slot];
        if (!path.text) return nullptr;
        if (path.tag == tag) return &path;
    }
}

// The record of kept file `i`, and the cursor moved to the next one.
const uint8_t* CScanState::Seek(size_t i) {
    if (i >= fileCount_ || i < releasedFiles_) return nullptr;
    if (i != cursorFile_ || cursorBlock_ < releasedBlocks_ || cursorBlock_ >= blocks_.size()) {
        auto after = std::upper_bound(blocks_.begin() + static_cast<ptrdiff_t>(releasedBlocks_), blocks_.end(), i,
                                      [](size_t file, const Block& block) { return file < block.firstFile; });
        cursorBlock_ = static_cast<size_t>(after - blocks_.begin()) - 1;
        cursorOffset_ = 0;
        for (cursorFile_ = blocks_[cursorBlock_].firstFile; cursorFile_ < i; ++cursorFile_) {
            cursorOffset_ += FileRecordBytes(blocks_[cursorBlock_].bytes() + cursorOffset_);
        }
    }
    const Block& block = blocks_[cursorBlock_];
    const uint8_t* record = block.bytes() + cursorOffset_;
    cursorOffset_ += FileRecordBytes(record);
    ++cursorFile_;
    if (cursorOffset_ >= block.used) {
        ++cursorBlock_;
        cursorOffset_ = 0;
    }
    return record;
}

std::wstring_view CScanState::FilePath(size_t i, bool& hidden) {
    const auto* record = reinterpret_cast<const wchar_t*>(Seek(i));
    if (!record) return {};
    uint32_t parent = static_cast<uint16_t>(record[0]) | static_cast<uint32_t>(static_cast<uint16_t>(record[1])) << 16;
    uint16_t header = static_cast<uint16_t>(record[2]);
    size_t nameChars = header & ~kHiddenBit;
    const DirPath* folder = FindPath(parent);
    if (!folder || folder->length + nameChars > kMaxFilePath) return {};
    wchar_t* out = pathBuffer_.get();
    std::memcpy(out, folder->text, folder->length * sizeof(wchar_t));
    std::memcpy(out + folder->length, record + kFileHeader, nameChars * sizeof(wchar_t));
    out[folder->length + nameChars] = L'\0';
    hidden = (header & kHiddenBit) != 0;
    return std::wstring_view(out, folder->length + nameChars);
}

const wchar_t* CScanState::BuildFilePath(size_t i, bool& hidden) {
    std::wstring_view path = FilePath(i, hidden);
    return path.empty() ? nullptr : path.data();
}

void CScanState::ReleaseFilesBefore(size_t i) {
    if (i > fileCount_) i = fileCount_;
    if (i > releasedFiles_) releasedFiles_ = i;
    while (releasedBlocks_ < blocks_.size()) {
        size_t end = releasedBlocks_ + 1 < blocks_.size() ? blocks_[releasedBlocks_ + 1].firstFile : fileCount_;
        if (end > releasedFiles_) break;
        blocks_[releasedBlocks_].memory.reset();
        ++releasedBlocks_;
    }
}

size_t CScanState::bytes() const {
    return BlockCount() * kBlockBytes + (enumBuffer_ ? usn::kEnumBufferSize : 0) +
           blocks_.capacity() * sizeof(Block) + directories_.capacity() * sizeof(Directory) +
           directoryNames_.capacity() * sizeof(wchar_t) + directoryIndex_.capacity() * sizeof(uint32_t) +
           paths_.capacity() * sizeof(DirPath) + memorypool::Instance().blockCount() * memorypool::kBlockChars * 2;
}

void CScanState::Release() {
    enumBuffer_.reset();
    std::vector<Block>().swap(blocks_);
    releasedBlocks_ = 0;
    releasedFiles_ = 0;
    fileCount_ = 0;
    fileRecords_ = 0;
    cursorFile_ = cursorBlock_ = cursorOffset_ = 0;
    std::vector<Directory>().swap(directories_);
    std::wstring().swap(directoryNames_);
    std::vector<uint32_t>().swap(directoryIndex_);
    directoryCount_ = 0;
    std::vector<DirPath>().swap(paths_);
    pathCount_ = 0;
    memorypool::Instance().ReleaseAll();
}
