/*
 * Resolves each service to an address from one table that pairs it with a settings key and a
 * compiled-in default. A lookup reads the key through the settings cache and falls back to the
 * default.
 */
#include "shell/service_hosts.h"

#include "shell/settings.h"

namespace {

struct ServiceEntry {
    Service service;
    const wchar_t* key;
    const wchar_t* fallback;
};

// The one place where the maker's host names live.
constexpr ServiceEntry kServices[] = {
    {Service::ReportServer, L"reporterip", L"report.quendo.cn"},
    {Service::WebServer, L"webserver", L"https://www.quendo.cn"},
    {Service::UpdateServer, L"updateserver", L"https://update.quendo.cn"},
    {Service::HelpServer, L"helpserver", L"http://www.quendo.cn"},
    {Service::CrashFtp1, L"crashftp1", L"ftp1.quendo.cn"},
    {Service::CrashFtp2, L"crashftp2", L"ftp2.quendo.cn"},
};

const ServiceEntry& Entry(Service service) {
    for (const auto& e : kServices) {
        if (e.service == service) return e;
    }
    // A service with no table entry answers with the first entry.
    return kServices[0];
}

}  // namespace

const wchar_t* ServiceSettingKey(Service service) { return Entry(service).key; }
const wchar_t* ServiceDefault(Service service) { return Entry(service).fallback; }

std::wstring ServiceAddress(Service service) {
    const ServiceEntry& e = Entry(service);
    std::wstring value = ReadSettingString(e.key, L"");
    // An empty value counts as absent, so the key cannot set an empty address.
    return value.empty() ? e.fallback : value;
}
