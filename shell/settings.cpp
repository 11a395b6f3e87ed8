#include "shell/settings.h"

#include <windows.h>

#include <mutex>
#include <string>

#include "infra/data_folder.h"
#include "infra/win/file_replace.h"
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

bool ReadWhole(const std::wstring& path, std::string& bytes) {
    win::unique_file file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.get(), &size) || size.QuadPart > (1 << 24)) return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    return bytes.empty() || (::ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                             read == bytes.size());
}

// The profile call rewrites its file in place, and a full disk or a crash in
// the middle would leave the settings cut short. A whole copy is kept beside
// the file while it is rewritten: a write that fails puts it back, and a
// copy found at the next start means the last write never finished. With no
// room for the copy, nothing is written.
bool WriteKeepingCopy(const std::wstring& file, const wchar_t* key, const std::wstring& value) {
    const std::wstring copy = file + kReplaceSuffix;
    std::string bytes;
    if (!ReadWhole(file, bytes) || ReplaceFileWhole(copy, bytes) != 0) return false;
    bool written = ::WritePrivateProfileStringW(kSection, key, value.c_str(), file.c_str()) != FALSE;
    // A file cut short has lost the key (the profile call strips quotes and
    // spaces, so the text itself may read back otherwise).
    wchar_t back[4];
    if (written && (value.empty() || ::GetPrivateProfileStringW(kSection, key, L"", back, 4, file.c_str()) > 0)) {
        ::DeleteFileW(copy.c_str());
        return true;
    }
    ::MoveFileExW(copy.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());  // forget what failed
    return false;
}

void RecoverUnfinishedWrite(const std::wstring& file) {
    const std::wstring copy = file + kReplaceSuffix;
    if (::GetFileAttributesW(copy.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    ::MoveFileExW(copy.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace

std::wstring SettingsFile() {
    std::wstring file = DataFolderPath() + L"quendo.ini";
    static bool recovered = (RecoverUnfinishedWrite(file), true);
    (void)recovered;
    return file;
}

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
    // One writer at a time: the copy beside the file is shared.
    static std::mutex writing;
    std::lock_guard<std::mutex> hold(writing);
    std::wstring file = SettingsFile();
    CreateUnicodeFileIfMissing(file);
    WriteKeepingCopy(file, key, value);
    SettingsReadCache::Instance().Forget();
}

bool PinyinSearchOn() { return ReadSettingInt(L"pinyin_search", 1) == 1; }

bool FuzzySearchOn() { return ReadSettingInt(L"fuzzy_search", 1) == 1; }
