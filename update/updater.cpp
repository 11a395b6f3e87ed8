// libcurl brings winsock2.h, which must come before windows.h.
#include <winsock2.h>

#include "update/updater.h"

#include <curl/curl.h>

#include <cstdio>

#include "catalog/sysinfo/text.h"
#include "infra/data_folder.h"
#include "infra/diag_log.h"
#include "report/machine_id.h"
#include "report/report_records.h"
#include "shell/client_info.h"
#include "shell/service_hosts.h"
#include "shell/settings.h"
#include "update/file_sha1.h"
#include "update/held_installer.h"
#include "update/installer_start.h"
#include "update/update_dialogs.h"
#include "update/update_report.h"

namespace {

constexpr auto kPause = std::chrono::milliseconds(200);
constexpr long kConnectTimeoutSeconds = 5;
// A transfer that delivers less than this for this long is given up, so a
// stalled server cannot keep the thread (and the program's exit) forever.
constexpr long kLowSpeedBytes = 1;
constexpr long kLowSpeedSeconds = 60;
constexpr int kMaxRepetitions = 3;

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_ALL); }
};

struct WriteTarget {
    const std::atomic<bool>* abort;
    void* sink;
};

size_t AppendAnswer(char* data, size_t size, size_t count, void* user) {
    auto* target = static_cast<WriteTarget*>(user);
    if (*target->abort) return 0;
    static_cast<std::string*>(target->sink)->append(data, size * count);
    return size * count;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
    auto* target = static_cast<WriteTarget*>(user);
    if (*target->abort) return 0;
    return fwrite(data, size, count, static_cast<FILE*>(target->sink)) * size;
}

// Called at least once a second even while no data arrives.
int AbortWhenAsked(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return *static_cast<const std::atomic<bool>*>(user) ? 1 : 0;
}

std::string UpdateServiceAddress() {
    return WideToUtf8(ServiceAddress(Service::UpdateServer)) + "/software/update?";
}

bool IsPlainHttp(const std::string& url) { return url.compare(0, 7, "http://") == 0; }

INT_PTR RunPrompt(HWND owner) { return RunUpdatePromptDialog(owner); }
INT_PTR RunForce(HWND owner) { return RunForceUpdateDialog(owner); }

}  // namespace

updater::updater() : prompt_(&RunPrompt), force_(&RunForce) {
    static CurlGlobal global;
    curl_ = curl_easy_init();
    if (ReadSettingInt(L"update", -1) == -1) WriteSettingInt(L"update", 0);
    if (ReadSettingString(L"uptfile", L"dft") == L"dft") WriteSettingString(L"uptfile", L"");
}

updater::~updater() {
    Stop();
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

void updater::SetDialogsForTesting(DialogRunner prompt, DialogRunner force) {
    prompt_ = prompt;
    force_ = force;
}

void updater::Stop() {
    if (!stop_) {
        abort_ = true;
        {
            std::lock_guard<std::mutex> hold(stopLock_);
            stop_ = true;
        }
        stopped_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
}

bool updater::PauseUnlessStopped(std::chrono::milliseconds pause) {
    std::unique_lock<std::mutex> hold(stopLock_);
    return !stopped_.wait_for(hold, pause, [this] { return stop_.load(); });
}

void updater::SendUpdateReport(const char* point) { SendUpdateRecord(UpdateReportBody(way_, newVersion_, point)); }

int updater::ApplyPendingUpdate() {
    if (StartPendingInstaller()) return 1;
    StartCheckThread();
    return -1;
}

// The recorded path gives only the file name: the installer is always
// looked for in the data folder. A file that cannot be opened there, or whose
// digest cannot be computed, counts as a mismatch.
bool updater::StartPendingInstaller() {
    int way = ReadSettingInt(L"update", 0);
    std::wstring recorded = ReadSettingString(L"uptfile", L"dft");
    if (way == 0 || recorded == L"dft" || recorded.empty()) return false;
    CHeldInstaller installer;
    if (!installer.Open(InstallerFileName(recorded)) ||
        !installer.Sha1Matches(WideToUtf8(ReadSettingString(L"UptfileSha1", L"")))) {
        WriteSettingInt(L"update", 0);
        SendUpdateReport("Sha1-ErrorWhenStartWinStaller");
        return false;
    }
    if (way == static_cast<int>(UpdateWay::Force)) {
        force_(::GetActiveWindow());
    } else if (way == static_cast<int>(UpdateWay::Prompt)) {
        if (prompt_(::GetActiveWindow()) != IDOK) {
            SendUpdateReport("UserChooseNotUpdate");
            return false;
        }
    } else {
        return false;
    }
    if (installer.StillAtPath() && StartInstaller(installer.path())) {
        SendUpdateReport("StartWinInstallerSuccess");
        WriteSettingString(L"UptfileSha1", L"");
        WriteSettingInt(L"update", 0);
        return true;
    }
    SendUpdateReport("StartWinInstallerFailed");
    return false;
}

void updater::StartCheckThread() {
    stop_ = false;
    threadEnded_ = false;
    try {
        thread_ = std::thread([this] {
            try {
                RunUpdateThread();
            } catch (...) {
            }
            threadEnded_ = true;
        });
    } catch (...) {
        DiagLog(L"create aging thread failed.\n");
        stop_ = true;
        threadEnded_ = true;
    }
}

// The thread sleeps through the retry interval in one wait that Stop ends;
// the interval counts from the first check only, so once it is over the
// repetitions follow each other a pause apart.
void updater::RunUpdateThread() {
    if (CheckForUpdate() == 0) return;
    const auto start = std::chrono::steady_clock::now();
    while (!stop_) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed > retryAfter_) {
            if (CheckForUpdate() == 0) return;
            if (retryCount_++ > kMaxRepetitions) return;
            if (!PauseUnlessStopped(kPause)) return;
        } else if (!PauseUnlessStopped(std::chrono::duration_cast<std::chrono::milliseconds>(retryAfter_ - elapsed) +
                                       std::chrono::milliseconds(1))) {
            return;
        }
    }
}

