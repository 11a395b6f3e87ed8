#include "searchui/dialogs/feedback_post.h"

#include "catalog/sysinfo/text.h"
#include "online/http_session.h"

std::wstring PercentEncodeUtf8(const std::wstring& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::wstring out;
    for (unsigned char c : WideToUtf8(text)) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<wchar_t>(c);
        } else {
            out += L'%';
            out += static_cast<wchar_t>(kHex[c >> 4]);
            out += static_cast<wchar_t>(kHex[c & 15]);
        }
    }
    return out;
}

std::wstring FeedbackBody(const std::wstring& opinion, const std::wstring& contactType, const std::wstring& contact) {
    return L"content=" + PercentEncodeUtf8(opinion) + L"&contact=" + PercentEncodeUtf8(contactType + L":" + contact);
}

int PostFeedbackForm(const std::wstring& url, const std::wstring& body) {
    return CPwHttpSession::Instance().HttpPost(url, body);
}
