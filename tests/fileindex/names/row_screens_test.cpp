// The helper threads that share a search's long readings: every piece runs
// once a round, what a piece throws reaches the caller only after every
// piece ended, and a search that finds the helpers taken reads alone.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "fileindex/names/row_screens.h"

TEST(RowScreens, EveryPieceRunsOnceARoundAndThrowsReachTheCaller) {
    struct Case {
        unsigned helpers;
        int throwingPiece;  // -1: none
    };
    for (const Case& c : {Case{0, -1}, Case{1, -1}, Case{3, -1}, Case{2, 0}, Case{2, 2}}) {
        RowScreens screens(c.helpers);
        ASSERT_EQ(screens.pieces(), c.helpers + 1);
        for (int round = 0; round < 50; ++round) {
            std::vector<std::atomic<int>> runs(screens.pieces());
            auto work = [&](unsigned piece) {
                if (static_cast<int>(piece) == c.throwingPiece) {
                    // The others are still at work when this one throws.
                    std::this_thread::yield();
                    ++runs[piece];
                    throw std::runtime_error("piece");
                }
                ++runs[piece];
            };
            if (c.throwingPiece >= 0) {
                EXPECT_THROW(screens.Run(work), std::runtime_error) << c.helpers;
            } else {
                screens.Run(work);
            }
            for (unsigned p = 0; p < screens.pieces(); ++p) EXPECT_EQ(runs[p].load(), 1) << c.helpers << " piece " << p;
        }
    }
}

TEST(RowScreens, ASearchThatFindsTheHelpersTakenReadsAlone) {
    RowScreens screens(1);
    std::atomic<bool> inside{false}, release{false};
    std::thread first([&] {
        screens.Run([&](unsigned piece) {
            if (piece != 0) return;
            inside = true;
            while (!release) std::this_thread::yield();
        });
    });
    while (!inside) std::this_thread::yield();
    std::vector<std::thread::id> ranOn(screens.pieces());
    screens.Run([&](unsigned piece) { ranOn[piece] = std::this_thread::get_id(); });
    release = true;
    first.join();
    for (const std::thread::id& id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
}
