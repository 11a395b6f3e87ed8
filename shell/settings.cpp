#include "shell/settings.h"

#include <windows.h>

#include "infra/data_folder.h"
#include "infra/win/handle.h"
#include "shell/autostart_link.h"
#include "shell/client_info.h"
#include "shell/settings_cache.h"

namespace {

constexpr wchar_t kSection[] = L"participation";
constexpr DWORD kReadBuffer = 8192;

// The profile functions write a new file in the ANSI code page, where
// Chinese placeholders of an English system become "?". A file that starts
// as UTF-16LE with a byte-order mark keeps every value on any system.
void CreateUnicodeFileIfMissing(const std::wstring& file) {
    win::unique_file f(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                     nullptr));
    if (!f) return;  // exists already, or the folder is not writable
    static const unsigned char kBom[] = {0xFF, 0xFE};
    DWORD written = 0;
    ::WriteFile(f.get(), kBom, sizeof kBom, &written, nullptr);
}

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

void WriteIntIfSentinel(const wchar_t* key, int sentinel, int value) {
    if (ReadSettingInt(key, sentinel) == sentinel) WriteSettingInt(key, value);
}

}  // namespace

std::wstring SettingsFile() { return DataFolderPath() + L"quendo.ini"; }

int ReadSettingInt(const wchar_t* key, int defaultValue) {
    const std::wstring file = SettingsFile();
    return SettingsReadCache::Instance().Int(file, key, defaultValue, [&] {
        return static_cast<int>(::GetPrivateProfileIntW(kSection, key, defaultValue, file.c_str()));
    });
}

std::wstring ReadSettingString(const wchar_t* key, const wchar_t* defaultValue) {
    const std::wstring file = SettingsFile();
    return SettingsReadCache::Instance().String(file, key, defaultValue, [&] {
        std::wstring buf(kReadBuffer, L'\0');
        DWORD n = ::GetPrivateProfileStringW(kSection, key, defaultValue, buf.data(), kReadBuffer, file.c_str());
        buf.resize(n < kReadBuffer ? n : kReadBuffer - 1);
        return buf;
    });
}

void WriteSettingInt(const wchar_t* key, int value) {
    wchar_t text[100];
    _snwprintf(text, 100, L"%d", value);
    text[99] = L'\0';
    WriteSettingString(key, text);
}

void WriteSettingString(const wchar_t* key, const std::wstring& value) {
    std::wstring file = SettingsFile();
    CreateUnicodeFileIfMissing(file);
    ::WritePrivateProfileStringW(kSection, key, value.c_str(), file.c_str());
    SettingsReadCache::Instance().Forget();
}

void ApplyDefaultSettings() {
    if (ReadSettingString(L"DefaultSearchEngine", L"").empty()) WriteSettingString(L"DefaultSearchEngine", L"baidu");
    if (ReadSettingInt(L"AutoRun", -1) == -1) WriteSettingInt(L"AutoRun", CAutoStartLink::IsInstalledNow() ? 1 : 0);
    WriteIntIfSentinel(L"AlwayOnTop", 10000000, 0);
    WriteIntIfSentinel(L"HideMainDlgAfterRunPrg", 9999, 1);
    WriteIntIfSentinel(L"SearchHideFile", 9999, 0);
    ClientInfo::Instance().showHiddenFiles = ReadSettingInt(L"SearchHideFile", 0) == 1 ? 1 : 0;
    if (ReadSettingString(L"SearchType", L"item_not_existed") == L"item_not_existed")
        WriteSettingString(L"SearchType", L"software");
    for (const auto& p : kPlaceholders) {
        if (ReadSettingString(p.key, L"").empty()) WriteSettingString(p.key, p.text);
    }
    WriteIntIfSentinel(L"ShowHistory", 100, 0);
    WriteIntIfSentinel(L"checkinterval", 444, 1000);
    WriteIntIfSentinel(L"enable_reportsomething", 111, 1);
}

bool PinyinSearchOn() { return ReadSettingInt(L"pinyin_search", 1) == 1; }

void ResetSettingsToDefaults() {
    WriteSettingInt(L"AutoRun", 1);
    WriteSettingInt(L"AlwayOnTop", 0);
    WriteSettingInt(L"HideMainDlgAfterRunPrg", 1);
    WriteSettingInt(L"SearchHideFile", 0);
    WriteSettingString(L"DefaultSearchEngine", L"baidu");
    WriteSettingInt(L"ShowHistory", 0);
    WriteSettingInt(L"pinyin_search", 1);
}
