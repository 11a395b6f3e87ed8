/*
 * Gathers one full scan's records into owned buffers and turns them into folded paths. Records
 * come from enumeration output, from listed folders (packed together into list buffers) and from
 * one synthetic root per drive. AddRecord rewrites each record's reference and parent fields to
 * 32-bit values tagged with the drive, then files it as a file or a directory. BuildDirectoryPaths
 * must follow the last added record: it walks each directory's parents through the directory map,
 * keeps the paths in the memory pool and drops the map. Afterwards BuildFilePath joins a folder
 * path with a file name, ReleaseFilesBefore frees the buffers behind the caller, and Release
 * clears everything.
 */
#include "fileindex/scan_state.h"

#include <windows.h>

#include <cstring>

#include "catalog/sysinfo/text.h"
#include "fileindex/usn_record.h"
#include "infra/memory_pool.h"

namespace {

// The low 48 bits are the entry number.
constexpr uint64_t kEntryMask = 0x0000FFFFFFFFFFFFull;  // the upper 16 bits are a sequence number

// Tag keeps only 32 bits and ORs the drive in from bit 27 up, so references at or above
// usn::kReferenceLimit are refused before tagging.
bool Representable(uint64_t reference) { return (reference & kEntryMask) < usn::kReferenceLimit; }

// The value is widened to 64 bits so the whole field holds it, and later reads of the reference or
// parent give the tagged number. memcpy copes with an unaligned offset.
void PutTagged(uint8_t* record, size_t offset, uint32_t tagged) {
    uint64_t value = tagged;
    std::memcpy(record + offset, &value, sizeof value);
}

}  // namespace

CScanState::CScanState() : pathBuffer_(new wchar_t[kMaxFilePath + 1]) {}
CScanState::~CScanState() = default;

uint32_t CScanState::Tag(uint64_t reference, int drive) {
    // Example: drive 2 and reference 5 give 5 | (2 << 27) = 0x10000005.
    return static_cast<uint32_t>(reference) | (static_cast<uint32_t>(drive) << 27);
}

void CScanState::Reserve(size_t files, size_t directories) {
    files_.reserve(files);
    directoryList_.reserve(directories);
    buffers_.reserve(1000);
}

uint8_t* CScanState::NewBuffer(size_t size) {
    // Files may only go into the last buffer, so a new buffer also ends the current list buffer.
    listBuffer_ = nullptr;  // listed records after this go to a buffer of their own
    return AddBuffer(size);
}

uint8_t* CScanState::AddBuffer(size_t size) {
    buffers_.emplace_back(new uint8_t[size]);
    // The new buffer starts with no files; AddRecord raises this end as files arrive.
    bufferFilesEnd_.push_back(files_.size());
    return buffers_.back().get();
}

void CScanState::AddRoot(int drive) {
    uint8_t* record = NewBuffer(usn::kRootRecordSize);
    const wchar_t name[2] = {static_cast<wchar_t>(L'A' + drive), L':'};
    // The name is the drive letter and a colon, e.g. "C:" for drive 2.
    usn::Write(record, usn::kRootReference, 0, FILE_ATTRIBUTE_DIRECTORY, name, 2);
    // The synthetic root alone has parent 0: that is where path building stops.
    PutTagged(record, usn::kOffsetReference, Tag(usn::kRootReference, drive));
    uint32_t tagged = Tag(usn::kRootReference, drive);
    ++directoryCount_;
    // A repeated tagged reference keeps its first record. directoryCount_ still counts it, so
    // DirectoryCount can exceed the map's size.
    if (directories_.emplace(tagged, record).second) directoryList_.push_back(record);
}

uint64_t CScanState::AddEnumOutput(uint8_t* output, size_t returned, int drive) {
    if (returned < sizeof(uint64_t)) return 0;
    uint64_t next = usn::Read<uint64_t>(output, 0);
    size_t pos = sizeof(uint64_t);
    // Each pass needs the fixed part of a record up to its name.
    while (returned - pos >= usn::kOffsetName) {
        uint8_t* record = output + pos;
        uint32_t length = usn::Length(record);
        // A length below the header or past the output cannot be framed, so the rest of the output
        // is dropped. The skips below step over one record by its length.
        if (length < usn::kOffsetName || length > returned - pos) break;
        pos += length;
        if (usn::Read<uint16_t>(record, usn::kOffsetMajorVersion) != 2) continue;
        uint16_t nameBytes = usn::NameLength(record);
        if ((nameBytes & 1) != 0 || usn::kOffsetName + nameBytes > length) continue;
        if (!Representable(usn::Reference(record)) || !Representable(usn::Parent(record))) continue;
        AddRecord(record, drive);
    }
    return next;
}

bool CScanState::AddListedEntry(int drive, uint64_t reference, uint64_t parent, uint32_t attributes,
                                const wchar_t* name, size_t nameChars) {
    // Names over 255 characters are refused.
    if (!Representable(reference) || !Representable(parent) || nameChars > 255) return false;
    size_t size = usn::RecordSize(nameChars);
    // A record never spans two buffers: one that does not fit gets a fresh list buffer.
    if (!listBuffer_ || usn::kEnumBufferSize - listUsed_ < size) {
        listBuffer_ = AddBuffer(usn::kEnumBufferSize);
        listUsed_ = 0;
    }
    uint8_t* record = listBuffer_ + listUsed_;
    listUsed_ += usn::Write(record, reference, parent, attributes, name, nameChars);
    AddRecord(record, drive);
    return true;
}

