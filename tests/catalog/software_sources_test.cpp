/*
 * Tests the software catalogue's sources against real Windows state: shortcut display names, the
 * shortcut walk over the shell's special folders, system tools and App Paths entries from the
 * registry, UserAssist value names and the running-process snapshot. Each test plants its own
 * shortcuts, files, keys or processes through the fixture classes, named with UniqueName so they
 * do not clash with what the machine already has. It then picks its own items out of everything
 * the collector returns. Fixtures delete what they created when they leave scope, so a failed
 * ASSERT still cleans up.
 */
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>

#include "catalog/software_rules.h"
#include "catalog/software_sources.h"
#include "catalog/sysinfo/files.h"
#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/system.h"
#include "catalog/sysinfo/text.h"
#include "tests/catalog/wine_fixtures.h"
#include "tests/support/scratch.h"

namespace {

// UserAssist root under HKEY_CURRENT_USER; the trailing backslash lets a test append a subkey name
// directly.
const wchar_t kUserAssist[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist\\";
// App Paths root under HKEY_LOCAL_MACHINE, also ending in a backslash so an executable name can be
// appended.
const wchar_t kAppPaths[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

// Returns the display names, in collection order, of items whose target starts with folder, both
// sides lowered by LowerKeepWide; the order matters because the shortcut test checks positions.
std::vector<std::wstring> TargetsUnder(const std::vector<ShortcutItem>& items, const std::wstring& folder) {
    std::vector<std::wstring> out;
    for (const ShortcutItem& item : items) {
        // rfind starting at position 0 can only match at index 0, so this is a starts-with test.
        if (LowerKeepWide(item.target).rfind(LowerKeepWide(folder), 0) == 0) out.push_back(item.displayName);
    }
    return out;
}

// Exact, case-sensitive comparison, so callers pass paths already lowered with LowerKeepWide; the
// returned pointer points into entries and is only valid while that vector is unchanged.
const SoftwareEntry* FindEntry(const std::vector<SoftwareEntry>& entries, const std::wstring& path) {
    for (const SoftwareEntry& e : entries) {
        if (e.path == path) return &e;
    }
    return nullptr;
}

}  // namespace

// The cases show that a recognised prefix is dropped only at the start, the .lnk extension and
// surrounding spaces go, inner dots stay, known names are replaced case-sensitively (Calculator
// is, calculator is not), and a name that is only a prefix gives an empty string.
TEST(ShortcutDisplayName, PrefixesAndBuiltInNames) {
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
    } cases[] = {
        {L"C:\\x\\打开 Calculator.lnk", L"计算器"},
        {L"C:\\x\\Calculator 打开.lnk", L"Calculator 打开"},
        {L"C:\\x\\启动开始X.lnk", L"开始X"},  // only the first matching prefix goes
        {L"C:\\x\\calculator.lnk", L"calculator"},
        {L"C:\\x\\Calculator.lnk", L"计算器"},
        {L"开始 Foo.lnk", L"Foo"},
        {L"C:\\x\\  Task Scheduler .lnk", L"任务计划程序"},
        {L"C:\\x\\停止services.lnk", L"服务"},
        {L"C:\\x\\Internet Spades.lnk", L"Internet 黑桃王"},
        {L"C:\\x\\禁止\tRun.lnk", L"\tRun"},  // only spaces are trimmed
        {L"C:\\x\\My.App.lnk", L"My.App"},
        {L"C:\\x\\打开.lnk", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortcutDisplayName(c.path), c.name) << c.path;
}

TEST(CollectShortcuts, WalksTheSixFoldersAndKeepsProgramsOnly) {
    // Every target must exist, and the mixed-case extensions check that the program test ignores
    // case.
    ScratchFolder targets;
    for (const wchar_t* name : {L"ql.exe", L"cp.EXE", L"up.exe", L"dt.exe", L"pd.exe", L"mgmt.msc", L"a.txt"})
        ASSERT_TRUE(WriteEmptyFile(targets.file(name)));
    // One shared unique subfolder keeps every planted link apart from real shortcuts; its trailing
    // backslash lets link names be appended.
    const std::wstring sub = UniqueName(L"QuendoTest") + L"\\";
    OwnedFolder quickLaunch(SpecialFolderPath(CSIDL_APPDATA) + L"Microsoft\\Internet Explorer\\Quick Launch\\" + sub);
    OwnedFolder commonPrograms(SpecialFolderPath(CSIDL_COMMON_PROGRAMS) + sub);
    OwnedFolder programs(SpecialFolderPath(CSIDL_PROGRAMS) + sub);
    OwnedFolder desktop(SpecialFolderPath(CSIDL_DESKTOPDIRECTORY) + sub);
    OwnedFolder publicDesktop(SpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY) + sub);
    ASSERT_TRUE(CreateShortcut(quickLaunch.path() + L"Quick.lnk", targets.file(L"ql.exe")));
    ASSERT_TRUE(CreateShortcut(commonPrograms.path() + L"打开 Calculator.lnk", targets.file(L"cp.EXE")));
    ASSERT_TRUE(CreateShortcut(commonPrograms.path() + L"Console.lnk", targets.file(L"mgmt.msc")));
    ASSERT_TRUE(CreateShortcut(commonPrograms.path() + L"Readme.lnk", targets.file(L"a.txt")));
    // A link to a folder, a .txt target and the unreadable broken.lnk below must all be skipped
    // without stopping the walk.
    ASSERT_TRUE(CreateShortcut(commonPrograms.path() + L"Folder.lnk", targets.path()));
    ASSERT_TRUE(CreateShortcut(programs.path() + L"User.lnk", targets.file(L"up.exe")));
    ASSERT_TRUE(CreateShortcut(desktop.path() + L"Desk.lnk", targets.file(L"dt.exe")));
    ASSERT_TRUE(CreateShortcut(publicDesktop.path() + L"Public.lnk", targets.file(L"pd.exe")));
    ASSERT_TRUE(WriteFileBytes(programs.path() + L"broken.lnk", "not a link"));

    std::vector<ShortcutItem> items;
    CollectShortcuts(items);
    std::vector<std::wstring> names = TargetsUnder(items, targets.path());
    // The common Start menu holds the common Programs folder: those come twice.
    std::vector<std::wstring> common = {L"计算器", L"Console"};
    // Within one folder the walk's order is not fixed, so the two common links are compared
    // sorted, while folders must follow the order checked around them.
    std::vector<std::wstring> firstCommon(names.begin() + 1, names.begin() + 3);
    std::sort(firstCommon.begin(), firstCommon.end());
    std::sort(common.begin(), common.end());
    // Eight names: one each from quick launch, user Programs, desktop and public desktop, plus the
    // two common Programs links met twice.
    ASSERT_EQ(names.size(), 8u);
    EXPECT_EQ(names[0], L"Quick");
    EXPECT_EQ(firstCommon, common);
    EXPECT_EQ(names[3], L"User");
    EXPECT_EQ(names[4], L"Desk");
    EXPECT_EQ(names[5], L"Public");
    std::vector<std::wstring> lastCommon(names.begin() + 6, names.end());
    std::sort(lastCommon.begin(), lastCommon.end());
    EXPECT_EQ(lastCommon, common);
    for (const ShortcutItem& item : items) {
        if (item.displayName == L"计算器") {
            EXPECT_EQ(item.target, targets.file(L"cp.EXE"));  // as resolved, not folded
        }
    }
}

// A tool is taken from system32 when present there and from the Windows folder otherwise, never
// both, and App Paths entries follow with their own score.
TEST(CollectSystemTools, PrefersSystem32ThenAppendsAppPaths) {
    ScratchFolder scratch;
    ASSERT_TRUE(WriteEmptyFile(scratch.file(L"Probe.EXE")));
    // A unique key name makes its default value, pointing at Probe.EXE, the only App Paths entry
    // the test can recognise.
    OwnedKey key(HKEY_LOCAL_MACHINE, std::wstring(kAppPaths) + UniqueName(L"quendotool") + L".exe");
    ASSERT_TRUE(key.SetText(nullptr, scratch.file(L"Probe.EXE")));

    std::vector<SoftwareEntry> entries;
    CollectSystemTools(entries);
    // Entry paths are stored lowered, so the expected root is lowered the same way.
    const std::wstring root = LowerKeepWide(WindowsFolderPath() + L"\\");
    ASSERT_TRUE(IsExistingFile(root + L"notepad.exe"));
    ASSERT_TRUE(IsExistingFile(root + L"system32\\notepad.exe"));
    const SoftwareEntry* notepad = FindEntry(entries, root + L"system32\\notepad.exe");
    ASSERT_NE(notepad, nullptr);
    EXPECT_EQ(notepad->score, kSystemToolScore);
    // notepad exists in both folders, so an entry for the Windows-folder copy would mean the
    // system32 preference was not applied.
    EXPECT_EQ(FindEntry(entries, root + L"notepad.exe"), nullptr);
#ifdef _WIN64
    // This prefix has regedit in the Windows folder only.
    ASSERT_FALSE(IsExistingFile(root + L"system32\\regedit.exe"));
    EXPECT_NE(FindEntry(entries, root + L"regedit.exe"), nullptr);
#else
    // A 32-bit program on 64-bit Windows sees SysWOW64 as system32, and
    // regedit is there too.
    ASSERT_TRUE(IsExistingFile(root + L"system32\\regedit.exe"));
    EXPECT_NE(FindEntry(entries, root + L"system32\\regedit.exe"), nullptr);
    EXPECT_EQ(FindEntry(entries, root + L"regedit.exe"), nullptr);
#endif

    // The probe's mixed-case name must appear lowered in the entry path.
    const SoftwareEntry* probe = FindEntry(entries, LowerKeepWide(scratch.file(L"Probe.EXE")));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->score, kAppPathScore);
    // Both pointers point into the same vector, so a higher address means a later position.
    EXPECT_GT(probe, notepad);  // App Paths after the tools
}

