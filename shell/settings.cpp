#include "shell/settings.h"

#include <windows.h>

#include "infra/data_folder.h"
#include "infra/win/handle.h"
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

bool PinyinSearchOn() { return ReadSettingInt(L"pinyin_search", 1) == 1; }

bool FuzzySearchOn() { return ReadSettingInt(L"fuzzy_search", 1) == 1; }
