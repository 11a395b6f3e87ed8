/*
 * A fixed table maps display names to shell namespace paths and to a special-folder id that is
 * used only for the icon. FindShellFolders turns matching rows into hits whose target is the
 * Explorer argument text. IsShellFolderName tells whether a text is exactly one of the names, and
 * ShellFolderIcon asks the shell for the icon of the row's special folder.
 */
#include "catalog/shell_folders.h"

#include <shlobj.h>

namespace {

#define QUENDO_MC L"{20D04FE0-3AEA-1069-A2D8-08002B30309D}"
// QUENDO_CP is QUENDO_MC followed by a further \:: item, joined as adjacent literals; the rows
// below extend one or the other.
#define QUENDO_CP QUENDO_MC L"\\::{21EC2020-3AEA-1069-A2DD-08002B30309D}"

struct ShellFolderRow {
    const wchar_t* name;
    const wchar_t* shellPath;
    int iconFolder;
};

const ShellFolderRow kShellFolders[] = {
    {L"我的电脑", QUENDO_MC, CSIDL_DRIVES},
    {L"控制面板", QUENDO_CP, CSIDL_CONTROLS},
    {L"打印机和传真", QUENDO_CP L"\\::{2227A280-3AEA-1069-A2DE-08002B30309D}", CSIDL_PRINTERS},
    {L"字体", QUENDO_CP L"\\::{D20EA4E1-3957-11d2-A40B-0C5020524152}", CSIDL_FONTS},
    {L"扫描仪和照相机", QUENDO_CP L"\\::{E211B736-43FD-11D1-9EFB-0000F8757FCD}", CSIDL_PRINTERS},
    {L"网络连接", QUENDO_CP L"\\::{7007ACC7-3202-11D1-AAD2-00805FC1270E}", CSIDL_NETWORK},
    {L"管理工具", QUENDO_CP L"\\::{D20EA4E1-3957-11d2-A40B-0C5020524153}", CSIDL_NETHOOD},
    {L"任务计划", QUENDO_CP L"\\::{D6277990-4C6A-11CF-8D87-00AA0060F5BF}", CSIDL_PRINTERS},
    {L"Web 文件夹", QUENDO_MC L"\\::{BDEADF00-C265-11D0-BCED-00A0C90AB50F}", CSIDL_NETWORK},
    {L"我的文档", L"{450D8FBA-AD25-11D0-98A8-0800361B1103}", CSIDL_PERSONAL},
    {L"回收站", L"{645FF040-5081-101B-9F08-00AA002F954E}", CSIDL_BITBUCKET},
    {L"网上邻居", L"{208D2C60-3AEA-1069-A2D7-08002B30309D}", CSIDL_NETWORK},
};

#undef QUENDO_CP
#undef QUENDO_MC

// Explorer opens a namespace path given as " /N,::<path>".
std::wstring ExplorerArguments(const wchar_t* shellPath) {
    wchar_t windows[MAX_PATH];
    if (::GetWindowsDirectoryW(windows, MAX_PATH) == 0) return {};
    return std::wstring(L" /N,::") + shellPath;
}

}  // namespace

int FindShellFolders(const std::wstring& keyword, std::vector<SoftwareHit>& hits) {
    for (const ShellFolderRow& row : kShellFolders) {
        // A case-sensitive substring test; an empty keyword matches every row.
        if (std::wstring_view(row.name).find(keyword) != std::wstring_view::npos)
            hits.push_back(SoftwareHit{row.name, ExplorerArguments(row.shellPath)});
    }
    // The count also covers any hits that were already in the vector before the call.
    return static_cast<int>(hits.size());
}

bool IsShellFolderName(const std::wstring& text) {
    for (const ShellFolderRow& row : kShellFolders) {
        if (text == row.name) return true;
    }
    return false;
}

HICON ShellFolderIcon(const std::wstring& name) {
    // A name not in the table gets the desktop's icon.
    int folder = CSIDL_DESKTOP;
    for (const ShellFolderRow& row : kShellFolders) {
        if (name == row.name) folder = row.iconFolder;
    }
    LPITEMIDLIST items = nullptr;
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, folder, &items)) || !items) return nullptr;
    SHFILEINFOW info{};
    ::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(items), 0, &info, sizeof info,
                     SHGFI_PIDL | SHGFI_ICON | SHGFI_DISPLAYNAME | SHGFI_SYSICONINDEX);
    ::CoTaskMemFree(items);
    return info.hIcon;
}