TEST(CollectAppPaths, ReadsExistingTargetsOnly) {
    ScratchFolder scratch;
    ASSERT_TRUE(WriteEmptyFile(scratch.file(L"Plain.exe")));
    ASSERT_TRUE(WriteEmptyFile(scratch.file(L"Expanded.exe")));
    wchar_t temp[MAX_PATH];
    ASSERT_GT(::GetEnvironmentVariableW(L"TEMP", temp, MAX_PATH), 0u);
    // The expanded case builds %TEMP%-relative text, which only works when the scratch folder lies
    // under the temp folder.
    ASSERT_EQ(LowerKeepWide(scratch.path()).rfind(LowerKeepWide(TempFolderPath()), 0), 0u);
    const std::wstring base = std::wstring(kAppPaths) + UniqueName(L"quendoapp");
    OwnedKey plain(HKEY_LOCAL_MACHINE, base + L"plain.exe");
    OwnedKey quoted(HKEY_LOCAL_MACHINE, base + L"quoted.exe");
    OwnedKey missing(HKEY_LOCAL_MACHINE, base + L"missing.exe");
    OwnedKey expanded(HKEY_LOCAL_MACHINE, base + L"expanded.exe");
    OwnedKey folder(HKEY_LOCAL_MACHINE, base + L"folder.exe");
    OwnedKey noValue(HKEY_LOCAL_MACHINE, base + L"novalue.exe");
    ASSERT_TRUE(plain.SetText(nullptr, scratch.file(L"Plain.exe")));
    ASSERT_TRUE(quoted.SetText(nullptr, L"\"" + scratch.file(L"Plain.exe") + L"\""));
    ASSERT_TRUE(missing.SetText(nullptr, scratch.file(L"gone.exe")));
    std::wstring relative = scratch.file(L"Expanded.exe").substr(TempFolderPath().size());
    ASSERT_TRUE(expanded.SetText(nullptr, L"%TEMP%\\" + relative, REG_EXPAND_SZ));
    ASSERT_TRUE(folder.SetText(nullptr, scratch.path()));

    std::vector<SoftwareEntry> entries;
    // 0 is expected even though several planted entries are rejected.
    EXPECT_EQ(CollectAppPaths(entries), 0);
    std::vector<std::wstring> ours;
    for (const SoftwareEntry& e : entries) {
        // Entries from other App Paths keys on the machine are ignored; only paths under the
        // scratch folder count.
        if (e.path.rfind(LowerKeepWide(scratch.path()), 0) == 0) {
            ours.push_back(e.path);
            EXPECT_EQ(e.score, kAppPathScore);
        }
    }
    std::sort(ours.begin(), ours.end());
    EXPECT_EQ(ours, (std::vector<std::wstring>{LowerKeepWide(scratch.file(L"Expanded.exe")),
                                               LowerKeepWide(scratch.file(L"Plain.exe"))}));
}

