#include "shell/settings.h"

#include <windows.h>

#include <cstring>
#include <mutex>
#include <string>

#include "infra/data_folder.h"
#include "infra/win/file_replace.h"
#include "infra/win/handle.h"
#include "shell/ini_text.h"
#include "shell/settings_cache.h"

namespace {

constexpr wchar_t kSection[] = L"participation";
constexpr DWORD kReadBuffer = 8192;

bool ReadWhole(const std::wstring& path, std::string& bytes) {
    win::unique_file file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        bytes.clear();
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > (1 << 24)) return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    return bytes.empty() || (::ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                             read == bytes.size());
}

std::string Ansi(std::wstring_view text) {
    if (text.empty()) return {};
    int size = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                     nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

// The file's text with the key set, in the file's own encoding: a file of
// the ANSI code page stays one; a new file is UTF-16LE with a byte-order
// mark, which keeps Chinese values on a system of any code page (the
// profile functions would write "?" for them on an English system).
std::string WithValue(const std::string& bytes, const wchar_t* key, const std::wstring& value) {
    static const char kBom[] = "\xFF\xFE";
    if (!bytes.empty() && bytes.compare(0, 2, kBom) != 0) {
        return WithIniValue<char>(bytes, Ansi(kSection), Ansi(key), Ansi(value));
    }
    std::wstring text;
    if (bytes.size() > 2) {
        text.resize((bytes.size() - 2) / sizeof(wchar_t));
        std::memcpy(&text[0], bytes.data() + 2, text.size() * sizeof(wchar_t));
    }
    std::wstring edited = WithIniValue<wchar_t>(text, kSection, key, value);
    std::string out(kBom, 2);
    out.append(reinterpret_cast<const char*>(edited.data()), edited.size() * sizeof(wchar_t));
    return out;
}

// A temporary file left by a write that never finished; the file itself
// was never touched by it.
void RemoveUnfinishedWrite(const std::wstring& file) { ::DeleteFileW((file + kReplaceSuffix).c_str()); }

}  // namespace

std::wstring SettingsFile() {
    std::wstring file = DataFolderPath() + L"quendo.ini";
    static bool tidied = (RemoveUnfinishedWrite(file), true);
    (void)tidied;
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

int WriteSettingInt(const wchar_t* key, int value) {
    wchar_t text[100];
    _snwprintf(text, 100, L"%d", value);
    text[99] = L'\0';
    return WriteSettingString(key, text);
}

// The file is written whole beside the old one and moved over it: a full
// disk, an I/O error or a power cut leaves the old file or the new one,
// never one cut short.
int WriteSettingString(const wchar_t* key, const std::wstring& value) {
    static std::mutex writing;  // two writers would each drop the other's key
    std::lock_guard<std::mutex> hold(writing);
    std::wstring file = SettingsFile();
    std::string bytes;
    int result = ReadWhole(file, bytes) ? ReplaceFileWhole(file, WithValue(bytes, key, value)) : -1;
    SettingsReadCache::Instance().Forget();
    return result;
}

bool PinyinSearchOn() { return ReadSettingInt(L"pinyin_search", 1) == 1; }

bool FuzzySearchOn() { return ReadSettingInt(L"fuzzy_search", 1) == 1; }
