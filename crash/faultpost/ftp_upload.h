#pragma once
// Upload of a crash archive by FTP (WinINet, passive mode).

#include <string>

struct UploadTarget {
    std::wstring server;  // host, optionally ":port" (21 by default)
    std::wstring folder;
    std::wstring user;
    std::wstring password;
};

// 1 when the file was put under its bare name into the remote folder, else 0.
int FtpPut(const UploadTarget& target, const std::wstring& localPath);

// Archives the file first when asked (the archive lies beside it and its name
// continues the file's name), uploads, then deletes what was uploaded when it
// was an archive made here, or the given file otherwise. 1 uploaded, 0 not.
int UploadFile(const std::wstring& path, const UploadTarget& target, bool archiveFirst);
