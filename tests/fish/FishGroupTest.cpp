// Fish groups release their columns on the 0.1 s tick at the start delay plus
// the waits of the later columns; missing kinds, paths and groups; and the
// shoal formation on the 3 x 3 grid.
#include "support/FishTestSupport.h"

#include "battle/objects/FishGroup.h"

#include <algorithm>
#include <set>

using fishtest::FishTest;

namespace {

// Steps fish groups by hand and checks when their columns appear as shoals, which fish those hold,
// and what a missing kind, path or group leads to. A group is given the layer, the physics world
// and a pointer to shoals_, and adds each released column to that list; run() detects a release by
// the list growing. The shoals and their fish are raw pointers that the fixture frees after each
// test. The formation tests need no fixture: they check which grid cells are drawn for a shoal and
// the offset each cell stands for.
constexpr float kTick = 0.1f;

class FishGroupTest : public FishTest {
protected:
    void SetUp() override {
        FishTest::SetUp();
        // A skip in the base class returns only from the base SetUp, so it has to be checked again
        // here.
        if (IsSkipped()) return;
        StageFishGroupInfoCache::sharedStageFishGroupInfoCache()->addStageFishGroupInfoWithFile(
            (std::string(DEEPSHOT_TEST_DATA) + "/fish/SFishGroup.plist").c_str());
    }
    void TearDown() override {
        // Fish are deleted before the lists that hold them, and both before the base TearDown,
        // since the fish have bodies in the base fixture's physics world.
        for (FishShoal* shoal : shoals_) {
            for (BaseFish* f : *shoal) delete f;
            delete shoal;
        }
        shoals_.clear();
        FishTest::TearDown();
    }

    /// Ticks the group until it finishes; the tick at which each column left.
    std::vector<int> run(FishGroup& group, int maxTicks = 400) {
        std::vector<int> releases;
        // Ticks count from 1, so tick 30 means 3.0 s have passed. The limit of 400 ticks, or 40 s,
        // ends the loop if a group never finishes.
        for (int tick = 1; tick <= maxTicks && !group.isGroupFinish(); ++tick) {
            const size_t before = shoals_.size();
            group.gameObjectUpdate(kTick);
            // Two columns released in the same tick would give a single entry.
            if (shoals_.size() != before) releases.push_back(tick);
        }
        return releases;
    }