// The cases show that the decoded name keeps only the last path component, keeps letter case and
// passes non-Latin characters through, and that it is empty for the name without an extension and
// for one ending in a backslash.
TEST(UserAssist, DecodesValueNames) {
    struct Case {
        const wchar_t* name;
        const wchar_t* decoded;
    } cases[] = {
        {L"P:\\Cebtenz\\abgrcnq.rkr", L"notepad.exe"},
        {L"HRZR_PGYFRFFVBA", L""},
        {L"{6Q809377-6NS0-444O-8957-N3773S02200R}\\Jvaqbjf\\ABGRCNQ.RKR", L"NOTEPAD.EXE"},
        {L"dd.rkr", L"qq.exe"},
        {L"P:\\语言\\玩.rkr", L"玩.exe"},
        {L"C:\\dir.x\\", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeUserAssistName(c.name), c.decoded) << c.name;
}

TEST(UserAssist, LaunchedProgramsAreDecodedAndFiltered) {
    // A made-up key with a Count subkey in the shape of a real UserAssist entry; the values' data
    // is empty because only their names are read.
    OwnedKey count(HKEY_CURRENT_USER, kUserAssist + UniqueName(L"{QuendoTest") + L"}\\Count");
    ASSERT_NE(count.get(), nullptr);
    for (const wchar_t* name : {L"P:\\Cebtenz\\abgrcnq.rkr", L"HRZR_PGYFRFFVBA", L"P:\\Qbpf\\ernqzr.gkg",
                                L"P:\\Cebtenz\\DDTnzr.RKR"})
        ASSERT_TRUE(count.SetText(name, L""));
    std::vector<std::wstring> programs;
    // The .txt value is dropped while program names keep their decoded case, as QQGame.EXE shows.
    EXPECT_EQ(ReadLaunchedPrograms(programs), 0);
    EXPECT_NE(std::find(programs.begin(), programs.end(), L"notepad.exe"), programs.end());
    EXPECT_NE(std::find(programs.begin(), programs.end(), L"QQGame.EXE"), programs.end());
    EXPECT_EQ(std::find(programs.begin(), programs.end(), L"readme.txt"), programs.end());

    CSoftwareRules rules;
    // IsLaunched matches lowered stems without extension, so the mixed-case query misses.
    rules.LoadLaunchedNames();
    EXPECT_TRUE(rules.IsLaunched(L"notepad"));
    EXPECT_TRUE(rules.IsLaunched(L"qqgame"));
    EXPECT_FALSE(rules.IsLaunched(L"QQGame"));
    EXPECT_FALSE(rules.IsLaunched(L"readme"));
}

// The probe runs under an upper-case .EXE name; the snapshot must hold it lowered and without
// extension while it lives, and lose it once the destructor has ended it.
TEST(SnapshotProcesses, ListsTheUsersProgramsFolded) {
    ScratchFolder scratch;
    const std::wstring stem = UniqueName(L"QuendoProbe");
    std::set<std::wstring> names;
    {
        ProbeProcess probe(scratch.file(stem + L".EXE"));
        ASSERT_TRUE(probe.running());
        SnapshotProcesses(names);
        EXPECT_EQ(names.count(LowerKeepWide(stem)), 1u);
        EXPECT_EQ(names.count(stem), 0u);
    }
    // On the second call into the same set the probe's name is gone, so SnapshotProcesses replaces
    // the set's contents rather than adding to them.
    SnapshotProcesses(names);
    EXPECT_EQ(names.count(LowerKeepWide(stem)), 0u);
    // The test runner itself must be listed under its folded name.
    EXPECT_EQ(names.count(L"catalog_test"), 1u);
}

TEST(SnapshotProcesses, LeavesOutServiceAccountsAndUnreadableOwners) {
    // A process id with no process behind it has no readable owner and counts as excluded, like a
    // service account; the test's own process does not.
    EXPECT_TRUE(IsServiceAccountProcess(0xFFFFFFF0u));  // no such process
    EXPECT_FALSE(IsServiceAccountProcess(::GetCurrentProcessId()));
}
