#pragma once
// How a name answered a keyword, best first: the order in which rows of
// equal rank are listed.

#include <cstdint>

enum class MatchGrade : uint8_t {
    kWhole,      // the name, or the name without its extension, is the keyword
    kStart,      // the name starts with the keyword
    kWordStart,  // a word of the name starts with it
    kElsewhere,  // it stands elsewhere in the name, or its words in any order
    kInitials,   // the initials of the name's Latin words spell it
    kPinyin,     // the readings of the name's Chinese characters spell it
    kPinyinPair, // they spell it only with a 模糊音 pair
    kSlip,       // the name holds it with one slip of a finger
    kNone,
};

inline bool IsLiteralGrade(MatchGrade grade) { return grade <= MatchGrade::kElsewhere; }
