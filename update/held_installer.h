#pragma once
// The pending installer, held open from its digest check until it has been
// started: nobody can write, rename or delete it in between, so the file the
// user agreed to (behind the UAC prompt, too) is the file that was checked.

#include <string>

#include "infra/win/handle.h"

class CHeldInstaller {
public:
    CHeldInstaller() = default;
    CHeldInstaller(const CHeldInstaller&) = delete;
    CHeldInstaller& operator=(const CHeldInstaller&) = delete;

    // Opens the data folder's file of that name for reading, sharing reads
    // only. False for a name that is not a plain installer name (see
    // IsInstallerFileName) or a file that cannot be opened.
    bool Open(const std::wstring& fileName);
    // The digest of the held bytes against the expected hex text.
    bool Sha1Matches(const std::string& expected) const;
    // Whether the path still names the held file (same volume, same file).
    bool StillAtPath() const;
    const std::wstring& path() const { return path_; }
    void Release() { file_.reset(); }

private:
    std::wstring path_;
    win::unique_file file_;
};

// The last "\"- or "/"-separated part of a recorded installer path.
std::wstring InstallerFileName(const std::wstring& recordedPath);
