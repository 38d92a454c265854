/*
 * Gives a test its own save file in a new temporary directory, with the clock, the random
 * generator and the log sink under the test's control. SetUp puts the store behind ProgressStore
 * before the test body runs, and TearDown undoes the global state and deletes the directory. Both
 * mid-test restarts release the singletons, detach the store and destroy it before opening the
 * file again; the clock, the generator and the captured lines carry on unchanged across them.
 */
#pragma once
// A fresh save store per test, a frozen clock, a seeded generator, captured
// log lines and every progress singleton released between tests.
#include "progress/ProgressHooks.h"
#include "progress/ProgressStore.h"

#include "defs/ViceCannonSkillInfoCache.h"

#include "core/BigNumInfo.h"

#include "kelp/base/Clock.h"
#include "kelp/base/Log.h"
#include "kelp/base/Random.h"
#include "kelp/base/UserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace testsupport {

constexpr double kNow = 1700000000.0; // a plausible wall clock: cooldowns need a past

inline const std::string& dataDir() {
    static const std::string d = std::string(DEEPSHOT_TEST_DATA) + "/progress/";
    return d;
}

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/deepshot-progress-XXXXXX";
        char* made = ::mkdtemp(tmpl);
        ASSERT_NE(made, nullptr);
        dir_ = made;
        openStore();
        kelp::Clock::setManual(kNow);
        kelp::Random::seed(1234);
        previousSink_ = kelp::setLogSink([this](const std::string& l) { lines_.push_back(l); });
        kelp::setLogToStderr(false);
    }

    void TearDown() override {
        ProgressStore::releaseAll();
        ViceCannonSkillInfoCache::destory();
        ProgressHooks::clear();
        // ProgressStore holds the raw pointer that openStore gave it, so it is detached before the
        // store is destroyed.
        ProgressStore::use(nullptr);
        store_.reset();
        kelp::setLogSink(previousSink_);
        kelp::setLogToStderr(true);
        kelp::Clock::setSource(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    /// Closes everything as a killed or quit game would and opens the save again.
    void reopen() {
        ProgressStore::releaseAll();
        ProgressStore::use(nullptr);
        store_.reset();
        openStore();
    }

    /// Starts over with an empty save, as a new player would.
    void freshStore() {
        ProgressStore::releaseAll();
        ProgressStore::use(nullptr);
        store_.reset();
        // SQLite can keep recent writes in the -wal file beside the database, so all three names
        // go, and only once the store is closed.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code ec;
            std::filesystem::remove(dir_ + "/save.sqlite" + suffix, ec);
        }
        openStore();
    }

    kelp::UserDefault& store() { return *store_; }

    void loadViceSkills(const char* name = "ViceCannonSkillInfo.plist") {
        ViceCannonSkillInfoCache::sharedCache()->addViceCannonSkillInfoWithFile((dataDir() + name).c_str());
    }

    bool logged(const std::string& part) const {
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    void clearLog() { lines_.clear(); }

    std::string dir_;
    std::vector<std::string> lines_;

private:
    void openStore() {
        store_ = std::make_unique<kelp::UserDefault>(dir_ + "/save.sqlite");
        ProgressStore::use(store_.get());
    }

    std::unique_ptr<kelp::UserDefault> store_;
    kelp::LogSink previousSink_;
};

// The absolute 1e-6 keeps a small tolerance when the expected value is zero; for 2.5 the default
// allows 2.6e-5. The base must match exactly.
inline void expectNum(BigNumInfo got, float value, int base, float relTol = 1e-5f) {
    EXPECT_EQ(got.base, base) << "value " << got.value;
    EXPECT_NEAR(got.value, value, std::abs(value) * relTol + 1e-6f) << "base " << got.base;
}

} // namespace testsupport
