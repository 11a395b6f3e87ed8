#pragma once
// Paths shaped like a Windows system drive: folders 3 to 10 levels deep,
// Chinese and ASCII names, the extension mix of an installed system. The
// same seed gives the same paths.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class SyntheticPaths {
public:
    explicit SyntheticPaths(uint32_t seed);

    // A folded full path with an extension drawn from the system mix.
    std::wstring Next();
    // A folded full path whose extension is one of the given ones.
    std::wstring NextWithExtension(const std::vector<const wchar_t*>& extensions);

private:
    std::wstring Folder();
    std::wstring Name();
    const wchar_t* Extension();

    std::mt19937 random_;
};
