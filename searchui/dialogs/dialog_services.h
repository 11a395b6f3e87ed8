#pragma once
// What the small dialogs do outside themselves: send a usage record, post
// the feedback form, follow the autostart setting. Tests put recorders in
// their place.

#include <functional>
#include <string>

struct DialogServices {
    // A record body without its line end, e.g. "Type=OptionChanged&...".
    std::function<void(const std::string& body)> sendRecord;
    // 0 when the server took the form, -1 otherwise.
    std::function<int(const std::wstring& url, const std::wstring& body)> postForm;
    std::function<void()> applyAutoStart;
};

DialogServices& CurrentDialogServices();
// Empty members fall back to the program's own.
void SetDialogServicesForTesting(const DialogServices& services);

// "Type=OptionChanged&Option=<name>&Action=Open|Close" (Open when value is 1).
std::string OptionChangedBody(const std::wstring& option, int value);

// The maker's addresses.
std::wstring HomePageUrl();
std::wstring TipsPageUrl();
std::wstring ForumUrl();
std::wstring FeedbackPageUrl();
std::wstring FeedbackPostUrl();
