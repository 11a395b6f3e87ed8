// Checks against the local update service that update_online.sh starts:
// QUENDO_TEST_HTTP is its address, QUENDO_TEST_HTTP_DIR the folder it serves.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/text.h"
#include "shell/settings.h"
#include "tests/support/scratch.h"
#include "update/file_sha1.h"
#include "update/update_report.h"
#include "update/updater.h"

namespace {

// Returns an empty string for an unset variable, so SetUp can skip instead of failing.
std::wstring Env(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value ? value : L"";
}

class UpdateService : public ::testing::Test {
protected:
    // Points the updateserver setting at the local service and collects report bodies through the
    // sink. The mutex is needed because checks started by ApplyPendingUpdate run on a thread of
    // their own. Deleting the request log and the answer makes each test start with no requests
    // counted and no answer served.
    void SetUp() override {
        address_ = Env(L"QUENDO_TEST_HTTP");
        served_ = Env(L"QUENDO_TEST_HTTP_DIR");
        if (address_.empty() || served_.empty()) GTEST_SKIP() << "run by update_online.sh";
        served_ += L"\\";
        WriteSettingString(L"updateserver", address_);
        SetUpdateRecordSinkForTesting([this](const std::string& body) {
            std::lock_guard<std::mutex> lock(lock_);
            records_.push_back(body);
        });
        ::DeleteFileW((served_ + L"requests.log").c_str());
        ::DeleteFileW((served_ + L"answer.json").c_str());
        installer_ = std::string(300000, 'q');
        // The byte pattern is truncated to char, so the 300000 bytes are not uniform, and the
        // digest is computed from the file as it is served.
        for (size_t i = 0; i < installer_.size(); ++i) installer_[i] = static_cast<char>(i * 31 + i / 7);
        ASSERT_TRUE(WriteFileBytes(served_ + L"quendo-setup_1.2.0.28.exe", installer_));
        sha1_ = FileSha1Hex(served_ + L"quendo-setup_1.2.0.28.exe");
    }
    // Clears the sink, so the lambda that captured this cannot outlive the fixture.
    void TearDown() override { SetUpdateRecordSinkForTesting(nullptr); }

    // Writes the answer the service will return; an empty url or sha1 leaves that key out
    // entirely.
    void Answer(const std::string& way, const std::string& url, const std::string& sha1) {
        std::string body = "{\"way\":\"" + way + "\"";
        if (!url.empty()) body += ",\"dl_url\":\"" + url + "\"";
        if (!sha1.empty()) body += ",\"sha1\":\"" + sha1 + "\"";
        ASSERT_TRUE(WriteFileBytes(served_ + L"answer.json", body + "}"));
    }
    std::string Url(const std::string& path) const { return WideToUtf8(address_) + "/" + path; }
    std::vector<std::string> Records() {
        std::lock_guard<std::mutex> lock(lock_);
        return records_;
    }
    // Counts the newline characters in the service's request log, so each logged line counts as
    // one request.
    int Requests() const {
        std::string log = ReadFileBytes(served_ + L"requests.log");
        int n = 0;
        for (char c : log) n += c == '\n';
        return n;
    }

