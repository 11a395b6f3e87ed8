#pragma once
// The feedback form body, the one call that posts it, and the post's own
// thread: a slow or silent server must never hold up the dialog.

#include <functional>
#include <string>

// "content=<opinion>&contact=<type>:<contact>", both fields percent-encoded
// so that an "&", "=" or "%" typed by the user stays part of its field.
std::wstring FeedbackBody(const std::wstring& opinion, const std::wstring& contactType, const std::wstring& contact);
// HttpPost of the program's HTTP session: 0 on status 200, else -1. Blocks
// for at most the session's post time-outs.
int PostFeedbackForm(const std::wstring& url, const std::wstring& body);

using FeedbackPoster = std::function<int(const std::wstring& url, const std::wstring& body)>;
// Runs `post` on a thread of its own and returns at once; nobody waits for
// the result (a failed post is silent). Should no thread start, the post
// runs here.
void PostFeedbackAside(const FeedbackPoster& post, const std::wstring& url, const std::wstring& body);
