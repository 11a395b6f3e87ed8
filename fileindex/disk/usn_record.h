#pragma once
// The change-journal enumeration output: 8 bytes of next start reference
// number, then version-2 records. Only these fields are read, always through
// copies, because the bytes come from outside and need not be aligned.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace usn {

constexpr size_t kOffsetLength = 0;
constexpr size_t kOffsetMajorVersion = 4;
constexpr size_t kOffsetReference = 8;
constexpr size_t kOffsetParent = 16;
constexpr size_t kOffsetAttributes = 52;
constexpr size_t kOffsetNameLength = 56;
constexpr size_t kOffsetNameOffset = 58;
constexpr size_t kOffsetName = 60;

// One FSCTL_ENUM_USN_DATA output buffer.
constexpr size_t kEnumBufferSize = 524296;
// The synthetic root record of a volume: reference 5, name "C:".
constexpr size_t kRootRecordSize = 66;
constexpr uint64_t kRootReference = 5;
// Reference numbers carry the drive index in bits 27-31: the entry number
// must stay below this.
constexpr uint64_t kReferenceLimit = uint64_t{1} << 27;

template <typename T>
T Read(const uint8_t* record, size_t offset) {
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

inline uint32_t Length(const uint8_t* r) { return Read<uint32_t>(r, kOffsetLength); }
inline uint64_t Reference(const uint8_t* r) { return Read<uint64_t>(r, kOffsetReference); }
inline uint64_t Parent(const uint8_t* r) { return Read<uint64_t>(r, kOffsetParent); }
inline uint32_t Attributes(const uint8_t* r) { return Read<uint32_t>(r, kOffsetAttributes); }
inline uint16_t NameLength(const uint8_t* r) { return Read<uint16_t>(r, kOffsetNameLength); }
inline size_t NameChars(const uint8_t* r) { return NameLength(r) / 2; }
inline wchar_t NameChar(const uint8_t* r, size_t i) {
    return static_cast<wchar_t>(Read<uint16_t>(r, kOffsetName + 2 * i));
}

// Writes one record (length rounded up to 8) at `out`; the bytes it takes.
size_t Write(uint8_t* out, uint64_t reference, uint64_t parent, uint32_t attributes, const wchar_t* name,
             size_t nameChars);
inline size_t RecordSize(size_t nameChars) { return (kOffsetName + 2 * nameChars + 7) & ~size_t{7}; }

}  // namespace usn
