#pragma once
// The operating-system description sent with the log-in record.

#include <windows.h>

#include <functional>
#include <string>

struct OsVersionInput {
    OSVERSIONINFOEXW info{};
    bool extended = false;  // false when only the basic structure could be read
    // The registry looks, given so tests can answer them. ProductType: false
    // when the key or value cannot be read or is longer than 80 bytes.
    std::function<bool(std::wstring& productType)> readProductType;
    std::function<bool()> hasQ246009Hotfix;
};

// Reads the live system; empty text when the version cannot be read at all.
std::string OsVersionText();
std::string OsVersionTextFrom(const OsVersionInput& input);
