/*
 * Supplies a small window framework. CMessageLoop runs a thread's loop with pre-translate filters
 * and idle handlers, and CAppModule keeps the instance handle and one loop per thread id.
 * CWindowBase subclasses an existing window and routes its messages to a virtual WindowProc, and
 * CDialogBase runs dialogs through DialogProc. The parent dialog reflects a child's command,
 * notify, owner-draw and colour messages to the child's CWindowBase object, found by FromHandle,
 * before its own handlers run.
 */
#include "infra/win/window.h"

#include <algorithm>
#include <exception>

namespace win {

namespace {

constexpr wchar_t kObjectProp[] = L"QuendoWindowObject";

template <typename T>
void RemoveFrom(std::vector<T*>& list, T* item) {
    // Removes every occurrence, so one call wholly removes a filter that was added twice.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

void CMessageLoop::AddMessageFilter(IMessageFilter* filter) { filters_.push_back(filter); }
void CMessageLoop::RemoveMessageFilter(IMessageFilter* filter) { RemoveFrom(filters_, filter); }
void CMessageLoop::AddIdleHandler(IIdleHandler* handler) { idleHandlers_.push_back(handler); }
void CMessageLoop::RemoveIdleHandler(IIdleHandler* handler) { RemoveFrom(idleHandlers_, handler); }

bool CMessageLoop::PreTranslate(MSG* msg) {
    // Filters may remove themselves while running: walk a copy.
    std::vector<IMessageFilter*> filters = filters_;
    // Filters are walked newest first, and the first one that answers true consumes the message
    // and stops the walk.
    for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
        if ((*it)->PreTranslateMessage(msg)) return true;
    }
    return false;
}

void CMessageLoop::RunIdleHandlers() {
    std::vector<IIdleHandler*> handlers = idleHandlers_;
    for (IIdleHandler* h : handlers) h->OnIdle();
}

namespace {

// The caret's blink (a system timer message, twice a second while an edit
// has the focus) and repaints change nothing an idle handler looks at: after
// them the loop waits again without first asking whether the queue is empty.
bool EndsIdleTime(const MSG& msg) {
    constexpr UINT kSystemTimer = 0x0118;
    return msg.message != WM_PAINT && msg.message != kSystemTimer;
}

}  // namespace

int CMessageLoop::Run() {
    MSG msg{};
    bool idleDue = true;
    for (;;) {
        // Idle handlers run once per stretch of idle time and only when no message is waiting;
        // PM_NOREMOVE just looks at the queue.
        if (idleDue && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            RunIdleHandlers();
            idleDue = false;
        }
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // A return of -1 is a GetMessage error, not a message, so the loop retries. A return of 0
        // is WM_QUIT, whose wParam becomes Run's result.
        if (got == -1) continue;
        if (!got) break;
        // This is decided before the filters see the message, so a consumed message still counts
        // as activity.
        if (EndsIdleTime(msg)) idleDue = true;
        if (PreTranslate(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

CAppModule& CAppModule::Instance() {
    static CAppModule module;
    return module;
}

void CAppModule::Init(HINSTANCE instance) { instance_ = instance; }

void CAppModule::Term() {
    std::lock_guard<std::mutex> lock(lock_);
    loops_.clear();
}

bool CAppModule::AddMessageLoop(CMessageLoop* loop) {
    std::lock_guard<std::mutex> lock(lock_);
    // A second loop on the same thread is refused and the first stays registered.
    return loops_.emplace(::GetCurrentThreadId(), loop).second;
}

void CAppModule::RemoveMessageLoop() {
    std::lock_guard<std::mutex> lock(lock_);
    loops_.erase(::GetCurrentThreadId());
}

CMessageLoop* CAppModule::GetMessageLoop(DWORD threadId) {
    std::lock_guard<std::mutex> lock(lock_);
    auto it = loops_.find(threadId);
    return it == loops_.end() ? nullptr : it->second;
}

CWindowBase::~CWindowBase() { UnsubclassWindow(); }

// The object sits in a window property and, while our procedure is the
// window's, also in its user data: every message needs the object, and
// under Wine reading a property is a round trip to the server.
bool CWindowBase::SubclassWindow(HWND hwnd) {
    if (hwnd_ || !hwnd) return false;
    hwnd_ = hwnd;
    ::SetPropW(hwnd, kObjectProp, this);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    previous_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWindowBase::SubclassProc)));
    // SetWindowLongPtrW answers 0 on failure, which is reported as false.
    return previous_ != nullptr;
}

void CWindowBase::UnsubclassWindow() {
    if (!hwnd_) return;
    // A destroyed window cannot take its procedure back. The property removal and the reset of
    // hwnd_ still happen, so the object can be attached again.
    if (previous_ && ::IsWindow(hwnd_)) {
        ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    }
    ::RemovePropW(hwnd_, kObjectProp);
    hwnd_ = nullptr;
    previous_ = nullptr;
}

// Another window's user data belongs to whoever made it: it is read only
// when our procedure runs the window.
CWindowBase* CWindowBase::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    // A window that other code subclassed after ours fails this check and falls through to the
    // property lookup, which still finds the object.
    if (::GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CWindowBase::SubclassProc)) {
        if (auto* self = reinterpret_cast<CWindowBase*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA))) return self;
    }
    return static_cast<CWindowBase*>(::GetPropW(hwnd, kObjectProp));
}

