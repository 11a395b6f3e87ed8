#pragma once
// Self-update: installs a pending installer at start or checks in the background.

class updater {
public:
    updater();
    ~updater();
    updater(const updater&) = delete;
    updater& operator=(const updater&) = delete;

    // 1 when an installer was started (the program then ends at once);
    // otherwise -1 after the check thread was started.
    int ApplyPendingUpdate();
    // Raises the abort flag and waits for the check thread.
    void Stop();
};
