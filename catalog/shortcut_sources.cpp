/*
 * Gathers program shortcuts from the quick-launch, start-menu and desktop folders. Every .lnk
 * under them is collected recursively first, and only then resolved. Targets ending in .exe or
 * .msc become items, with a display name built from the shortcut's file name. The name is the file
 * stem, stripped of one leading prefix, trimmed, and swapped for the table's shown name when the
 * rest is a known tool name.
 */
#include "catalog/software_sources.h"

#include <windows.h>
#include <shlobj.h>

#include <map>

#include "catalog/path_parts.h"
#include "catalog/sysinfo/files.h"
#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/system.h"
#include "catalog/sysinfo/text.h"
#include "infra/win/handle.h"

namespace {

// Each row maps a trimmed shortcut stem to the name shown. "Task Scheduler" has two rows; emplace
// keeps the first.
const wchar_t* const kToolNames[][2] = {
    {L"TabTip", L"Tablet PC 输入面板"},
    {L"ShapeCollector", L"个性化手写识别"},
    {L"Windows Journal", L"Windows 日记本"},
    {L"Speech Recognition", L"Windows 语音识别"},
    {L"Windows Easy Transfer", L"Windows 轻松传送"},
    {L"Windows Easy Transfer Reports", L"Windows 轻松传送报告"},
    {L"Disk Cleanup", L"磁盘清理"},
    {L"dfrgui", L"磁盘碎片整理程序"},
    {L"Task Scheduler", L"任务计划程序"},
    {L"System Restore", L"系统还原"},
    {L"System Information", L"系统信息"},
    {L"Resource Monitor", L"资源监视器"},
    {L"Character Map", L"字符映射表"},
    {L"Mobility Center", L"Windows 移动中心"},
    {L"Sticky Notes", L"便笺"},
    {L"Paint", L"画图"},
    {L"Calculator", L"计算器"},
    {L"Snipping Tool", L"截图工具"},
    {L"displayswitch", L"连接到投影仪"},
    {L"NetworkProjection", L"连接到网络投影仪"},
    {L"Sound Recorder", L"录音机"},
    {L"Welcome Center", L"入门"},
    {L"Math Input Panel", L"数学输入面板"},
    {L"Sync Center", L"同步中心"},
    {L"Wordpad", L"写字板"},
    {L"Remote Desktop Connection", L"远程桌面连接"},
    {L"Notepad", L"记事本"},
    {L"Run", L"运行"},
    {L"iSCSI Initiator", L"iSCSI 发起程序"},
    {L"Memory Diagnostics Tool", L"Windows 内存诊断"},
    {L"Computer Management", L"计算机管理"},
    {L"Task Scheduler", L"任务计划程序"},
    {L"Event Viewer", L"事件查看器"},
    {L"System Configuration", L"系统配置"},
    {L"Performance Monitor", L"性能监视器"},
    {L"Print Management", L"打印管理"},
    {L"services", L"服务"},
    {L"Windows Firewall with Advanced Security", L"高级安全 Windows 防火墙"},
    {L"Component Services", L"组件服务"},
    {L"Security Configuration Management", L"本地安全策略"},
    {L"Remote Assistance", L"Windows 远程协助"},
    {L"Backup and Restore Center", L"备份和还原"},
    {L"Create Recovery Disc", L"创建系统修复光盘"},
    {L"Solitaire", L"纸牌"},
    {L"Spider Solitaire", L"蜘蛛纸牌"},
    {L"GameExplorer", L"游戏资源管理器"},
    {L"Minesweeper", L"扫雷"},
    {L"FreeCell", L"空当接龙"},
    {L"Hearts", L"红心大战"},
    {L"Internet Checkers", L"Internet 跳棋"},
    {L"Internet Backgammon", L"Internet 双陆棋"},
    {L"Internet Spades", L"Internet 黑桃王"},
};

// The prefixes are tried in this order, and only the first that matches is removed.
const wchar_t* const kNamePrefixes[] = {L"启动", L"开始", L"停止", L"禁止", L"打开"};

const std::map<std::wstring, std::wstring>& ToolNames() {
    // The map is built once, on the first call; a C++11 function-local static makes that
    // initialisation thread-safe.
    static const std::map<std::wstring, std::wstring> table = [] {
        std::map<std::wstring, std::wstring> names;
        for (const auto& row : kToolNames) names.emplace(row[0], row[1]);
        return names;
    }();
    return table;
}

// Reparse points are not followed: a junction that loops back would make
// the walk endless.
void CollectLinks(const std::wstring& folder, std::vector<std::wstring>& links) {
    WIN32_FIND_DATAW data;
    // The folder must already end in a backslash, because the pattern is folder + "*.*"; the
    // recursive call below appends one for each subfolder.
    win::unique_find find(::FindFirstFileW((folder + L"*.*").c_str(), &data));
    // A folder that cannot be opened, or is empty, adds nothing.
    if (!find) return;
    do {
        std::wstring name = data.cFileName;
        // Skipping these entries keeps the walk from re-entering the same folder or climbing to
        // its parent.
        if (name == L"." || name == L"..") continue;
        std::wstring path = folder + name;
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (HasExtension(path, L".lnk")) links.push_back(path);
        } else if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            CollectLinks(path + L"\\", links);
        }
    } while (::FindNextFileW(find.get(), &data));
}

