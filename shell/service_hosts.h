#pragma once
// Addresses of the maker's services. Each has a compiled-in default and can be
// overridden by a key of "quendo.ini" (section "participation"), which is how
// tests point every service at 127.0.0.1.

#include <string>

enum class Service {
    ReportServer,  // "reporterip": host of the UDP usage reporter, port 9000
    WebServer,     // "webserver": scheme and host of rule files and feedback
    UpdateServer,  // "updateserver": scheme and host of the update service
    HelpServer,    // "helpserver": scheme and host of the "/trick" help page
    CrashFtp1,     // "crashftp1": first FTP server for crash archives
    CrashFtp2,     // "crashftp2": second FTP server for crash archives
};

const wchar_t* ServiceSettingKey(Service service);
const wchar_t* ServiceDefault(Service service);
// The configured value, or the default when the key is absent or empty.
std::wstring ServiceAddress(Service service);
