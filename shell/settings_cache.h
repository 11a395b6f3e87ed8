#pragma once
// The values last read from the settings file, kept while the file is
// unchanged: a profile read opens and parses the file each time, which a
// keystroke would otherwise pay several times over.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class SettingsReadCache {
public:
    static SettingsReadCache& Instance();

    // The cached answer for this key and default while the file at `file` has
    // the size and times it had when the answer was read; otherwise `read`
    // runs and its answer is kept.
    int Int(const std::wstring& file, const wchar_t* key, int defaultValue, const std::function<int()>& read);
    std::wstring String(const std::wstring& file, const wchar_t* key, const wchar_t* defaultValue,
                        const std::function<std::wstring()>& read);
    // Called after every write through the settings operations: a write can
    // leave the file's size and time as they were.
    void Forget();

private:
    struct Stamp {
        bool exists = false;
        FILETIME created{};
        FILETIME written{};
        uint64_t size = 0;
        bool operator==(const Stamp& o) const;
    };
    struct Answer {
        int number = 0;
        std::wstring text;
    };

    static Stamp StampOf(const std::wstring& file);
    Answer Get(const std::wstring& file, std::wstring id, const std::function<Answer()>& read);

    std::mutex lock_;
    std::wstring file_;
    Stamp stamp_;
    uint64_t generation_ = 0;
    std::map<std::wstring, Answer> answers_;
};