bool updater::Transfer(const std::string& url, void* sink, size_t (*write)(char*, size_t, size_t, void*)) {
    CURL* curl = static_cast<CURL*>(curl_);
    if (!curl) return false;
    WriteTarget target{&abort_, sink};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &target);
    return curl_easy_perform(curl) == CURLE_OK;
}

int updater::CheckForUpdate() {
    CURL* curl = static_cast<CURL*>(curl_);
    if (!curl) return -1;
    std::string service = UpdateServiceAddress();
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "libcurl-agent/1.0");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // An installer is code that will run: the service's HTTPS is not given up
    // on a redirect. Only a test set-up names a plain http address.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, IsPlainHttp(service) ? "http,https" : "https");
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &AbortWhenAsked);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort_);

    checkAddress_ = service + "pid=" + MachineIdText(ClientInfo::Instance().MachineId) + "&ver=" + kClientVersion;
    answer_.clear();
    if (!Transfer(checkAddress_, &answer_, &AppendAnswer)) return -1;
    if (ParseAnswer() != 0) return -1;
    if (way_ == UpdateWay::None) {
        WriteSettingInt(L"update", 0);
        return 0;
    }
    SendUpdateReport("FindNewVersion");
    if (DownloadInstaller() != 0) {
        SendUpdateReport("DownloadFailed");
        return -1;
    }
    WriteSettingInt(L"update", static_cast<int>(way_));
    WriteSettingString(L"UptfileSha1", GbkToWide(expectedSha1_));
    SendUpdateReport("DownloadSuccess");
    return 0;
}

int updater::ParseAnswer() {
    UpdateAnswer answer;
    if (ParseUpdateAnswer(answer_, answer) != 0) return -1;
    way_ = answer.way;
    if (way_ == UpdateWay::None) return 0;
    downloadAddress_ = answer.downloadUrl;
    expectedSha1_ = answer.sha1;
    newVersion_ = answer.newVersion;
    fileName_ = GbkToWide(answer.fileName);
    WriteSettingString(L"uptfile", DataFolderPath() + fileName_);
    return 0;
}

// The transfer goes to a fixed name of its own and takes the installer's
// name only once its digest matched: a broken or hostile answer can neither
// leave a damaged installer behind nor overwrite any other file.
int updater::DownloadInstaller() {
    const std::wstring folder = DataFolderPath();
    const std::wstring part = folder + kInstallerDownloadName;
    FILE* file = _wfopen(part.c_str(), L"wb");
    if (!file) return -1;
    bool ok = Transfer(downloadAddress_, file, &WriteToFile);
    bool closed = fclose(file) == 0;
    bool matches = ok && closed && FileSha1Matches(part, expectedSha1_);
    if (matches && ::MoveFileExW(part.c_str(), (folder + fileName_).c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    ::DeleteFileW(part.c_str());
    if (ok && closed && !matches) SendUpdateRecord(kSha1ErrorRecord);
    return -1;
}
