#include "crash/faultpost/ftp_upload.h"

#include <windows.h>
#include <wininet.h>

#include "crash/faultpost/archive_name.h"
#include "crash/faultpost/zlib_archive.h"
#include "infra/win/handle.h"

namespace {

constexpr size_t kMaxLocalPath = 1023;

void SplitServer(const std::wstring& server, std::wstring& host, INTERNET_PORT& port) {
    host = server;
    port = INTERNET_DEFAULT_FTP_PORT;
    size_t colon = server.rfind(L':');
    if (colon == std::wstring::npos) return;
    unsigned long value = wcstoul(server.c_str() + colon + 1, nullptr, 10);
    if (value == 0 || value > 65535) return;
    host = server.substr(0, colon);
    port = static_cast<INTERNET_PORT>(value);
}

}  // namespace

int FtpPut(const UploadTarget& target, const std::wstring& localPath) {
    if (localPath.size() > kMaxLocalPath) return 0;
    win::unique_hinternet session(::InternetOpenW(L"fault-post", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) return 0;
    std::wstring host;
    INTERNET_PORT port = INTERNET_DEFAULT_FTP_PORT;
    SplitServer(target.server, host, port);
    win::unique_hinternet connection(::InternetConnectW(session.get(), host.c_str(), port, target.user.c_str(),
                                                        target.password.c_str(), INTERNET_SERVICE_FTP,
                                                        INTERNET_FLAG_PASSIVE, 1));
    if (!connection) return 0;
    if (!::FtpSetCurrentDirectoryW(connection.get(), target.folder.c_str())) return 0;
    std::wstring remote = BareFileName(localPath);
    BOOL put = ::FtpPutFileW(connection.get(), localPath.c_str(), remote.c_str(), FTP_TRANSFER_TYPE_BINARY, 1);
    return put ? 1 : 0;
}

int UploadFile(const std::wstring& path, const UploadTarget& target, bool archiveFirst) {
    std::wstring upload = path;
    if (archiveFirst) {
        upload = ArchiveName(path);
        CZLib zip;
        if (!zip.Open(upload)) return 0;
        bool added = zip.AddFile(path);
        bool closed = zip.Close();
        if (!added || !closed) {
            ::DeleteFileW(upload.c_str());
            return 0;
        }
    }
    int result = FtpPut(target, upload);
    ::DeleteFileW(upload.c_str());
    return result;
}