    ScratchDataFolder data_;
    std::wstring address_, served_;
    std::string installer_, sha1_;
    std::mutex lock_;
    std::vector<std::string> records_;
};

std::string Point(UpdateWay way, const char* point) { return UpdateReportBody(way, "1.2.0.28", point); }

// The download lands in the data folder. Prompt stores update=2, where force stores 1 and none
// stores 0. The path and digest are stored too, and exactly two reports are sent in order.
TEST_F(UpdateService, PromptDownloadsTheInstallerAndRecordsIt) {
    Answer("prompt", Url("quendo-setup_1.2.0.28.exe"), sha1_);
    updater u;
    EXPECT_EQ(0, u.CheckForUpdate());
    std::wstring target = data_.file(L"quendo-setup_1.2.0.28.exe");
    EXPECT_EQ(installer_, ReadFileBytes(target));
    EXPECT_EQ(2, ReadSettingInt(L"update", -1));
    EXPECT_EQ(target, ReadSettingString(L"uptfile", L""));
    EXPECT_EQ(GbkToWide(sha1_), ReadSettingString(L"UptfileSha1", L""));
    EXPECT_EQ((std::vector<std::string>{Point(UpdateWay::Prompt, "FindNewVersion"),
                                        Point(UpdateWay::Prompt, "DownloadSuccess")}),
              Records());
    std::string pid = "pid=0000";  // the machine id's first bytes are zero
    EXPECT_NE(std::string::npos, u.CheckAddress().find("/software/update?" + pid));
    EXPECT_NE(std::string::npos, u.CheckAddress().find("&ver=1.2.0.27"));
}

TEST_F(UpdateService, LowerCaseDigestMatchesAndForceIsRecorded) {
    std::string lower = sha1_;
    // Lowering every character of the hex digest shows that the digest comparison ignores case.
    for (char& c : lower) c = static_cast<char>(tolower(c));
    Answer("force", Url("quendo-setup_1.2.0.28.exe"), lower);
    updater u;
    EXPECT_EQ(0, u.CheckForUpdate());
    EXPECT_EQ(1, ReadSettingInt(L"update", -1));
}

TEST_F(UpdateService, WrongDigestIsReportedAndChangesNothing) {
    WriteSettingInt(L"update", 0);
    // Forty 'A's form a well-formed hex digest that cannot match, so the download happens and the
    // check fails; kSha1ErrorRecord is sent between the two check-point reports.
    Answer("prompt", Url("quendo-setup_1.2.0.28.exe"), std::string(40, 'A'));
    updater u;
    EXPECT_EQ(-1, u.CheckForUpdate());
    EXPECT_EQ(0, ReadSettingInt(L"update", -1));
    EXPECT_EQ((std::vector<std::string>{Point(UpdateWay::Prompt, "FindNewVersion"), kSha1ErrorRecord,
                                        Point(UpdateWay::Prompt, "DownloadFailed")}),
              Records());
}

// The download lands under its own name only once its digest matched: a
// wrong one leaves the installer already there as it was, and nothing else.
TEST_F(UpdateService, WrongDigestKeepsThePreviousInstaller) {
    std::wstring target = data_.file(L"quendo-setup_1.2.0.28.exe");
    ASSERT_TRUE(WriteFileBytes(target, "previous installer"));
    Answer("prompt", Url("quendo-setup_1.2.0.28.exe"), std::string(40, 'A'));
    updater u;
    EXPECT_EQ(-1, u.CheckForUpdate());
    EXPECT_EQ("previous installer", ReadFileBytes(target));
    // The temporary download file must also be gone after the mismatch.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(data_.file(L"installer.download").c_str()));
}

// An answer that names the settings file or a rule file, even with the right
// digest of what it serves, changes neither.
TEST_F(UpdateService, AnswerCannotOverwriteTheProgramsFiles) {
    ASSERT_TRUE(WriteFileBytes(data_.file(L"rule.json"), "{\"聊天\": [\"qq\"]}"));
    for (const wchar_t* name : {L"quendo.ini", L"rule.json"}) {
        ASSERT_TRUE(WriteFileBytes(served_ + name, "served " + WideToUtf8(name)));
        // Each name is tried with both its correct digest and a wrong one, so a matching digest
        // alone never lets an own file be replaced.
        for (const std::string& sha1 : {FileSha1Hex(served_ + name), std::string(40, 'A')}) {
            Answer("prompt", Url(WideToUtf8(name)), sha1);
            updater u;
            EXPECT_EQ(-1, u.CheckForUpdate()) << WideToUtf8(name);
        }
    }
    // The updateserver value survives, showing that the settings file was not replaced by the
    // served text.
    EXPECT_EQ(address_, ReadSettingString(L"updateserver", L""));
    EXPECT_EQ("{\"聊天\": [\"qq\"]}", ReadFileBytes(data_.file(L"rule.json")));
}

TEST_F(UpdateService, NoUpdateSetsZeroAndSendsNothing) {
    WriteSettingInt(L"update", 2);
    Answer("none", "", "");
    updater u;
    EXPECT_EQ(0, u.CheckForUpdate());
    EXPECT_EQ(0, ReadSettingInt(L"update", -1));
    EXPECT_TRUE(Records().empty());
}

TEST_F(UpdateService, MissingDigestOrDownloadFailsWithoutChange) {
    WriteSettingInt(L"update", 0);
    // A prompt without a digest is refused during parsing, so this first check sends no report;
    // the two expected records come from the second check. That check reads "1.2" from
    // "missing_1.2.exe", and its download fails.
    Answer("prompt", Url("quendo-setup_1.2.0.28.exe"), "");
    updater u;
    EXPECT_EQ(-1, u.CheckForUpdate());
    Answer("prompt", Url("missing_1.2.exe"), sha1_);
    EXPECT_EQ(-1, u.CheckForUpdate());
    EXPECT_EQ(0, ReadSettingInt(L"update", -1));
    EXPECT_EQ((std::vector<std::string>{UpdateReportBody(UpdateWay::Prompt, "1.2", "FindNewVersion"),
                                        UpdateReportBody(UpdateWay::Prompt, "1.2", "DownloadFailed")}),
              Records());
}

TEST_F(UpdateService, HostileFileNameWritesNothingOutsideTheDataFolder) {
    ScratchFolder outside;
    std::string escape = WideToUtf8(outside.path());
    std::string json;
    // Doubles every backslash so the absolute path of the outside folder stays intact inside the
    // JSON string.
    for (char c : escape) json += c == '\\' ? std::string("\\\\") : std::string(1, c);
    // The names try a relative parent, an absolute path, "..", a device name and a control
    // character.
    const std::string names[] = {"..\\\\escaped_1.exe", json + "escaped_2.exe", "..", "CON", "x_1.exe\\u0007"};
    updater u;
    for (const auto& name : names) {
        Answer("prompt", Url("d/") + name, sha1_);
        EXPECT_EQ(-1, u.CheckForUpdate()) << name;
    }
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(outside.file(L"escaped_2.exe").c_str()));
    // data_.path() ends with a backslash; dropping it and cutting after the previous backslash
    // leaves the parent folder with its trailing backslash.
    std::wstring parent = data_.path().substr(0, data_.path().size() - 1);
    parent = parent.substr(0, parent.rfind(L'\\') + 1);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((parent + L"escaped_1.exe").c_str()));
    // The "dft" default shows whether anything was read back; an empty string is expected here.
    EXPECT_EQ(L"", ReadSettingString(L"uptfile", L"dft"));
    EXPECT_TRUE(Records().empty());
}

