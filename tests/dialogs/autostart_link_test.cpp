/*
 * Checks the autostart shortcut against the system's default language and against the AutoRun
 * setting. Each test pins the registry's default language with a DefaultLanguage guard, builds a
 * CAutoStartLink, creates or deletes the shortcut at LinkPath, and reads it back through the
 * shell's link object to compare its file name, arguments and description. IsInstalled is expected
 * to count a shortcut only once Create has written it, not any file at that path. ApplyAutoStart
 * and ApplyDefaultSettings run against a scratch data folder so the AutoRun value and the file on
 * disk can be compared case by case.
 */
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "catalog/sysinfo/text.h"
#include "infra/win/handle.h"
#include "shell/autostart_link.h"
#include "shell/default_settings.h"
#include "shell/settings.h"
#include "tests/support/scratch.h"

namespace {

// Key under HKEY_LOCAL_MACHINE whose Default value the guard rewrites; opening it with set access
// needs write rights to that hive.
constexpr wchar_t kLanguageKey[] = L"System\\CurrentControlSet\\Control\\Nls\\Language";

// Sets the system's default language for one test and puts the old value back.
class DefaultLanguage {
public:
    // Opens or creates the key, notes whether a Default value existed and what it held, then
    // writes the new value; had_ and old_ must be captured before Set overwrites the value, or the
    // destructor has nothing to restore.
    explicit DefaultLanguage(const wchar_t* value) {
        ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kLanguageKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                          key_.put(), nullptr);
        wchar_t old[64] = {};
        // One wchar_t is held back from the byte count so the zeroed buffer keeps a terminator
        // even when the stored string fills it: 64 slots give 126 bytes, at most 63 characters.
        DWORD size = sizeof old - sizeof(wchar_t);
        // A missing value leaves had_ false, so the destructor deletes the value instead of
        // restoring one.
        had_ = ::RegQueryValueExW(key_.get(), L"Default", nullptr, nullptr, reinterpret_cast<BYTE*>(old), &size) ==
               ERROR_SUCCESS;
        old_ = old;
        Set(value);
    }
    ~DefaultLanguage() {
        if (had_) Set(old_.c_str());
        else ::RegDeleteValueW(key_.get(), L"Default");
    }

private:
    // The size counts the terminating null: L"0804" is (4 + 1) * 2 = 10 bytes.
    void Set(const wchar_t* value) {
        ::RegSetValueExW(key_.get(), L"Default", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                         static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    }
    win::unique_hkey key_;
    // Chooses between restoring old_ and deleting the value on destruction.
    bool had_ = false;
    std::wstring old_;
};

struct LinkContents {
    std::wstring target, arguments, description;
};

// Loads the .lnk through IShellLinkW and IPersistFile and copies out its target, arguments and
// description; if the object can't be created or the file can't be loaded, all three stay empty,
// so a missing link shows up as mismatched fields.
LinkContents ReadLink(const std::wstring& path) {
    LinkContents c;
    IShellLinkW* link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link))))
        return c;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
        wchar_t buf[1024] = {};
        link->GetPath(buf, MAX_PATH, nullptr, SLGP_UNCPRIORITY);
        c.target = buf;
        link->GetArguments(buf, 1024);
        c.arguments = buf;
        link->GetDescription(buf, 1024);
        c.description = buf;
    }
    if (file) file->Release();
    link->Release();
    return c;
}

// Takes the part after the last backslash; with no backslash, npos + 1 wraps to 0 and the whole
// path comes back.
std::wstring FileNameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

