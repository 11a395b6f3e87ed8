#pragma once
// Whether a downloaded installer is the one the update service announced.

#include <windows.h>

#include <string>
#include <string_view>

// sealkit's sha_digest, or a stand-in in tests.
using Sha1Digest = int(__cdecl*)(const unsigned char* input, int inputLength, unsigned char* output,
                                 int outputLength);

// The SHA-1 of the bytes as 40 upper-case hexadecimal digits; empty when the
// digest call fails (a zero-filled buffer must never pass for a digest).
std::string Sha1Hex(std::string_view bytes, Sha1Digest digest);
// The same over a whole open file, read from its start; empty when it cannot
// be read.
std::string FileSha1Hex(HANDLE file);
// The same over the file at path; empty when it cannot be read.
std::string FileSha1Hex(const std::wstring& path);
// Compared without regard to letter case; an empty hex never matches.
bool Sha1HexMatches(const std::string& hex, const std::string& expected);
bool FileSha1Matches(const std::wstring& path, const std::string& expected);
