/*
 * Fills in first-start settings. Each key is written only when reading it gives a chosen sentinel
 * or empty text, so values the user set survive. ResetSettingsToDefaults instead overwrites a
 * fixed set of keys.
 */
#include "shell/default_settings.h"

#include "shell/autostart_link.h"
#include "shell/client_info.h"
#include "shell/settings.h"

namespace {

struct PlaceholderDefault {
    const wchar_t* key;
    const wchar_t* text;
};

constexpr PlaceholderDefault kPlaceholders[] = {
    {L"lastSoftwareSearchString", L"输入任意软件名，即可快速启动"},
    {L"lastDocSearchString", L"输入任意文件名，即可快速打开"},
    {L"lastMusicSearchString", L"输入任意歌曲名，即可快速播放"},
    {L"lastPictureSearchString", L"输入任意图片名，即可快速查看"},
    {L"lastViedoSearchString", L"输入任意视频名，即可快速观看"},
    {L"lastOtherSearchString", L"输入其他文件名，即可快速打开"},
};

// A missing key reads as the sentinel and gets the value; a stored value equal to the sentinel is
// overwritten as well.
void WriteIntIfSentinel(const wchar_t* key, int sentinel, int value) {
    if (ReadSettingInt(key, sentinel) == sentinel) WriteSettingInt(key, value);
}

}  // namespace

void ApplyDefaultSettings() {
    if (ReadSettingString(L"DefaultSearchEngine", L"").empty()) WriteSettingString(L"DefaultSearchEngine", L"baidu");
    // Without a stored "AutoRun", the value comes from whether a Startup shortcut to this program
    // already exists.
    if (ReadSettingInt(L"AutoRun", -1) == -1) WriteSettingInt(L"AutoRun", CAutoStartLink::IsInstalledNow() ? 1 : 0);
    WriteIntIfSentinel(L"AlwayOnTop", 10000000, 0);
    WriteIntIfSentinel(L"HideMainDlgAfterRunPrg", 9999, 1);
    WriteIntIfSentinel(L"SearchHideFile", 9999, 0);
    // Read after its default is written, so ClientInfo always gets a value; only exactly 1 turns
    // hidden files on.
    ClientInfo::Instance().showHiddenFiles = ReadSettingInt(L"SearchHideFile", 0) == 1 ? 1 : 0;
    if (ReadSettingString(L"SearchType", L"item_not_existed") == L"item_not_existed")
        WriteSettingString(L"SearchType", L"software");
    for (const auto& p : kPlaceholders) {
        // A category whose placeholder is empty gets its default prompt.
        if (ReadSettingString(p.key, L"").empty()) WriteSettingString(p.key, p.text);
    }
    WriteIntIfSentinel(L"ShowHistory", 100, 0);
    WriteIntIfSentinel(L"checkinterval", 444, 1000);
    WriteIntIfSentinel(L"enable_reportsomething", 111, 1);
}

void ResetSettingsToDefaults() {
    WriteSettingInt(L"AutoRun", 1);
    WriteSettingInt(L"AlwayOnTop", 0);
    WriteSettingInt(L"HideMainDlgAfterRunPrg", 1);
    WriteSettingInt(L"SearchHideFile", 0);
    WriteSettingString(L"DefaultSearchEngine", L"baidu");
    WriteSettingInt(L"ShowHistory", 0);
    WriteSettingInt(L"pinyin_search", 1);
    WriteSettingInt(L"fuzzy_search", 1);
}
