#pragma once
// Bodies of the usage records the search window sends (UTF-8, sent with the
// "%s\n" format), composed apart from sending so they can be checked.

#include <string>

struct OpenFileFields {
    std::wstring category;
    int index = -1;
    std::wstring way;
    std::wstring inputText;
    std::wstring name;
    bool openedFile = true;  // false: its folder was opened
    std::wstring path;
};

std::string OpenFileRecord(const OpenFileFields& fields);
std::string HideMainDlgRecord(const std::wstring& way);
std::string ResultNotFoundRecord(const std::wstring& category, const std::wstring& text);
void SendRecord(const std::string& body);
