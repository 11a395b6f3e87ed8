/*
 * Builds the feedback form body and posts it through the program's HTTP session. PostFeedbackAside
 * runs the given poster on a detached thread. PostQuietly ignores the status and swallows any
 * exception, so a failed post never reaches the dialog.
 */
#include "searchui/dialogs/feedback_post.h"

#include <thread>

#include "online/http_session.h"
#include "online/web_search.h"

std::wstring FeedbackBody(const std::wstring& opinion, const std::wstring& contactType, const std::wstring& contact) {
    return L"content=" + PercentEncodeUtf8(opinion) + L"&contact=" + PercentEncodeUtf8(contactType + L":" + contact);
}

int PostFeedbackForm(const std::wstring& url, const std::wstring& body) {
    return CPwHttpSession::Instance().HttpPost(url, body);
}

namespace {

void PostQuietly(const FeedbackPoster& post, const std::wstring& url, const std::wstring& body) {
    try {
        // An empty std::function is skipped rather than called, so it cannot throw
        // bad_function_call.
        if (post) (void)post(url, body);
    } catch (...) {
    }
}

}  // namespace

void PostFeedbackAside(const FeedbackPoster& post, const std::wstring& url, const std::wstring& body) {
    try {
        // The thread owns copies of everything it touches; the session it
        // posts through lives until the process ends.
        std::thread(PostQuietly, post, url, body).detach();
    } catch (...) {
        // If std::thread throws because no thread could start, the post runs on the caller's
        // thread instead, still silently.
        PostQuietly(post, url, body);
    }
}
