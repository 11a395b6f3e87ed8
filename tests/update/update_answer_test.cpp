/*
 * Tests how an update server's answer is parsed, which download names are refused, how a version
 * is read from an installer name, the report body sent at each check point, and how the installer
 * is started. Most tests are tables of cases pushed through one call each. ParseUpdateAnswer
 * returns 0 when it accepts an answer and -1 when it refuses one. Only accepted answers have their
 * way, file name and version checked. The installer start is driven through an injected runner, so
 * no process is ever launched.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "catalog/sysinfo/text.h"
#include "tests/support/scratch.h"
#include "update/installer_start.h"
#include "update/update_answer.h"
#include "update/update_report.h"

namespace {

// One answer body and what parsing it should give; way, fileName and version are compared only
// when result is 0.
struct AnswerCase {
    const char* body;
    int result;
    UpdateWay way;
    const char* fileName;
    const char* version;
};

TEST(ParseUpdateAnswer, ReadsWayAddressAndDigest) {
    // The table shows these outcomes: an unknown way such as "later" is accepted as None; "none"
    // needs no address or digest; a prompt without sha1 or dl_url is refused, as is an answer
    // without a way or one that is not JSON. A name with no underscore yields an empty version.
    const AnswerCase cases[] = {
        {R"({"way":"prompt","dl_url":"http://h/d/quendo-setup_1.2.0.28.exe","sha1":"ab"})", 0, UpdateWay::Prompt,
         "quendo-setup_1.2.0.28.exe", "1.2.0.28"},
        {R"({"way":"force","dl_url":"https://h/setup_2.0.exe","sha1":"ab"})", 0, UpdateWay::Force, "setup_2.0.exe",
         "2.0"},
        {R"({"way":"none"})", 0, UpdateWay::None, "", ""},
        {R"({"way":"later","dl_url":"http://h/x_1.exe"})", 0, UpdateWay::None, "", ""},
        {R"({"way":"prompt","dl_url":"http://h/setup.exe","sha1":"ab"})", 0, UpdateWay::Prompt, "setup.exe", ""},
        {R"({"way":"prompt","dl_url":"http://h/x_1.exe"})", -1, UpdateWay::None, "", ""},
        {R"({"way":"prompt","sha1":"ab"})", -1, UpdateWay::None, "", ""},
        {R"({"dl_url":"http://h/x_1.exe","sha1":"ab"})", -1, UpdateWay::None, "", ""},
        {"", -1, UpdateWay::None, "", ""},
        {"<html>busy</html>", -1, UpdateWay::None, "", ""},
    };
    for (const auto& c : cases) {
        UpdateAnswer answer;
        EXPECT_EQ(c.result, ParseUpdateAnswer(c.body, answer)) << c.body;
        // A refused answer's fields are not specified, so they are not compared.
        if (c.result != 0) continue;
        EXPECT_EQ(c.way, answer.way) << c.body;
        EXPECT_EQ(c.fileName, answer.fileName) << c.body;
        EXPECT_EQ(c.version, answer.newVersion) << c.body;
    }
}

TEST(ParseUpdateAnswer, RefusesNamesThatLeaveTheDataFolder) {
    const char* const urls[] = {
        "http://h/",                       // no name at all
        "http://h/..",                     // the parent folder
        "http://h/a\\\\..\\\\..\\\\evil.exe",  // backslashes
        "http://h/C:evil.exe",             // drive
        "http://h/CON",                    // devices
        "http://h/nul.exe",
        "http://h/com1.txt",
        "http://h/lpt9",
        "http://h/evil\\u0001.exe",        // control character
        "http://h/setup.exe.",             // trailing dot
        "http://h/x_1.exe?from=mail",      // query text is no file name
        "http://h/a*b.exe",
    };
    for (const char* url : urls) {
        std::string body = std::string(R"({"way":"prompt","sha1":"ab","dl_url":")") + url + "\"}";
        UpdateAnswer answer;
        EXPECT_EQ(-1, ParseUpdateAnswer(body, answer)) << url;
    }
}

// A name the answer gives must not be one of the program's own files: the
// download would otherwise end up in place of the settings, a rule file or a
// database.
TEST(ParseUpdateAnswer, RefusesTheProgramsOwnFiles) {
    // The upper-case copy of the settings name shows that the comparison ignores case;
    // "rule.json.part" shows that a partial file next to an own file is refused too.
    const char* const names[] = {"quendo.ini", "QUENDO.INI", "rule.json", "exedes.json", "nouse.json",
                                 "excludepath.json", "snappath.dat", "software_diagnose.index",
                                 "music_diagnose.index-journal", "crash_dump.dmp", "fsps.txt", "quendo.diagnose",
                                 "installer.download", "rule.json.part"};
    for (const char* name : names) {
        std::string body = std::string(R"({"way":"prompt","sha1":"ab","dl_url":"http://h/d/)") + name + "\"}";
        UpdateAnswer answer;
        EXPECT_EQ(-1, ParseUpdateAnswer(body, answer)) << name;
    }
    // A name that only contains an own name, such as "rule.json.exe", is still a valid installer
    // name.
    for (const wchar_t* name : {L"quendo-setup_1.2.0.28.exe", L"quendo_ini.exe", L"rule.json.exe"})
        EXPECT_TRUE(IsInstallerFileName(name)) << name;
}

// The short name of an own file opens that file too.
TEST(ParseUpdateAnswer, RefusesTheShortNamesOfTheProgramsOwnFiles) {
    ScratchDataFolder data;
    int aliases = 0;
    for (const wchar_t* own : {L"rule.json", L"excludepath.json", L"software_diagnose.index", L"installer.download",
                               L"quendo.diagnose"}) {
        // Real files are written so that the file system can give them 8.3 short names.
        ASSERT_TRUE(WriteFileBytes(data.file(own), "x"));
        wchar_t shortPath[MAX_PATH];
        // On success the call returns the length without the terminator, which sizes shortName
        // exactly; it returns 0 on failure.
        DWORD n = ::GetShortPathNameW(data.file(own).c_str(), shortPath, MAX_PATH);
        ASSERT_GT(n, 0u) << own;
        std::wstring shortName(shortPath, n);
        shortName = shortName.substr(shortName.find_last_of(L'\\') + 1);
        // Some volumes make no short names; such files are skipped, and aliases counts only the
        // names that were really tried.
        if (_wcsicmp(shortName.c_str(), own) == 0) continue;
        ++aliases;
        std::string body = std::string(R"({"way":"prompt","sha1":"ab","dl_url":"http://h/d/)") +
                           WideToGbk(shortName) + "\"}";
        UpdateAnswer answer;
        EXPECT_EQ(-1, ParseUpdateAnswer(body, answer)) << WideToGbk(shortName) << " names " << WideToGbk(own);
    }
    // Without this check the test would pass while testing nothing.
    EXPECT_GT(aliases, 0) << "the system gave no file a short name";
    EXPECT_TRUE(IsInstallerFileName(L"quendo-setup_1.2.0.28.exe"));
    EXPECT_TRUE(IsInstallerFileName(L"QUENDO~1.EXE")) << "a short name of no file is an ordinary name";
}

TEST(IsPlainFileName, AcceptsOrdinaryInstallerNames) {
    // "com10" is not a device name the way "com1" is, and spaces and CJK letters are allowed.
    for (const wchar_t* name : {L"quendo-setup_1.2.0.28.exe", L"setup.exe", L"console.exe", L"com10.exe",
                                L"安装_1.0.exe", L"a b.exe"})
        EXPECT_TRUE(IsPlainFileName(name)) << name;
}

TEST(VersionFromFileName, TakesTheTextBetweenFirstUnderscoreAndLastDot) {
    // Examples: "a_b_1.2.exe" has its first underscore before 'b' and its last dot before "exe",
    // giving "b_1.2"; "setup_1" has no dot and "x.y_1" has its underscore after the last dot, so
    // both give ""; "_.exe" has nothing between the two, so it gives "".
    const std::pair<const char*, const char*> cases[] = {
        {"quendo-setup_1.2.0.28.exe", "1.2.0.28"},
        {"a_b_1.2.exe", "b_1.2"},
        {"setup.exe", ""},
        {"setup_1", ""},
        {"x.y_1", ""},
        {"_.exe", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, VersionFromFileName(c.first)) << c.first;
}

TEST(UpdateReportBody, NamesVersionsWayAndCheckPoint) {
    EXPECT_EQ("Type=UpdateReport&CurrentVersion=1.2.0.27&NewVersion=1.2.0.28&UpdateWay=Prompt&CheckPoint=FindNewVersion",
              UpdateReportBody(UpdateWay::Prompt, "1.2.0.28", "FindNewVersion"));
    EXPECT_EQ("Type=UpdateReport&CurrentVersion=1.2.0.27&NewVersion=&UpdateWay=None&CheckPoint=UserChooseNotUpdate",
              UpdateReportBody(UpdateWay::None, "", "UserChooseNotUpdate"));
    EXPECT_EQ("Type=UpdateReport&CurrentVersion=1.2.0.27&NewVersion=2&UpdateWay=Force&CheckPoint=DownloadSuccess",
              UpdateReportBody(UpdateWay::Force, "2", "DownloadSuccess"));
}

struct StartCase {
    DWORD major;
    INT_PTR firstAnswer;
    INT_PTR secondAnswer;
    bool started;
    const char* calls;  // verb/parameters of each call, "|"-separated
};

TEST(StartInstaller, RetriesElevatedOnlyOnAccessDeniedFromVista) {
    // The answers follow ShellExecute's rule that only values above 32 mean success. For {6,5,42},
    // the plain open returns 5 (access denied), so on major version 6 the call is retried with
    // runas, which returns 42 and succeeds. With major 5, or with answer 2 or 32, there is no
    // retry.
    const StartCase cases[] = {
        {6, 42, 0, true, "open:no_args|"},
        {6, 5, 42, true, "open:no_args|runas:|"},
        {6, 5, 5, false, "open:no_args|runas:|"},
        {10, 2, 0, false, "open:no_args|"},
        {5, 5, 42, false, "open:no_args|"},
        {5, 33, 0, true, "open:no_args|"},
        {6, 32, 0, false, "open:no_args|"},
    };
    for (const auto& c : cases) {
        std::string calls;
        int n = 0;
        // A null verb is recorded as "open" and any other verb as "runas"; parameters are copied
        // one wchar_t at a time, which is enough for ASCII text.
        ShellRunner run = [&](const wchar_t* verb, const std::wstring& file, const wchar_t* parameters) -> INT_PTR {
            EXPECT_EQ(L"C:\\q\\setup_1.exe", file);
            calls += verb ? "runas" : "open";
            calls += ":";
            for (const wchar_t* p = parameters; p && *p; ++p) calls += static_cast<char>(*p);
            calls += "|";
            // n counts the calls, so the first call gets firstAnswer and every later call gets
            // secondAnswer.
            return n++ == 0 ? c.firstAnswer : c.secondAnswer;
        };
        EXPECT_EQ(c.started, StartInstallerWith(L"C:\\q\\setup_1.exe", c.major, run)) << c.major << "/" << c.firstAnswer;
        EXPECT_EQ(c.calls, calls) << c.major << "/" << c.firstAnswer;
    }
    // An empty path must fail before the runner is ever called.
    EXPECT_FALSE(StartInstallerWith(L"", 6, [](const wchar_t*, const std::wstring&, const wchar_t*) -> INT_PTR {
        ADD_FAILURE() << "nothing to start";
        return 42;
    }));
}

}  // namespace
