// The helper threads that share a search's long readings: every piece runs
// once a round whoever takes it, what a piece throws reaches the caller only
// after every piece ended, and a search that finds the helpers taken reads
// alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "fileindex/names/row_screens.h"

TEST(RowScreens, EveryPieceRunsOnceARoundAndThrowsReachTheCaller) {
    struct Case {
        unsigned helpers;
        unsigned pieces;
        int throwingPiece;  // -1: none
    };
    for (const Case& c : {Case{0, 3, -1}, Case{1, 1, -1}, Case{1, 2, -1}, Case{3, 40, -1}, Case{2, 3, 0},
                          Case{2, 17, 16}, Case{1, 0, -1}}) {
        RowScreens screens(c.helpers);
        ASSERT_EQ(screens.threads(), c.helpers + 1);
        for (int round = 0; round < 50; ++round) {
            std::vector<std::atomic<int>> runs(c.pieces);
            auto work = [&](unsigned piece) {
                if (static_cast<int>(piece) == c.throwingPiece) {
                    // The others are still at work when this one throws.
                    std::this_thread::yield();
                    ++runs[piece];
                    throw std::runtime_error("piece");
                }
                ++runs[piece];
                return true;
            };
            if (c.throwingPiece >= 0) {
                EXPECT_THROW(screens.Run(c.pieces, work), std::runtime_error) << c.helpers;
            } else {
                screens.Run(c.pieces, work);
            }
            for (unsigned p = 0; p < c.pieces; ++p) EXPECT_EQ(runs[p].load(), 1) << c.helpers << " piece " << p;
        }
    }
}

// A piece that answers false ends the handing out: every piece before it
// ran once; alone, the caller runs none after it (with helpers, pieces
// taken meanwhile still run, once).
TEST(RowScreens, APieceThatAnswersFalseEndsTheHandingOut) {
    for (unsigned helpers : {0u, 1u, 3u}) {
        RowScreens screens(helpers);
        for (int round = 0; round < 50; ++round) {
            const unsigned count = 64, last = 5;
            std::vector<std::atomic<int>> runs(count);
            screens.Run(count, [&](unsigned piece) {
                ++runs[piece];
                return piece != last;
            });
            for (unsigned p = 0; p < count; ++p) {
                const int expected = p <= last ? 1 : helpers == 0 ? 0 : runs[p].load();
                EXPECT_EQ(runs[p].load(), expected) << helpers << " piece " << p;
                EXPECT_LE(runs[p].load(), 1) << helpers << " piece " << p;
            }
        }
    }
}

// A helper that the system stops inside a piece (running something else on
// its core) holds back only that piece: the caller takes all the others.
TEST(RowScreens, AStalledHelperLeavesTheOtherPiecesToTheCaller) {
    RowScreens screens(1);
    const unsigned count = 16;
    const std::thread::id caller = std::this_thread::get_id();
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> release{false};
        std::atomic<unsigned> byCaller{0}, byHelper{0};
        screens.Run(count, [&](unsigned) {
            if (std::this_thread::get_id() == caller) {
                if (++byCaller >= count - 1) release = true;
                return true;
            }
            // Stalled until the caller has taken every other piece; a
            // caller waiting for a share of its own would wait it out.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!release && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            ++byHelper;
            return true;
        });
        EXPECT_EQ(byCaller + byHelper, count);
        EXPECT_GE(byCaller.load(), count - 1) << "round " << round;
    }
}

TEST(RowScreens, ASearchThatFindsTheHelpersTakenReadsAlone) {
    RowScreens screens(1);
    std::atomic<bool> inside{false}, release{false};
    std::thread first([&] {
        screens.Run(2, [&](unsigned piece) {
            if (piece != 0) return true;
            inside = true;
            while (!release) std::this_thread::yield();
            return true;
        });
    });
    while (!inside) std::this_thread::yield();
    std::vector<std::thread::id> ranOn(2);
    screens.Run(2, [&](unsigned piece) {
        ranOn[piece] = std::this_thread::get_id();
        return true;
    });
    release = true;
    first.join();
    for (const std::thread::id& id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
}