// True for any existing file or directory at the path.
bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(AutoStartLink, NameAndDescriptionFollowTheSystemLanguage) {
    struct Case {
        const wchar_t* language;
        bool chinese;
        const wchar_t* name;
        const wchar_t* description;
    };
    // Only the first row is expected to count as Chinese; it alone gets the localized file name
    // and description, while the other two rows share one name and one description.
    const Case cases[] = {
        {L"0804", true, L"Sorvo桌面.lnk", L"Sorvo桌面,我的桌面搜索伴侣"},
        {L"0409", false, L"Quendo.lnk", L"Get wonderful softwares with Quendo"},
        {L"0404", false, L"Quendo.lnk", L"Get wonderful softwares with Quendo"},
    };
    for (const auto& c : cases) {
        DefaultLanguage language(c.language);
        // Checked inside the guard's lifetime, so IsChineseSystem has to read the language when it
        // is called.
        EXPECT_EQ(c.chinese, CAutoStartLink::IsChineseSystem()) << c.language;
        CAutoStartLink link;
        std::wstring path = link.LinkPath();
        EXPECT_EQ(c.name, FileNameOf(path)) << c.language;
        // ASSERT returns from the test here, so the link is never read if Create failed; the guard
        // still restores the language during unwinding.
        ASSERT_TRUE(SUCCEEDED(link.Create())) << c.language;
        LinkContents contents = ReadLink(path);
        EXPECT_EQ(L"start by windows tray", contents.arguments);
        EXPECT_EQ(c.description, contents.description);
        // On failure the target is printed as UTF-8, so the path that IsInstalled judged can be
        // seen.
        EXPECT_TRUE(link.IsInstalled()) << WideToUtf8(contents.target);
        // Deleting before the next row keeps one language's shortcut from being taken for the next
        // row's.
        link.Delete();
        EXPECT_FALSE(Exists(path));
    }
}

TEST(AutoStartLink, ShortcutToAnotherProgramIsNotInstalledUntilCreated) {
    DefaultLanguage language(L"0804");
    CAutoStartLink link;
    std::wstring path = link.LinkPath();
    {
        // Writes a shortcut at the same path but aimed at another program; IsInstalled and
        // IsInstalledNow must both reject it, so they have to look at where the link points, not
        // only at whether the file exists.
        IShellLinkW* other = nullptr;
        ASSERT_TRUE(SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                                 reinterpret_cast<void**>(&other))));
        other->SetPath(L"C:\\windows\\notepad.exe");
        IPersistFile* file = nullptr;
        other->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
        EXPECT_TRUE(SUCCEEDED(file->Save(path.c_str(), TRUE)));
        file->Release();
        other->Release();
    }
    EXPECT_FALSE(link.IsInstalled());
    EXPECT_FALSE(CAutoStartLink::IsInstalledNow());
    ASSERT_TRUE(SUCCEEDED(link.Create()));
    EXPECT_TRUE(link.IsInstalled());
    link.Delete();
    // A fresh instance checks the file on disk the way a new caller would.
    EXPECT_FALSE(CAutoStartLink().IsInstalled());
}

TEST(AutoStartLink, ApplyAutoStartFollowsTheSetting) {
    ScratchDataFolder data;
    DefaultLanguage language(L"0804");
    std::wstring path = CAutoStartLink().LinkPath();
    // Pairs of value written and value expected afterwards. 1 and 0 are kept, and the shortcut
    // follows them. The second 1 after the 0 checks that the shortcut is made again. 5 is expected
    // to come back as 0 with no shortcut.
    const std::pair<int, int> cases[] = {{1, 1}, {0, 0}, {1, 1}, {5, 0}};
    for (const auto& c : cases) {
        WriteSettingInt(L"AutoRun", c.first);
        ApplyAutoStart();
        EXPECT_EQ(c.second == 1, Exists(path)) << c.first;
        EXPECT_EQ(c.second, ReadSettingInt(L"AutoRun", -1)) << c.first;
    }
}

// ApplyDefaultSettings is expected to set AutoRun from whether the shortcut is there, 1 with it
// and 0 without, and to leave the file as it found it.
TEST(AutoStartLink, FirstStartAnswersWhetherTheShortcutIsOurs) {
    DefaultLanguage language(L"0409");
    for (bool installed : {true, false}) {
        // Each pass gets its own scratch folder, so the second pass doesn't see settings written
        // by the first.
        ScratchDataFolder data;
        CAutoStartLink link;
        if (installed) ASSERT_TRUE(SUCCEEDED(link.Create()));
        else link.Delete();
        ApplyDefaultSettings();
        EXPECT_EQ(installed ? 1 : 0, ReadSettingInt(L"AutoRun", -1));
        EXPECT_EQ(installed, Exists(link.LinkPath()));
        link.Delete();
    }
}

}  // namespace
