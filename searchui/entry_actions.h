#pragma once
// What the result list's context menu does to the selected entry beyond
// opening and deleting it: "不再显示", "清除使用记录" and "复制路径".

#include <windows.h>

#include <string>

class CStartListViewCtrl;

// Leaves the entry out of every search until it is restored, forgets its
// picks, and takes its row out of the list. 0, or -1 when nothing was hidden.
int HideSelectedEntry(CStartListViewCtrl& list);
// The entry's uses go back to none and its learned picks go; the box
// searches again so that the list shows the new order. 0, or -1.
int ForgetSelectedEntry(CStartListViewCtrl& list);
// The entry's full path on the clipboard as text. 0, or -1.
int CopySelectedPath(CStartListViewCtrl& list);
// `text` on the clipboard (CF_UNICODETEXT) for `owner`. 0, or -1.
int PutTextOnClipboard(HWND owner, const std::wstring& text);