void CScanState::AddRecord(uint8_t* record, int drive) {
    uint32_t reference = Tag(usn::Reference(record), drive);
    PutTagged(record, usn::kOffsetReference, reference);
    PutTagged(record, usn::kOffsetParent, Tag(usn::Parent(record), drive));
    if ((usn::Attributes(record) & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        files_.push_back(record);
        // The last buffer's file end follows each new file, which keeps the ends in ascending
        // order.
        if (!bufferFilesEnd_.empty()) bufferFilesEnd_.back() = files_.size();
        return;
    }
    ++directoryCount_;
    if (directories_.emplace(reference, record).second) directoryList_.push_back(record);
}

void CScanState::BuildDirectoryPaths() {
    paths_.reserve(directoryList_.size());
    for (const uint8_t* directory : directoryList_) BuildDirectoryPath(directory);
    // The directory map is read by every BuildDirectoryPath call, so it goes only after the loop.
    directoryList_.clear();
    directoryList_.shrink_to_fit();
    // The map points into the buffers, which go while the files are stored.
    std::unordered_map<uint32_t, const uint8_t*>().swap(directories_);
}

// The text grows towards the front, from the directory up to its root. Every
// step adds at least the backslash and the length is capped, so a cycle of
// parents ends like a chain that is too long.
bool CScanState::BuildDirectoryPath(const uint8_t* directory) {
    wchar_t text[kMaxDirectoryPath + 1];
    size_t start = kMaxDirectoryPath;
    text[start] = L'\0';
    uint64_t current = usn::Reference(directory);
    for (;;) {
        auto it = directories_.find(static_cast<uint32_t>(current));
        if (it == directories_.end()) return false;
        const uint8_t* record = it->second;
        size_t nameChars = usn::NameChars(record);
        // There must be room for the name and its backslash; a chain that is too long leaves the
        // directory without a path.
        if (nameChars + 1 > start) return false;
        text[--start] = L'\\';
        // Characters are copied last first, because the text grows towards the front.
        for (size_t i = nameChars; i-- > 0;) text[--start] = LowerKeepWide(usn::NameChar(record, i));
        current = usn::Parent(record);
        if (current == 0) break;
    }
    // Example: "Docs" directly under the root gives "C:\Docs\" before folding, 8 characters. Every
    // path ends in a backslash.
    size_t length = kMaxDirectoryPath - start;
    wchar_t* stored = StoreText(text + start, length);
    if (!stored) return false;
    // The key is the tagged reference, which matches the tagged parent field of the files in this
    // folder.
    paths_.emplace(static_cast<uint32_t>(usn::Reference(directory)), DirPath{stored, length});
    return true;
}

const wchar_t* CScanState::BuildFilePath(size_t i, bool& hidden) {
    if (i >= files_.size() || i < releasedFiles_) return nullptr;
    const uint8_t* record = files_[i];
    auto it = paths_.find(static_cast<uint32_t>(usn::Parent(record)));
    if (it == paths_.end()) return nullptr;
    const DirPath& folder = it->second;
    size_t nameChars = usn::NameChars(record);
    // At most 999 characters plus the terminator fit the 1000-character pathBuffer_.
    if (folder.length + nameChars > kMaxFilePath) return nullptr;
    wchar_t* out = pathBuffer_.get();
    std::memcpy(out, folder.text, folder.length * sizeof(wchar_t));
    for (size_t k = 0; k < nameChars; ++k) out[folder.length + k] = LowerKeepWide(usn::NameChar(record, k));
    out[folder.length + nameChars] = L'\0';
    hidden = (usn::Attributes(record) & FILE_ATTRIBUTE_HIDDEN) != 0;
    return out;
}

void CScanState::ReleaseFilesBefore(size_t i) {
    if (i > files_.size()) i = files_.size();
    if (i > releasedFiles_) releasedFiles_ = i;
    // Buffers are freed in order while all their files lie below releasedFiles_. Example: ends {0,
    // 500, 900} and i = 600 free the first two buffers.
    while (releasedBuffers_ < buffers_.size() && bufferFilesEnd_[releasedBuffers_] <= releasedFiles_) {
        // Once the list buffer is freed, the next listed entry starts a new one.
        if (buffers_[releasedBuffers_].get() == listBuffer_) listBuffer_ = nullptr;
        buffers_[releasedBuffers_].reset();
        ++releasedBuffers_;
    }
}

void CScanState::Release() {
    buffers_.clear();
    buffers_.shrink_to_fit();
    bufferFilesEnd_.clear();
    bufferFilesEnd_.shrink_to_fit();
    releasedBuffers_ = 0;
    releasedFiles_ = 0;
    listBuffer_ = nullptr;
    listUsed_ = 0;
    files_.clear();
    files_.shrink_to_fit();
    directoryList_.clear();
    directoryList_.shrink_to_fit();
    directoryCount_ = 0;
    std::unordered_map<uint32_t, const uint8_t*>().swap(directories_);
    // paths_ points into pool text, so it is cleared before that text goes.
    std::unordered_map<uint32_t, DirPath>().swap(paths_);
    ReleasePathText();
}

// Folder paths live in the process-wide pool until the scan is released.
wchar_t* CScanState::StoreText(const wchar_t* text, size_t length) {
    memorypool& pool = memorypool::Instance();
    // The terminator is prepended first and the text before it, so the stored text ends in a NUL.
    if (pool.StartText(kMaxDirectoryPath + 1) != 0 || !pool.PrependChar(L'\0')) return nullptr;
    return const_cast<wchar_t*>(pool.PrependText(length, text));
}

void CScanState::ReleasePathText() { memorypool::Instance().ReleaseAll(); }
