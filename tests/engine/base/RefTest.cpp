/*
 * Checks the reference counts of Ref, the deferred releases of AutoreleasePool and the ownership
 * rules of RefPtr. A Tracked object appends its tag to g_destroyed when it dies, so a test can see
 * whether objects were deleted and in which order. The pool and that list are shared between
 * tests, so the fixture empties both first.
 */
#include "kelp/base/Ref.h"

#include "BaseTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

using kelp::AutoreleasePool;
using kelp::Ref;
using kelp::RefPtr;

namespace {

std::vector<int> g_destroyed;

class Tracked : public Ref {
public:
    explicit Tracked(int tag) : tag_(tag) {}
    ~Tracked() override { g_destroyed.push_back(tag_); }

private:
    int tag_;
};

class RefTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The drain has to come before the clear: objects left over in the pool would otherwise
        // add their tags to the cleaned list.
        AutoreleasePool::current().drain();
        g_destroyed.clear();
    }
};

TEST_F(RefTest, IdsAreUniqueAndIncreasing) {
    std::vector<Tracked*> objects;
    for (int i = 0; i < 5; ++i) objects.push_back(new Tracked(i));
    EXPECT_GE(objects[0]->getID(), 1u);
    for (size_t i = 1; i < objects.size(); ++i) EXPECT_GT(objects[i]->getID(), objects[i - 1]->getID());
    for (Tracked* o : objects) o->release();
}

TEST_F(RefTest, ReleaseAtZeroDeletes) {
    auto* o = new Tracked(1);
    EXPECT_EQ(o->getReferenceCount(), 1u);
    o->retain();
    EXPECT_EQ(o->getReferenceCount(), 2u);
    o->release();
    EXPECT_TRUE(g_destroyed.empty());
    o->release();
    EXPECT_EQ(g_destroyed, std::vector<int>{1});
}

TEST_F(RefTest, DrainReleasesInInsertionOrder) {
    auto* a = new Tracked(1);
    auto* b = new Tracked(2);
    auto* c = new Tracked(3);
    c->autorelease();
    a->autorelease();
    b->autorelease();
    EXPECT_EQ(AutoreleasePool::current().size(), 3u);
    EXPECT_TRUE(AutoreleasePool::current().contains(a));
    AutoreleasePool::current().drain();
    // The order is that of the autorelease calls, c, a, b, and not that of creation.
    EXPECT_EQ(g_destroyed, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(AutoreleasePool::current().size(), 0u);
}

TEST_F(RefTest, AddedTwiceIsReleasedTwice) {
    auto* o = new Tracked(7);
    // Raises the count to 2 to match the two pool entries, as the drain releases once per entry.
    o->retain();
    o->autorelease();
    o->autorelease();
    AutoreleasePool::current().drain();
    EXPECT_EQ(g_destroyed, std::vector<int>{7});
}

TEST_F(RefTest, RetainedObjectSurvivesDrain) {
    auto* o = new Tracked(4);
    o->autorelease();
    o->retain();
    AutoreleasePool::current().drain();
    EXPECT_TRUE(g_destroyed.empty());
    // The count was 2 after retain; the drain took the pool's share and left the caller's.
    EXPECT_EQ(o->getReferenceCount(), 1u);
    o->release();
    EXPECT_EQ(g_destroyed, std::vector<int>{4});
}

TEST_F(RefTest, DeletedWhileInPoolIsForgotten) {
    basetest::LogCapture capture;
    auto* o = new Tracked(9);
    o->autorelease();
    delete o; // misuse, but the next drain must not touch freed memory
    EXPECT_FALSE(AutoreleasePool::current().contains(o));
    EXPECT_TRUE(capture.has({"autorelease pool"})) << capture.dump();
    AutoreleasePool::current().drain();
    EXPECT_EQ(g_destroyed, std::vector<int>{9});
}

TEST_F(RefTest, RefPtrOwnsOneReference) {
    auto* raw = new Tracked(5);
    {
        // Construction from a raw pointer adds a reference and does not take over the one from
        // new, so the release at the end is still due.
        RefPtr<Tracked> p(raw);
        EXPECT_EQ(raw->getReferenceCount(), 2u);
        RefPtr<Tracked> copy = p;
        EXPECT_EQ(raw->getReferenceCount(), 3u);
        // A move hands the reference on: the count stays at 3 and the source becomes empty.
        RefPtr<Tracked> moved = std::move(copy);
        EXPECT_FALSE(copy); // NOLINT(bugprone-use-after-move)
        EXPECT_EQ(raw->getReferenceCount(), 3u);
        moved.reset();
        EXPECT_EQ(raw->getReferenceCount(), 2u);
        p = p; // self-assignment keeps the reference
        EXPECT_EQ(raw->getReferenceCount(), 2u);
    }
    EXPECT_EQ(raw->getReferenceCount(), 1u);
    raw->release();
    EXPECT_EQ(g_destroyed, std::vector<int>{5});
}

TEST_F(RefTest, RefPtrKeepsAutoreleasedObjectAlive) {
    RefPtr<Tracked> held;
    {
        auto* o = new Tracked(6);
        o->autorelease();
        // Assigning a raw pointer retains it, so the count is 2 before the drain and 1 after it.
        held = o;
    }
    AutoreleasePool::current().drain();
    EXPECT_TRUE(g_destroyed.empty());
    held.reset();
    EXPECT_EQ(g_destroyed, std::vector<int>{6});
}

} // namespace
