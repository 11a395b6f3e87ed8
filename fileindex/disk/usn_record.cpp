/*
 * Builds the records the folder lister writes, placing each field at the same offsets the journal
 * reader reads.
 */
#include "fileindex/disk/usn_record.h"

namespace usn {

namespace {

template <typename T>
void Put(uint8_t* record, size_t offset, T value) {
    std::memcpy(record + offset, &value, sizeof value);
}

}  // namespace

size_t Write(uint8_t* out, uint64_t reference, uint64_t parent, uint32_t attributes, const wchar_t* name,
             size_t nameChars) {
    size_t size = RecordSize(nameChars);
    // Zeroing first leaves every field not set here, and the padding after the name, as zero. For
    // example, a 3-character name takes (60 + 6 + 7) & ~7 = 72 bytes.
    std::memset(out, 0, size);
    Put<uint32_t>(out, kOffsetLength, static_cast<uint32_t>(size));
    Put<uint16_t>(out, kOffsetMajorVersion, 2);
    Put<uint64_t>(out, kOffsetReference, reference);
    Put<uint64_t>(out, kOffsetParent, parent);
    Put<uint32_t>(out, kOffsetAttributes, attributes);
    Put<uint16_t>(out, kOffsetNameLength, static_cast<uint16_t>(2 * nameChars));
    Put<uint16_t>(out, kOffsetNameOffset, static_cast<uint16_t>(kOffsetName));
    std::memcpy(out + kOffsetName, name, 2 * nameChars);
    return size;
}

}  // namespace usn
