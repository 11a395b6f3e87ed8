/*
 * Runs the feedback dialog and the thank-you dialog shown after it. OnInitDialog fills the
 * contact-type combo from kContactTypes and caps the opinion edit at kMaxOpinionChars. Submit
 * reads the three controls, builds the form body with FeedbackBody and hands it to
 * PostFeedbackAside, so the post runs off the dialog's thread. It then shows CThanksDlg modally
 * and ends the feedback dialog. Static controls of the feedback dialog are painted through
 * PaintStaticTransparent.
 */
#include "searchui/dialogs/feedback_dlg.h"

#include <string>

#include "searchui/dialogs/dialog_colors.h"
#include "searchui/dialogs/dialog_services.h"
#include "searchui/dialogs/dialogs_res.h"
#include "searchui/dialogs/feedback_post.h"

const wchar_t* const kContactTypes[7] = {L"QQ", L"MSN", L"E-mail", L"飞信", L"手机", L"座机", L"其他"};

namespace {

// Reads the whole text of a control. The buffer holds length + 1 characters for the terminator and
// is cut back to the count GetWindowTextW copied, so a failed read (0) gives an empty text.
std::wstring ControlText(HWND dialog, int id) {
    HWND control = ::GetDlgItem(dialog, id);
    int length = ::GetWindowTextLengthW(control);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int got = ::GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

// The combo's items were added in table order, so the selection index maps straight back to
// kContactTypes. CB_ERR (-1), or an index past the table, gives an empty type.
std::wstring SelectedContactType(HWND dialog) {
    LRESULT index = ::SendDlgItemMessageW(dialog, IDC_FB_CONTACT_TYPE, CB_GETCURSEL, 0, 0);
    if (index < 0 || index >= static_cast<LRESULT>(std::size(kContactTypes))) return {};
    return kContactTypes[index];
}

}  // namespace

bool CFeedbackDlg::OnInitDialog() {
    CenterOnParent(hwnd_);
    for (const wchar_t* type : kContactTypes)
        ::SendDlgItemMessageW(hwnd_, IDC_FB_CONTACT_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type));
    ::SendDlgItemMessageW(hwnd_, IDC_FB_CONTACT_TYPE, CB_SETCURSEL, 0, 0);
    ::SendDlgItemMessageW(hwnd_, IDC_FB_OPINION, EM_LIMITTEXT, kMaxOpinionChars, 0);
    return true;
}

bool CFeedbackDlg::OnCommand(WORD id, WORD code, HWND control) {
    if (id == IDC_FB_SUBMIT && code == BN_CLICKED) {
        Submit();
        return true;
    }
    if (id == IDC_FB_QUIT && code == BN_CLICKED) {
        ::EndDialog(hwnd_, IDC_FB_QUIT);
        return true;
    }
    return win::CDialogBase::OnCommand(id, code, control);
}

void CFeedbackDlg::Submit() {
    std::wstring opinion = ControlText(hwnd_, IDC_FB_OPINION);
    // An empty opinion posts nothing, but the thanks dialog still shows and the dialog still ends
    // with IDC_FB_SUBMIT.
    if (!opinion.empty()) {
        std::wstring body = FeedbackBody(opinion, SelectedContactType(hwnd_), ControlText(hwnd_, IDC_FB_CONTACT));
        PostFeedbackAside(CurrentDialogServices().postForm, FeedbackPostUrl(), body);
    }
    // The thanks dialog runs modally before EndDialog, so the feedback dialog stays open behind it
    // until the thanks dialog is closed.
    CThanksDlg thanks;
    thanks.DoModal(::GetActiveWindow(), IDD_THANKS);
    ::EndDialog(hwnd_, IDC_FB_SUBMIT);
}

bool CFeedbackDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM, INT_PTR& result) {
    if (msg != WM_CTLCOLORSTATIC) return false;
    result = PaintStaticTransparent(reinterpret_cast<HDC>(wp), ::GetSysColorBrush(COLOR_BTNFACE));
    return true;
}

bool CThanksDlg::OnInitDialog() {
    CenterOnParent(hwnd_);
    ::SetDlgItemTextW(hwnd_, IDC_TY_THANKS, L"谢谢你的支持，我们将持续改进产品.");
    ::SetDlgItemTextW(hwnd_, IDC_TY_VISIT, L"请访问");
    std::wstring page = FeedbackPageUrl();
    link_.Attach(::GetDlgItem(hwnd_, IDC_TY_LINK), page, page);
    ::SetDlgItemTextW(hwnd_, IDC_TY_REPLY, L"获得我们对此反馈的回复");
    return true;
}
