/*
 * Tests CPwMessagePump, a queue with two FIFO channels numbered 0 and 1. Post and Get return 0 or
 * -1, HasMessages reports whether either channel holds anything, and posts from several threads
 * all arrive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "infra/message_pump.h"

TEST(MessagePump, ChannelsAreFifoAndOnlyTwoExist) {
    CPwMessagePump pump;
    PumpMessage m{7, 7};
    EXPECT_EQ(pump.Get(0, m), -1);
    EXPECT_EQ(m.code, 7);  // untouched on failure
    // Every index other than 0 and 1, including negatives and INT32_MIN, is refused by both calls.
    for (int32_t channel : {2, 3, -1, INT32_MIN}) {
        EXPECT_EQ(pump.Post(channel, 1, 1), -1);
        EXPECT_EQ(pump.Get(channel, m), -1);
    }
    EXPECT_FALSE(pump.HasMessages()) << "a refused post left a message for the worker";
    EXPECT_EQ(pump.Post(1, 10, 100), 0);
    EXPECT_EQ(pump.Post(1, 11, 101), 0);
    // Channel 0 is filled last so that, once channel 1 drains, HasMessages must still see it.
    EXPECT_EQ(pump.Post(0, 0, 0), 0);
    EXPECT_EQ(pump.Get(1, m), 0);
    EXPECT_EQ(m.code, 10);
    EXPECT_EQ(pump.Get(1, m), 0);
    EXPECT_EQ(m.data, 101);
    EXPECT_EQ(pump.Get(1, m), -1);
    EXPECT_TRUE(pump.HasMessages()) << "the worker would sleep with channel 0 still full";
    EXPECT_EQ(pump.Get(0, m), 0);
    EXPECT_FALSE(pump.HasMessages());
}

TEST(MessagePump, CarriesAPointerWhole) {
    CPwMessagePump pump;
    auto* text = new std::wstring(L"c:\\users\\a\\desktop\\qq.lnk");
    ASSERT_EQ(pump.Post(1, 0, reinterpret_cast<intptr_t>(text)), 0);
    PumpMessage m;
    ASSERT_EQ(pump.Get(1, m), 0);
    // The unique_ptr takes the string back so it is freed; equal pointers show the value survived
    // the trip through data.
    std::unique_ptr<std::wstring> back(reinterpret_cast<std::wstring*>(m.data));
    EXPECT_EQ(back.get(), text);
}

TEST(MessagePump, ConcurrentPostersLoseNothing) {
    CPwMessagePump pump;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&pump, t] {
            // Threads 0 and 2 post to channel 0 and threads 1 and 3 to channel 1, 2000 messages
            // per channel.
            for (int i = 0; i < 1000; ++i) pump.Post(t % 2, t, i);
        });
    }
    for (auto& p : posters) p.join();
    // The || reads channel 1 only once channel 0 is empty, so the loop drains both channels and
    // stops when both fail.
    int count = 0;
    PumpMessage m;
    while (pump.Get(0, m) == 0 || pump.Get(1, m) == 0) ++count;
    EXPECT_EQ(count, 4000);
}