LRESULT CWindowBase::OnReflected(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT CWindowBase::WindowProc(UINT msg, WPARAM wp, LPARAM lp) { return CallDefault(msg, wp, lp); }

LRESULT CWindowBase::CallDefault(UINT msg, WPARAM wp, LPARAM lp) {
    return previous_ ? ::CallWindowProcW(previous_, hwnd_, msg, wp, lp) : ::DefWindowProcW(hwnd_, msg, wp, lp);
}

LRESULT CALLBACK CWindowBase::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CWindowBase* self = FromHandle(hwnd);
    // A window without an object goes to the default procedure, since no previous procedure is
    // known for it.
    if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
    try {
        // WM_NCDESTROY is the window's last message. The object is detached first, with the old
        // procedure saved beforehand because UnsubclassWindow clears previous_.
        if (msg == WM_NCDESTROY) {
            WNDPROC previous = self->previous_;
            self->UnsubclassWindow();
            return ::CallWindowProcW(previous, hwnd, msg, wp, lp);
        }
        return self->WindowProc(msg, wp, lp);
    } catch (...) {
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
}

CDialogBase::~CDialogBase() {
    // DWLP_USER is cleared before DestroyWindow, so messages sent during destruction find no
    // object, because this one is already being destroyed.
    if (hwnd_ && ::IsWindow(hwnd_)) {
        ::SetWindowLongPtrW(hwnd_, DWLP_USER, 0);
        ::DestroyWindow(hwnd_);
    }
}

HWND CDialogBase::Create(HWND parent, int templateId, HINSTANCE instance) {
    modal_ = false;
    if (!instance) instance = CAppModule::Instance().instance();
    return ::CreateDialogParamW(instance, MAKEINTRESOURCEW(templateId), parent, &CDialogBase::DialogProc,
                                reinterpret_cast<LPARAM>(this));
}

HWND CDialogBase::CreateIndirect(HWND parent, const DLGTEMPLATE* templ, HINSTANCE instance) {
    modal_ = false;
    if (!instance) instance = CAppModule::Instance().instance();
    return ::CreateDialogIndirectParamW(instance, templ, parent, &CDialogBase::DialogProc,
                                        reinterpret_cast<LPARAM>(this));
}

INT_PTR CDialogBase::DoModal(HWND parent, int templateId, HINSTANCE instance) {
    modal_ = true;
    if (!instance) instance = CAppModule::Instance().instance();
    return ::DialogBoxParamW(instance, MAKEINTRESOURCEW(templateId), parent, &CDialogBase::DialogProc,
                             reinterpret_cast<LPARAM>(this));
}

void CDialogBase::DestroyWindow() {
    if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
}

bool CDialogBase::OnCommand(WORD id, WORD, HWND) {
    if (id == IDOK) OnOK();
    else if (id == IDCANCEL) OnCancel();
    else return false;
    return true;
}

void CDialogBase::OnOK() {
    // A modal dialog ends through EndDialog with the button's id as DoModal's result, and a
    // modeless one is destroyed.
    if (modal_) ::EndDialog(hwnd_, IDOK);
    else DestroyWindow();
}

void CDialogBase::OnCancel() {
    if (modal_) ::EndDialog(hwnd_, IDCANCEL);
    else DestroyWindow();
}

bool CDialogBase::HandleMessage(UINT, WPARAM, LPARAM, INT_PTR&) { return false; }

bool CDialogBase::Reflect(UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result) {
    HWND child = nullptr;
    switch (msg) {
    case WM_COMMAND: child = reinterpret_cast<HWND>(lp); break;
    case WM_NOTIFY: child = reinterpret_cast<NMHDR*>(lp)->hwndFrom; break;
    case WM_DRAWITEM: child = reinterpret_cast<DRAWITEMSTRUCT*>(lp)->hwndItem; break;
    // WM_MEASUREITEM carries no window handle, only the control id, so the child is looked up in
    // this dialog.
    case WM_MEASUREITEM: child = ::GetDlgItem(hwnd_, static_cast<int>(reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->CtlID)); break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: child = reinterpret_cast<HWND>(lp); break;
    default: return false;
    }
    CWindowBase* target = CWindowBase::FromHandle(child);
    // A child without an object, or one whose OnReflected leaves handled false as the default
    // does, leaves the message to the dialog.
    if (!target) return false;
    bool handled = false;
    LRESULT r = target->OnReflected(msg, wp, lp, handled);
    if (!handled) return false;
    // Colour messages answer the brush directly; the others through
    // DWLP_MSGRESULT.
    if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) {
        result = r;
    } else {
        ::SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, r);
        result = TRUE;
    }
    return true;
}

INT_PTR CDialogBase::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR result = 0;
    // Reflection comes first, so a child that handles a WM_COMMAND keeps OnCommand from seeing it.
    if (Reflect(msg, wp, lp, result)) return result;
    if (msg == WM_INITDIALOG) return OnInitDialog() ? TRUE : FALSE;
    if (msg == WM_COMMAND) return OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)) ? TRUE : FALSE;
    if (HandleMessage(msg, wp, lp, result)) return result;
    return FALSE;
}

INT_PTR CALLBACK CDialogBase::DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CDialogBase* self = nullptr;
    // WM_INITDIALOG brings the object in lParam from Create, CreateIndirect or DoModal, and it is
    // stored in DWLP_USER for later messages. Messages that arrive before it find no object and
    // return FALSE.
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<CDialogBase*>(lp);
        ::SetWindowLongPtrW(hwnd, DWLP_USER, lp);
        if (self) self->hwnd_ = hwnd;
    } else {
        self = reinterpret_cast<CDialogBase*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    if (!self) return FALSE;
    INT_PTR result = FALSE;
    try {
        result = self->Dispatch(msg, wp, lp);
    } catch (...) {
        result = FALSE;
    }
    // After the last message the handle is forgotten, so the destructor leaves the destroyed
    // window alone.
    if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        self->hwnd_ = nullptr;
    }
    return result;
}

}  // namespace win
