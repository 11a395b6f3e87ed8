#pragma once
// The update service's answer and the installer's file name.

#include <string>

enum class UpdateWay { None = 0, Force = 1, Prompt = 2 };

struct UpdateAnswer {
    UpdateWay way = UpdateWay::None;
    std::string downloadUrl;
    std::string sha1;
    std::string fileName;  // the last "/"-separated part of downloadUrl
    std::string newVersion;
};

// 0, or -1 for an empty or invalid answer, a missing ".way", or (when an
// update is offered) a missing ".dl_url" or ".sha1", or a file name that is
// not an installer name (see IsInstallerFileName).
int ParseUpdateAnswer(const std::string& body, UpdateAnswer& answer);

// The text between the first "_" and the last "."; empty (and a diagnostic
// log line "file name error<name>") when either is missing.
std::string VersionFromFileName(const std::string& name);

// A name that stays in the folder it is joined to: not empty, no path
// separator, drive colon, "..", wildcard or control character, no trailing
// dot or space, and not a device name such as "CON" or "com1.exe".
bool IsPlainFileName(const std::wstring& name);

// The name in the data folder that a download goes to until its digest has
// matched; only then is it renamed to the installer's own name.
constexpr wchar_t kInstallerDownloadName[] = L"installer.download";

// A plain file name that is none of the program's own files in the data
// folder ("quendo.ini", the rule files, the index databases and their
// journals, "snappath.dat", the crash evidence, the diagnostic log, the
// download name and the temporary files of whole replacements): an answer
// must not be able to name one of those as the installer.
bool IsInstallerFileName(const std::wstring& name);

// "UpdateWay" of the UpdateReport record.
const char* UpdateWayText(UpdateWay way);