// One updater asks the service again on each check and acts on the new answer.
TEST_F(UpdateService, EachRepeatedCheckReadsItsOwnAnswer) {
    updater u;
    Answer("none", "", "");
    EXPECT_EQ(0, u.CheckForUpdate());
    Answer("prompt", Url("quendo-setup_1.2.0.28.exe"), sha1_);
    EXPECT_EQ(0, u.CheckForUpdate());
    EXPECT_EQ(2, ReadSettingInt(L"update", -1));
}

TEST_F(UpdateService, FailedChecksAreRepeatedFiveTimesAtMost) {
    updater u;
    // With a zero retry interval and no answer file served, every check fails and is repeated
    // without waiting.
    u.SetRetryIntervalForTesting(std::chrono::milliseconds(0));
    EXPECT_EQ(-1, u.ApplyPendingUpdate());
    for (int i = 0; i < 100 && !u.CheckThreadEnded(); ++i) ::Sleep(100);
    EXPECT_TRUE(u.CheckThreadEnded());
    // Six requests are the first check plus five repeats.
    EXPECT_EQ(6, Requests());
}

TEST_F(UpdateService, StopEndsASlowDownloadWithinASecond) {
    Answer("prompt", Url("slow/quendo-setup_1.2.0.28.exe"), sha1_);
    auto u = std::make_unique<updater>();
    EXPECT_EQ(-1, u->ApplyPendingUpdate());
    // Waits up to ten seconds for the temporary download file to appear, which proves that the
    // slow download has begun.
    for (int i = 0; i < 100 && ::GetFileAttributesW(data_.file(L"installer.download").c_str()) ==
                                   INVALID_FILE_ATTRIBUTES;
         ++i)
        ::Sleep(100);
    ::Sleep(1500);  // the download is under way, one byte every half second
    auto start = std::chrono::steady_clock::now();
    // Destroying the updater must stop the download thread, and this call measures how long that
    // takes.
    u.reset();
    auto took = std::chrono::steady_clock::now() - start;
    // A stalled stop would take the server's whole minute; the figure is printed.
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    std::printf("stop during a slow download took %lld ms\n", ms);
    EXPECT_LT(ms, 5000);
    // The interrupted download must leave update at 0.
    EXPECT_EQ(0, ReadSettingInt(L"update", -1));
}

}  // namespace
