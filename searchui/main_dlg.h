#pragma once
// The search box: a borderless modeless dialog from template 209 with six
// category buttons, four caption buttons and the search edit; the results
// hang below it in a pop-up. Each change of the edit's text runs a search.

#include <array>
#include <memory>
#include <string>

#include "infra/win/handle.h"
#include "infra/win/window.h"
#include "searchui/result_popup.h"
#include "searchui/search_edit.h"
#include "shell/image_button.h"
#include "shell/tray_icon.h"

class CMainDlg : public win::CDialogBase, public win::IMessageFilter, public win::IIdleHandler {
public:
    static constexpr int kTemplateId = 209;

    CMainDlg();
    ~CMainDlg() override;

    bool PreTranslateMessage(MSG* msg) override;
    bool OnIdle() override;
    // One search pass over the current text and category, then the list.
    void OnEditings();
    void showSWlist(const std::wstring& text, int row);
    bool hidden() const { return hidden_ != 0; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnOK() override {}
    void OnCancel() override {}
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result) override;

private:
    enum Button { kClose, kMinimise, kOptions, kFeedback, kFirstCategory, kButtonCount = kFirstCategory + 6 };

    void CreateButtons();
    void LayoutButtons();
    void CreateEdit();
    RECT EditRect() const;
    void ApplyRegion();
    // Everything drawn at a display scale, for dpi_: button images and
    // places, the edit, the rounded region, the background, the list.
    void ApplyDpi();
    void OnDpiChanged(int dpi, const RECT* suggested);
    // On the monitor that holds the cursor, at the same place relative to
    // its work area; back on the nearest monitor when it is on none.
    void MoveToCursorMonitor();
    void PutBackOnAMonitor();
    void CheckCategory(const std::wstring& name);
    void OnButtonPressed(HWND button);
    void OnHotKey(WPARAM id, LPARAM lp);
    void ShowBox();
    void HideBox();
    void HideWithRecord(const wchar_t* way);
    // The list hangs below the box wherever the box is.
    void PlacePopup(int row) {
        RECT box{};
        ::GetWindowRect(hwnd_, &box);
        popup_.Place(box, row);
    }
    void MoveBy(int dx, int dy);
    // Searches when the text differs from the one searched last.
    void OnTextChanged();
    std::wstring SearchText() const;
    void OnVisibility(UINT windowPosFlags);
    void CloseProgram(bool waitForTray);
    bool OnMouse(UINT msg, LPARAM lp);

    CResultPopup popup_;
    CSearchEdit edit_;
    std::unique_ptr<CTrayIcon> tray_;
    bool dragging_ = false;
    POINT dragPoint_{};
    unsigned char hidden_ = 0;
    int dpi_ = 96;
    std::array<CImageButton, kButtonCount> buttons_;
    win::unique_hbrush background_;
    std::wstring lastText_;  // the text searched last
};
