#pragma once
// Whether a downloaded installer is the one the update service announced.

#include <string>

// The file's SHA-1 (through sealkit's sha_digest) as 40 upper-case
// hexadecimal digits; empty when the file cannot be read.
std::string FileSha1Hex(const std::wstring& path);
// Compared without regard to letter case; an unreadable file never matches.
bool FileSha1Matches(const std::wstring& path, const std::string& expected);