// Links are collected in this folder order. A shortcut reached from two of these folders is
// collected once for each.
std::vector<std::wstring> ShortcutFolders() {
    return {
        SpecialFolderPath(CSIDL_APPDATA) + L"Microsoft\\Internet Explorer\\Quick Launch\\",
        SpecialFolderPath(CSIDL_COMMON_PROGRAMS),
        SpecialFolderPath(CSIDL_PROGRAMS),
        SpecialFolderPath(CSIDL_DESKTOPDIRECTORY),
        SpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY),
        SpecialFolderPath(CSIDL_COMMON_STARTMENU),
    };
}

// A folder the shell could not name comes back as "" or "\": walking that
// would walk the current folder or the root of the current drive.
bool IsAbsoluteFolder(const std::wstring& folder) {
    // "C:\Users\x\" passes on its colon, and "\\server\share\" passes on its leading pair. "" and
    // "\" fail on size alone.
    return folder.size() >= 3 && (folder[1] == L':' || (folder[0] == L'\\' && folder[1] == L'\\'));
}

}  // namespace

std::wstring ShortcutDisplayName(const std::wstring& shortcutPath) {
    std::wstring name = PathStem(shortcutPath);
    for (const wchar_t* prefix : kNamePrefixes) {
        // rfind with position 0 only tests whether the stem starts with the prefix.
        if (name.rfind(prefix, 0) == 0) {
            name.erase(0, wcslen(prefix));
            break;
        }
    }
    // Trimming comes after the prefix cut, so a space that followed the prefix does not spoil the
    // table lookup; the lookup itself is an exact, case-sensitive match.
    TrimSpaces(name);
    const auto& tools = ToolNames();
    auto it = tools.find(name);
    return it == tools.end() ? name : it->second;
}

void CollectShortcuts(std::vector<ShortcutItem>& items) {
    std::vector<std::wstring> links;
    for (const std::wstring& folder : ShortcutFolders()) {
        if (IsAbsoluteFolder(folder)) CollectLinks(folder, links);
    }
    for (const std::wstring& link : links) {
        std::wstring target, description, appId;
        ResolveShortcut(link, target, description, &appId);
        // A shortcut that did not resolve leaves an empty target with an empty extension, and is
        // dropped here. Lower-casing lets ".EXE" and ".Msc" through.
        std::wstring extension = LowerKeepWide(PathExtension(target));
        if (extension != L".exe" && extension != L".msc") continue;
        // The target is stored as resolved; CSoftwareCatalog::Rebuild folds it later.
        items.push_back(ShortcutItem{target, ShortcutDisplayName(link), appId});
    }
}
