#pragma once
// The program's small windowing layer: a module object that knows each
// thread's message loop, message loops with filters and idle handlers, a
// dialog base and a subclassing base. Window procedures are exception
// barriers: nothing thrown inside reaches user32.

#include <windows.h>

#include <map>
#include <mutex>
#include <vector>

namespace win {

class IMessageFilter {
public:
    virtual bool PreTranslateMessage(MSG* msg) = 0;

protected:
    ~IMessageFilter() = default;
};

class IIdleHandler {
public:
    virtual bool OnIdle() = 0;

protected:
    ~IIdleHandler() = default;
};

class CMessageLoop {
public:
    void AddMessageFilter(IMessageFilter* filter);
    void RemoveMessageFilter(IMessageFilter* filter);
    void AddIdleHandler(IIdleHandler* handler);
    void RemoveIdleHandler(IIdleHandler* handler);
    // Runs until WM_QUIT; answers its exit code.
    int Run();

private:
    bool PreTranslate(MSG* msg);
    void RunIdleHandlers();

    std::vector<IMessageFilter*> filters_;
    std::vector<IIdleHandler*> idleHandlers_;
};

class CAppModule {
public:
    static CAppModule& Instance();
    void Init(HINSTANCE instance);
    void Term();
    HINSTANCE instance() const { return instance_; }

    bool AddMessageLoop(CMessageLoop* loop);
    void RemoveMessageLoop();
    CMessageLoop* GetMessageLoop(DWORD threadId = ::GetCurrentThreadId());

private:
    HINSTANCE instance_ = nullptr;
    std::mutex lock_;
    std::map<DWORD, CMessageLoop*> loops_;
};

// Base of windows we subclass or create ourselves. The object is found from
// its handle (through its user data while our procedure runs the window,
// else a window property), which is how the parent hands reflected
// notifications back to it. The window's user data is ours while subclassed.
class CWindowBase {
public:
    virtual ~CWindowBase();
    HWND hwnd() const { return hwnd_; }

    bool SubclassWindow(HWND hwnd);
    void UnsubclassWindow();
    static CWindowBase* FromHandle(HWND hwnd);

    // Messages a parent reflects back: WM_COMMAND, WM_NOTIFY, WM_DRAWITEM,
    // WM_MEASUREITEM and WM_CTLCOLOR*. Set handled to keep the parent out.
    virtual LRESULT OnReflected(UINT msg, WPARAM wp, LPARAM lp, bool& handled);

protected:
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT CallDefault(UINT msg, WPARAM wp, LPARAM lp);

    HWND hwnd_ = nullptr;

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    WNDPROC previous_ = nullptr;
};

// Dialog from a resource template. Modeless dialogs destroy their window with
// DestroyWindow; modal ones end with EndDialog.
class CDialogBase {
public:
    virtual ~CDialogBase();
    HWND hwnd() const { return hwnd_; }

    HWND Create(HWND parent, int templateId, HINSTANCE instance = nullptr);
    // From a template already in memory, e.g. one language version of it.
    HWND CreateIndirect(HWND parent, const DLGTEMPLATE* templ, HINSTANCE instance = nullptr);
    INT_PTR DoModal(HWND parent, int templateId, HINSTANCE instance = nullptr);
    void DestroyWindow();

protected:
    virtual bool OnInitDialog() { return true; }
    // Answer true when the command was handled.
    virtual bool OnCommand(WORD id, WORD code, HWND control);
    virtual void OnOK();
    virtual void OnCancel();
    // Every other message; answer true and set result when handled.
    virtual bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result);

    bool modal_ = false;
    HWND hwnd_ = nullptr;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    INT_PTR Dispatch(UINT msg, WPARAM wp, LPARAM lp);
    bool Reflect(UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result);
};

}  // namespace win
