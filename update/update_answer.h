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
// not a plain name in the data folder (see IsPlainFileName).
int ParseUpdateAnswer(const std::string& body, UpdateAnswer& answer);

// The text between the first "_" and the last "."; empty (and a diagnostic
// log line "file name error<name>") when either is missing.
std::string VersionFromFileName(const std::string& name);

// A name that stays in the folder it is joined to: not empty, no path
// separator, drive colon, "..", wildcard or control character, no trailing
// dot or space, and not a device name such as "CON" or "com1.exe".
bool IsPlainFileName(const std::wstring& name);

// "UpdateWay" of the UpdateReport record.
const char* UpdateWayText(UpdateWay way);
