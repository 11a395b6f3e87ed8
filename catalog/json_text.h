#pragma once
// The texts of JSON string and number tokens as path maps hold them: strings
// with their escapes decoded (\u escapes as UTF-8, other bytes unchanged),
// numbers as the program has always printed them.

#include <string>

// The bytes between a string's quotes, decoded onto out. false for a bad
// escape; out then holds part of the text.
[[nodiscard]] bool AppendJsonStringText(const char* begin, const char* end, std::string& out);

// A number token (sign, digits, point, digits, exponent, each part
// optional), printed onto out: integers that fit 64 bits in full, anything
// else with 16 significant digits. false for a token that spells no number
// and for one beyond the range of a double.
[[nodiscard]] bool AppendJsonNumberText(const char* begin, const char* end, std::string& out);
