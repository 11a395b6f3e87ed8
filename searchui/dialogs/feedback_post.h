#pragma once
// The feedback form body and the one call that posts it.

#include <string>

// "content=<opinion>&contact=<type>:<contact>", both fields percent-encoded
// so that an "&", "=" or "%" typed by the user stays part of its field.
std::wstring FeedbackBody(const std::wstring& opinion, const std::wstring& contactType, const std::wstring& contact);
// HttpPost of the program's HTTP session: 0 on status 200, else -1.
int PostFeedbackForm(const std::wstring& url, const std::wstring& body);
