#include <winsock2.h>

#include "online/rule_download.h"

#include <gtest/gtest.h>

#include "infra/message_pump.h"
#include "infra/win/handle.h"
#include "shell/settings.h"
#include "tests/online/local_http_server.h"
#include "tests/support/scratch.h"

namespace {

const char* const kTargets[] = {"/software/relate?v=1", "/software/desc?v=1", "/software/nouse?v=1",
                                "/software/excludepath?v=1"};
const wchar_t* const kNames[] = {L"rule.json", L"exedes.json", L"nouse.json", L"excludepath.json"};

class RuleDownload : public ::testing::Test {
protected:
    void SetUp() override {
        DrainRulesReady();
        for (int i = 0; i < 4; ++i) WriteFileBytes(data.file(kNames[i]), "old content of " + std::to_string(i));
    }

    static int DrainRulesReady() {
        int count = 0;
        PumpMessage message;
        while (CPwMessagePump::Instance()->Get(0, message) == 0) {
            EXPECT_EQ(0, message.code);
            EXPECT_EQ(0, message.data);
            ++count;
        }
        return count;
    }

    void UseServer(const LocalHttpServer& server) { WriteSettingString(L"webserver", server.base()); }

    std::string Stored(int i) const { return ReadFileBytes(data.file(kNames[i])); }

    ScratchDataFolder data;
};

std::vector<FixedRoute> AllFour(int failing = -1) {
    std::vector<FixedRoute> routes;
    for (int i = 0; i < 4; ++i) {
        if (i == failing) continue;
        routes.push_back({kTargets[i], {200, "{\"file\":" + std::to_string(i) + "}", ""}});
    }
    return routes;
}

TEST_F(RuleDownload, AllFourStoredInOrderThenRulesReady) {
    LocalHttpServer server(RouteTable(AllFour()));
    UseServer(server);
    EXPECT_EQ(0u, RuleDownloadWork(nullptr));

    auto requests = server.requests();
    ASSERT_EQ(4u, requests.size());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(kTargets[i], requests[i].target);
        EXPECT_EQ("GET", requests[i].method);
        EXPECT_EQ("{\"file\":" + std::to_string(i) + "}", Stored(i));
    }
    EXPECT_EQ(1, DrainRulesReady());
}

TEST_F(RuleDownload, StopsAtFirstFailure) {
    struct Case {
        int failing;
        size_t requests;
    };
    for (const Case c : {Case{0, 1}, Case{2, 3}, Case{3, 4}}) {
        SetUp();
        LocalHttpServer server(RouteTable(AllFour(c.failing)));
        UseServer(server);
        RuleDownloadWork(nullptr);
        EXPECT_EQ(c.requests, server.requests().size()) << c.failing;
        for (int i = 0; i < 4; ++i) {
            std::string expected =
                i < c.failing ? "{\"file\":" + std::to_string(i) + "}" : "old content of " + std::to_string(i);
            EXPECT_EQ(expected, Stored(i)) << "failing " << c.failing << ", file " << i;
        }
        EXPECT_EQ(0, DrainRulesReady()) << c.failing;
    }
}

TEST_F(RuleDownload, EmptyBodyCountsAsFailure) {
    std::vector<FixedRoute> routes = AllFour();
    routes[1].answer.body.clear();
    LocalHttpServer server(RouteTable(routes));
    UseServer(server);
    RuleDownloadWork(nullptr);
    EXPECT_EQ(2u, server.requests().size());
    EXPECT_EQ("old content of 1", Stored(1));
    EXPECT_EQ(0, DrainRulesReady());
}

TEST_F(RuleDownload, ShorterBodyLeavesExactlyTheNewContent) {
    WriteFileBytes(data.file(L"rule.json"), std::string(5000, 'L'));
    LocalHttpServer server(RouteTable({{kTargets[0], {200, "{}", ""}}}));
    UseServer(server);
    EXPECT_EQ(0, DownloadRuleFile(L"/software/relate?v=1", L"rule.json"));
    EXPECT_EQ("{}", Stored(0));
}

// A rule file is replaced whole, never rewritten in place: the old file
// (seen here through a second name) keeps its content, and no temporary file
// stays in the data folder.
TEST_F(RuleDownload, RuleFileIsReplacedNotRewritten) {
    const std::wstring older = data.file(L"older.json");
    ASSERT_TRUE(::CreateHardLinkW(older.c_str(), data.file(L"rule.json").c_str(), nullptr));
    LocalHttpServer server(RouteTable(AllFour()));
    UseServer(server);
    EXPECT_EQ(0, DownloadRuleFile(L"/software/relate?v=1", L"rule.json"));
    EXPECT_EQ("{\"file\":0}", Stored(0));
    EXPECT_EQ("old content of 0", ReadFileBytes(older));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(data.file(L"rule.json.part").c_str()));
}

TEST_F(RuleDownload, FileHeldByAnotherProgramEndsTheRun) {
    LocalHttpServer server(RouteTable(AllFour()));
    UseServer(server);
    win::unique_file held(::CreateFileW(data.file(L"exedes.json").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    RuleDownloadWork(nullptr);
    EXPECT_EQ(2u, server.requests().size());
    held.reset();
    EXPECT_EQ("{\"file\":0}", Stored(0));
    EXPECT_EQ("old content of 1", Stored(1));
    EXPECT_EQ(0, DrainRulesReady());
}

TEST_F(RuleDownload, QueuedOnThePoolPostsRulesReady) {
    LocalHttpServer server(RouteTable(AllFour()));
    UseServer(server);
    ASSERT_TRUE(QueueRuleDownload());
    int ready = 0;
    for (int i = 0; i < 500 && ready == 0; ++i) {
        ::Sleep(10);
        ready = DrainRulesReady();
    }
    EXPECT_EQ(1, ready);
    EXPECT_EQ("{\"file\":3}", Stored(3));
}

}  // namespace
