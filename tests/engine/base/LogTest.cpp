/*
 * Checks how kelp::log and kelp::logLine hand text to the installed sink: one call gives one line
 * without an ending newline, uncut at 5000 characters and unmixed between threads. The sink is
 * shared by the whole process, so a test that replaces it has to put the old one back.
 */
#include "kelp/base/Log.h"

#include "BaseTestSupport.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(Log, FormatsOneLineToTheSink) {
    basetest::LogCapture capture;
    kelp::log("Load %d fishs info", 12);
    kelp::logLine("init GUI\n");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], "Load 12 fishs info");
    EXPECT_EQ(capture.lines()[1], "init GUI");
}

TEST(Log, LongLinesAreNotCut) {
    basetest::LogCapture capture;
    std::string big(5000, 'x');
    kelp::log("<%s>", big.c_str());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "<" + big + ">");
}

TEST(Log, SetSinkReturnsThePreviousOne) {
    int first = 0;
    kelp::LogSink outer = kelp::setLogSink([&](const std::string&) { ++first; });
    kelp::setLogToStderr(false);
    kelp::log("one");
    // Restores the outer sink and at the same time returns the test's own, which must still be
    // callable.
    kelp::LogSink mine = kelp::setLogSink(outer);
    kelp::setLogToStderr(true);
    ASSERT_TRUE(mine);
    EXPECT_EQ(first, 1);
}

TEST(Log, LinesFromThreadsArriveWhole) {
    basetest::LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) kelp::log("thread %d line %d end", t, i);
        });
    }
    // Joining first makes the captured list complete: 4 threads times 200 lines are 800.
    for (auto& th : threads) th.join();
    ASSERT_EQ(capture.lines().size(), 800u);
    for (const std::string& l : capture.lines()) {
        EXPECT_EQ(l.rfind("thread ", 0), 0u);
        EXPECT_EQ(l.substr(l.size() - 4), " end");
    }
}

} // namespace
