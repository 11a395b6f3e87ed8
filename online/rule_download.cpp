#include "online/rule_download.h"

#include "catalog/sysinfo/files.h"
#include "infra/data_folder.h"
#include "infra/message_pump.h"
#include "infra/win/file_replace.h"
#include "online/http_session.h"
#include "shell/service_hosts.h"

namespace {

struct RuleFile {
    const wchar_t* path;
    const wchar_t* name;
};

constexpr RuleFile kRuleFiles[] = {
    {L"/software/relate?v=1", L"rule.json"},
    {L"/software/desc?v=1", L"exedes.json"},
    {L"/software/nouse?v=1", L"nouse.json"},
    {L"/software/excludepath?v=1", L"excludepath.json"},
};

constexpr int32_t kRulesReadyChannel = 0;

}  // namespace

int DownloadRuleFile(const wchar_t* path, const wchar_t* name) {
    std::string body = CPwHttpSession::Instance().HttpGet(ServiceAddress(Service::WebServer) + path);
    if (body.empty()) return -1;

    std::wstring folder = DataFolderPath();
    EnsureDirectory(folder);
    // Replaced whole: a reader, or the next start after a crash, finds the
    // old file or the new one. A failure stops the run and the catalogue is
    // not told to read the files.
    return ReplaceFileWhole(folder + name, body);
}

DWORD WINAPI RuleDownloadWork(void*) {
    try {
        for (const RuleFile& rule : kRuleFiles) {
            if (DownloadRuleFile(rule.path, rule.name) != 0) return 0;
        }
        if (CPwMessagePump* pump = CPwMessagePump::Instance()) pump->Post(kRulesReadyChannel, 0, 0);
    } catch (...) {
    }
    return 0;
}

bool QueueRuleDownload() { return ::QueueUserWorkItem(&RuleDownloadWork, nullptr, WT_EXECUTEDEFAULT) != FALSE; }
