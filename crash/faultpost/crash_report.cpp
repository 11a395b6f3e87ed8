#include "crash/faultpost/crash_report.h"

#include <windows.h>
#include <shellapi.h>

#include "catalog/sysinfo/folders.h"
#include "crash/faultpost/archive_name.h"
#include "crash/faultpost/zlib_archive.h"
#include "infra/data_folder.h"
#include "shell/service_hosts.h"
#include "shell/settings.h"

ReportConfig ConfigFor(ReportMode mode) {
    ReportConfig c;
    std::wstring programFolder = ModuleFolderPath();
    if (mode == ReportMode::Quendo) {
        c.crashFolder = DataFolderPath();
        c.programToStart = programFolder + L"\\quendo.exe";
        c.target = {ServiceAddress(Service::CrashFtp1), L"/opt/quendo_ftp/", L"quendo", L"plumcider42x"};
    } else {
        c.crashFolder = ProfileFolderPath() + L"\\velmaren\\";
        c.programToStart = programFolder + L"\\Velmaren.exe";
        c.target = {ServiceAddress(Service::CrashFtp2), ReadSettingString(L"playerftp_folder", L"log"),
                    ReadSettingString(L"playerftp_user", L"YpvvdttgGunoH"),
                    ReadSettingString(L"playerftp_password", L"quartzhollow")};
    }
    c.archivePrefix = c.crashFolder + L"crash";
    return c;
}

std::vector<std::wstring> CrashFiles(const ReportConfig& config) {
    return {config.crashFolder + L"crash_dump.dmp", config.crashFolder + L"fsps.txt"};
}

void RemoveCrashFiles(const ReportConfig& config) {
    for (const auto& file : CrashFiles(config)) ::DeleteFileW(file.c_str());
}

int PackAndUpload(const ReportConfig& config) {
    std::wstring archive = ArchiveName(config.archivePrefix);
    {
        CZLib zip;
        if (!zip.Open(archive)) {
            RemoveCrashFiles(config);
            return 0;
        }
        for (const auto& file : CrashFiles(config)) zip.AddFile(file);
        zip.Close();
    }
    int result = UploadFile(archive, config.target, false);
    RemoveCrashFiles(config);
    return result;
}

bool StartProgram(const std::wstring& path) {
    auto code = reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, nullptr, path.c_str(), L"", nullptr, SW_SHOWNORMAL));
    return code > 32;
}

int SendSilentReport() {
    ReportConfig config = ConfigFor(ReportMode::Player);
    StartProgram(config.programToStart);
    return PackAndUpload(config);
}
