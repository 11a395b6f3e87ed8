#pragma once
// A static control turned into a hyperlink: blue underlined text, a hand
// cursor, and a click opens its target with the shell.

#include <string>

#include "infra/win/handle.h"
#include "infra/win/window.h"

class CHyperLink : public win::CWindowBase {
public:
    // The static must have SS_NOTIFY so its clicks reach the parent.
    bool Attach(HWND control, const std::wstring& text, const std::wstring& target);
    const std::wstring& target() const { return target_; }

    LRESULT OnReflected(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    std::wstring target_;
    win::unique_hfont underlined_;
};

// How a hyperlink opens its target; a seam for tests.
using LinkOpener = void (*)(const std::wstring& target);
void SetLinkOpenerForTesting(LinkOpener opener);