    FishShoalList shoals_;
};

TEST_F(FishGroupTest, ColumnsLeaveAtStartDelayPlusLaterWaits) {
    FishGroup group(layer_, 1, 2, 3.0f, world_.get(), &shoals_, 0);
    EXPECT_EQ(group.getGameObjectType(), OBJECT_NET);
    EXPECT_FALSE(group.isGroupFinish());
    // Start delay 3, waits 9 (never read), 2 and 3: 3 s, 5 s and 8 s.
    EXPECT_EQ(run(group), (std::vector<int>{30, 50, 80}));
    EXPECT_TRUE(group.isGroupFinish());
    ASSERT_EQ(shoals_.size(), 3u);
    const size_t sizes[] = {1, 2, 1};
    size_t i = 0;
    for (FishShoal* shoal : shoals_) {
        EXPECT_EQ(shoal->size(), sizes[i++]);
        for (BaseFish* f : *shoal) {
            EXPECT_EQ(f->getShoalRef(), shoal);
            EXPECT_EQ(f->getFishStatus(), FISH_IN_GROUP);
            EXPECT_NE(f->getPhysicsBody(), nullptr);
            // The shoal stores BaseFish pointers, and the path speed is read through Fish.
            auto* fish = dynamic_cast<Fish*>(f);
            ASSERT_NE(fish, nullptr);
            EXPECT_FLOAT_EQ(fish->getPathSpeedAction()->getSpeed(), 1.0f);
            EXPECT_FLOAT_EQ(fish->getSpeedFactor(), 1.0f);
            EXPECT_EQ(fish->getDisplayType(), fish->getFishKind());
        }
    }
    // Offsets come from the column: the second column's two fish sit 40 above and below.
    const FishShoal* second = *std::next(shoals_.begin());
    EXPECT_EQ(second->front()->getOffsetY(), 40);
    EXPECT_EQ(second->back()->getOffsetY(), -40);
    EXPECT_EQ(second->back()->getFishKind(), 2);
}

TEST_F(FishGroupTest, WithoutDelayTheFirstColumnLeavesOnTheFirstTick) {
    FishGroup group(layer_, 1, 2, 0.0f, world_.get(), &shoals_, 0);
    // Waits add up from the start, not from the first release: 0 + 2 s is tick 20 and 2 + 3 s is
    // tick 50, although the first column needs tick 1 to leave.
    EXPECT_EQ(run(group), (std::vector<int>{1, 20, 50}));
}

TEST_F(FishGroupTest, GroupFishAreNotSpedUpOnEntering) {
    FishGroup group(layer_, 1, 2, 0.0f, world_.get(), &shoals_, 0);
    // With no start delay, one tick is enough to release the first column.
    group.gameObjectUpdate(kTick);
    BaseFish* f = shoals_.front()->front();
    for (int i = 0; i < 60; ++i) f->gameObjectUpdate(fishtest::kDt);
    EXPECT_EQ(f->getFishStatus(), FISH_IN_GROUP);
    EXPECT_FLOAT_EQ(static_cast<Fish*>(f)->getPathSpeedAction()->getSpeed(), 1.0f);
}

TEST_F(FishGroupTest, AMissingKindEndsItsColumn) {
    FishGroup group(layer_, 2, 2, 0.0f, world_.get(), &shoals_, 0);
    // Cleared after construction, so the message must come from releasing a column.
    clearLog();
    run(group);
    EXPECT_TRUE(logged("fish 999 not exists"));
    ASSERT_EQ(shoals_.size(), 2u);
    EXPECT_EQ(shoals_.front()->size(), 1u); // the fish after the missing one is skipped too
    EXPECT_EQ(shoals_.back()->size(), 1u);  // the group goes on
}

TEST_F(FishGroupTest, AMissingPathGivesEmptyColumns) {
    FishGroup group(layer_, 1, 777, 0.0f, world_.get(), &shoals_, 0);
    EXPECT_EQ(group.getPath(), nullptr);
    // Columns without a path are still released as empty shoals, so the group keeps its course and
    // can finish.
    EXPECT_EQ(run(group).size(), 3u);
    EXPECT_TRUE(group.isGroupFinish());
    for (FishShoal* shoal : shoals_) EXPECT_TRUE(shoal->empty());
    EXPECT_EQ(world_->GetBodyCount(), 0);
}

TEST_F(FishGroupTest, AMissingGroupFinishesAtOnce) {
    clearLog();
    // The group is looked up in the constructor: the finished state and the log line are both
    // there before any tick.
    FishGroup group(layer_, 55, 2, 0.0f, world_.get(), &shoals_, 0);
    EXPECT_TRUE(group.isGroupFinish());
    EXPECT_TRUE(logged("fish group 55 not exists"));
    group.gameObjectUpdate(kTick);
    EXPECT_TRUE(shoals_.empty());
}

// ---- formation ---------------------------------------------------------------------

TEST(ShoalFormation, CentreFirstThenDistinctOuterCells) {
    // Eight is the most the grid can give: the centre cell 4 plus the seven outer cells 1, 2, 3,
    // 5, 6, 7 and 8.
    for (int count = 1; count <= 8; ++count) {
        for (long seed = 1; seed <= 40; ++seed) {
            // A fixed seed makes each draw repeatable, so a failing count and seed can be run
            // again.
            srand48(seed);
            const std::vector<int> cells = BaseFish::drawShoalCells(count);
            ASSERT_EQ(static_cast<int>(cells.size()), count);
            EXPECT_EQ(cells[0], 4);
            const std::set<int> distinct(cells.begin(), cells.end());
            EXPECT_EQ(static_cast<int>(distinct.size()), count) << "count " << count << " seed " << seed;
            for (size_t i = 1; i < cells.size(); ++i) {
                EXPECT_NE(cells[i], 4);
                EXPECT_NE(cells[i], 0); // never among the free cells
                EXPECT_GE(cells[i], 1);
                EXPECT_LE(cells[i], 8);
            }
        }
    }
}

TEST(ShoalFormation, SecondFishCanTakeEveryOuterCell) {
    std::set<int> seen;
    // 400 seeds for seven cells make it very unlikely that an even draw misses one.
    for (long seed = 1; seed <= 400; ++seed) {
        srand48(seed);
        seen.insert(BaseFish::drawShoalCells(2)[1]);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 5, 6, 7, 8}));
}

TEST(ShoalFormation, TooManyFishAreCut) {
    EXPECT_TRUE(BaseFish::drawShoalCells(0).empty());
    // A count above the maximum is cut down to it, not refused; a count of 0 does not even get the
    // centre cell.
    EXPECT_EQ(BaseFish::drawShoalCells(12).size(), static_cast<size_t>(BaseFish::MAX_SHOAL));
}

TEST(ShoalFormation, CellOffsets) {
    FishInfo info;
    info.offsetx = 40;
    info.offsety = 30;
    // Cells run row by row from the top left, so x is (cell % 3 - 1) * 40 and y is (1 - cell / 3)
    // * 30. Cell 5 is row 1, column 2, which gives (40, 0). Cell 0 has an offset as well, though
    // it is never drawn.
    const float expected[9][2] = {{-40, 30}, {0, 30},    {40, 30}, {-40, 0}, {0, 0},
                                  {40, 0},   {-40, -30}, {0, -30}, {40, -30}};
    for (int cell = 0; cell < 9; ++cell) {
        const kelp::Vec2 o = BaseFish::shoalCellOffset(cell, &info);
        EXPECT_FLOAT_EQ(o.x, expected[cell][0]) << cell;
        EXPECT_FLOAT_EQ(o.y, expected[cell][1]) << cell;
    }
}

} // namespace
