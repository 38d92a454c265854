// The line that tells the player the progress cannot be saved: shown while
// the store cannot be written, gone once it can.
#include "ui/SaveStatusLine.h"

#include "support/TempDir.h"
#include "support/UiTestSupport.h"

#include "progress/ProgressStore.h"

#include "kelp/base/Log.h"
#include "kelp/base/UserDefault.h"

#include <sqlite3.h>

// A second SQLite connection locks the save file so that the store under test cannot write, then
// lets go so that the next write succeeds and the line must hide.
class SaveStatusLineTest : public uitest::UiTest {
protected:
    void TearDown() override {
        // The store handed over by the test is a local of its body and is already destroyed here,
        // so the pointer must be dropped.
        ProgressStore::use(nullptr);
        UiTest::TearDown();
    }
    testsupport::TempDir dir_;
};

TEST_F(SaveStatusLineTest, ShownWhileTheStoreCannotBeWrittenAndGoneOnceItCan) {
    const std::string path = (dir_.path() / "save.sqlite").string();
    {
        // Leaves the file and the kv table that the DELETE below needs, and is closed before the
        // lock is taken.
        kelp::UserDefault fresh(path);
        fresh.setIntegerForKey("StageId", 9);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN IMMEDIATE; DELETE FROM kv WHERE key = 'x';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    kelp::setLogToStderr(false);
    kelp::UserDefault store(path, 50);
    store.setRetryIntervalMs(0);
    ProgressStore::use(&store);

    SaveStatusLine::attachTo(scene_.get());
    SaveStatusLine::attachTo(scene_.get()); // one line, however often asked
    ASSERT_EQ(scene_->getChildrenCount(), 1u);
    auto* line = dynamic_cast<SaveStatusLine*>(scene_->getChildren().at(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getLocalZOrder(), SaveStatusLine::kZOrder);
    EXPECT_TRUE(line->isShowing());

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    // Exclusive locking mode keeps the lock after COMMIT, so only closing the connection frees the
    // file.
    sqlite3_close(other);
    store.setIntegerForKey("StageId", 10); // reaches the file now
    EXPECT_TRUE(store.writesReachTheFile());
    run(SaveStatusLine::kCheckInterval + 0.1f);
    EXPECT_FALSE(line->isShowing());
    kelp::setLogToStderr(true);
}
