#pragma once
// What faultpost sends and where, for each of the two products it serves.

#include <string>
#include <vector>

#include "crash/faultpost/ftp_upload.h"

enum class ReportMode { Quendo, Player };

struct ReportConfig {
    std::wstring crashFolder;    // with a trailing backslash
    std::wstring programToStart; // beside faultpost
    std::wstring archivePrefix;
    UploadTarget target;
};

ReportConfig ConfigFor(ReportMode mode);
// crash_dump.dmp and fsps.txt of the mode's crash folder.
std::vector<std::wstring> CrashFiles(const ReportConfig& config);
void RemoveCrashFiles(const ReportConfig& config);

// Packs the crash files into a new archive (missing ones are left out),
// uploads it, deletes the archive and the crash files. 1 when uploaded.
int PackAndUpload(const ReportConfig& config);
// Starts a program with the default verb, no parameters, normal show.
bool StartProgram(const std::wstring& path);

// Player mode ("noShow"): restarts the player, then packs and uploads.
int SendSilentReport();
