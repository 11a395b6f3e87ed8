#include "searchui/dialogs/feedback_post.h"

#include "online/http_session.h"
#include "online/web_search.h"

std::wstring FeedbackBody(const std::wstring& opinion, const std::wstring& contactType, const std::wstring& contact) {
    return L"content=" + PercentEncodeUtf8(opinion) + L"&contact=" + PercentEncodeUtf8(contactType + L":" + contact);
}

int PostFeedbackForm(const std::wstring& url, const std::wstring& body) {
    return CPwHttpSession::Instance().HttpPost(url, body);
}
