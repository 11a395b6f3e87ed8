#pragma once
// Scratch places for tests: a fresh folder removed with everything in it at
// the end, and a data folder override that is undone at the end.

#include <string>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // With a trailing backslash.
    const std::wstring& path() const { return path_; }
    std::wstring file(const std::wstring& name) const { return path_ + name; }

private:
    std::wstring path_;
};

// Points the program's data folder at a scratch folder for one test.
class ScratchDataFolder : public ScratchFolder {
public:
    ScratchDataFolder();
    ~ScratchDataFolder();
};

// Deletes a folder with everything in it; nothing happens when it is missing.
void RemoveFolderTree(const std::wstring& folder);

std::string ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
