#include "online/rule_download.h"

#include "catalog/sysinfo/files.h"
#include "infra/data_folder.h"
#include "infra/message_pump.h"
#include "infra/win/handle.h"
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
    // No sharing while writing: a reader fails to open rather than reading half a file.
    win::unique_file file(::CreateFileW((folder + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return -1;
    // A short write would leave a damaged rule file: the run stops there and
    // the catalogue is not told to read it.
    if (WriteAll(file.get(), body) != body.size()) return -1;
    ::SetEndOfFile(file.get());
    return 0;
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
