#pragma once
// The shutdown order, run by every way out of the program: a normal end, the
// end after an installer was started, a second copy, and an exception that
// unwinds start-up. What was not brought up is not taken down.

#include <windows.h>

#include <memory>

class updater;

class CShutdownOrder {
public:
    explicit CShutdownOrder(LPTOP_LEVEL_EXCEPTION_FILTER previousFilter);
    // Runs the order if Run has not: an exception unwinding start-up still
    // stops the worker before the process statics are destroyed.
    ~CShutdownOrder();
    CShutdownOrder(const CShutdownOrder&) = delete;
    CShutdownOrder& operator=(const CShutdownOrder&) = delete;

    // Called before StartServices: a start that throws halfway still has its
    // worker stopped.
    void ServicesStarting() { servicesStarting_ = true; }
    void LoggedIn() { loggedIn_ = true; }
    void UpdaterCreated(std::unique_ptr<updater> update);
    void GdiplusStarted(ULONG_PTR token) { gdiplusToken_ = token; }
    void SkinLoaded() { skinLoaded_ = true; }

    // Updater thread, Logout record, worker, crash filter, GDI+, windowing
    // module, COM, skin and updater. Runs once. A step that throws ends the
    // process at once: the static destructors must not run beside a worker
    // that may still be alive.
    void Run() noexcept;

private:
    void RunSteps();

    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter_;
    std::unique_ptr<updater> update_;
    bool servicesStarting_ = false;
    bool loggedIn_ = false;
    ULONG_PTR gdiplusToken_ = 0;
    bool skinLoaded_ = false;
    bool done_ = false;
};

// The exit code of a process that ends without its static destructors.
constexpr UINT kShutdownFailedExitCode = 1;
