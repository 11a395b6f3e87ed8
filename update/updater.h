#pragma once
// Self-update. At start a pending installer (downloaded and recorded by an
// earlier run) is checked, offered and started; otherwise a background
// thread asks the update service, downloads a newer installer into the data
// folder, checks its SHA-1 and records it for the next start.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "update/update_answer.h"

class updater {
public:
    updater();
    ~updater();
    updater(const updater&) = delete;
    updater& operator=(const updater&) = delete;

    // 1 when an installer was started (the program then ends at once);
    // otherwise -1 after the check thread was started.
    int ApplyPendingUpdate();
    // Raises the abort flag, which also stops a transfer in progress, and
    // waits for the check thread.
    void Stop();

    // 0 done (no update, or one downloaded and recorded), -1 failed.
    int CheckForUpdate();

    // How long the check thread waits before it repeats a failed check.
    void SetRetryIntervalForTesting(std::chrono::milliseconds interval) { retryAfter_ = interval; }
    // Whether the check thread has ended (or never ran).
    bool CheckThreadEnded() const { return threadEnded_; }
    const std::string& CheckAddress() const { return checkAddress_; }

    // The dialogs of ApplyPendingUpdate, replaceable in tests.
    using DialogRunner = INT_PTR (*)(HWND owner);
    void SetDialogsForTesting(DialogRunner prompt, DialogRunner force);

private:
    void SendUpdateReport(const char* point);
    // True when the pending installer was checked, agreed to and started.
    bool StartPendingInstaller();
    void RunUpdateThread();
    int ParseAnswer();
    int DownloadInstaller();
    bool Transfer(const std::string& url, void* target, size_t (*write)(char*, size_t, size_t, void*));
    void StartCheckThread();
    // Waits the pause out, or until Stop: false once stopped.
    bool PauseUnlessStopped(std::chrono::milliseconds pause);

    UpdateWay way_ = UpdateWay::None;
    std::string downloadAddress_;
    std::string checkAddress_;
    std::string expectedSha1_;
    std::string newVersion_;
    std::wstring fileName_;  // the installer's plain name in the data folder
    void* curl_ = nullptr;
    std::atomic<bool> stop_{true};
    std::mutex stopLock_;  // with stopped_, wakes the check thread's pauses
    std::condition_variable stopped_;
    std::atomic<bool> abort_{false};
    std::atomic<bool> threadEnded_{true};
    int retryCount_ = 0;
    std::thread thread_;
    std::string answer_;
    std::chrono::milliseconds retryAfter_{std::chrono::seconds(180)};
    DialogRunner prompt_;
    DialogRunner force_;
};
