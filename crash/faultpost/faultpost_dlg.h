#pragma once
// Dialog 129 of faultpost: asks to send the crash report of quendo.

#include "crash/faultpost/crash_report.h"
#include "infra/win/handle.h"
#include "infra/win/window.h"

class CFaultpostDlg : public win::CDialogBase {
public:
    // The language version that follows the thread locale: Chinese for 2052.
    HWND CreateForLocale(HINSTANCE instance);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR& result) override;

private:
    void SendDialogReport();
    void Finish(int exitCode);
    void PaintHeaderBand();

    ReportConfig config_ = ConfigFor(ReportMode::Quendo);
    win::unique_hfont headerFont_;
    win::unique_hbrush white_{::CreateSolidBrush(RGB(255, 255, 255))};
    win::unique_hicon icon_;
    win::unique_hicon smallIcon_;
    int bandHeight96_ = 0;
};

// 2052 stays 2052, anything else becomes 1033.
LCID FaultpostThreadLocale(LCID current);
