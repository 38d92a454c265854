// The banner rule: one banner at a time; a higher rank (or a newer one of
// the same kind) cuts the one showing, an equal or lower one waits (highest rank first, then in order), and a
// big-catch tip that cannot show at once is dropped.
#include "battle/BannerBoard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = BannerBoard::Kind;

// Drives a BannerBoard with timed posts and compares what it did with an expected list of show and
// hide calls. Recorder makes banners whose callbacks write to its log, using nameOf for the words.
// The table test posts each entry when its time comes, steps the board at 60 updates a second, and
// checks both the answer to each post and the final log. The second test never calls update, so
// what it sees is the immediate effect of post, end, clear and abandon.
const char* nameOf(Kind k) {
    switch (k) {
    case Kind::Tip: return "tip";
    case Kind::CreditNotice: return "credit";
    case Kind::BossCome: return "boss";
    case Kind::Runaway: return "runaway";
    case Kind::StageCaption: return "caption";
    }
    return "?";
}

struct Recorder {
    std::vector<std::string> log;
    // The callbacks keep the recorder's address, so it must stay in place and outlive the banners
    // it made. The tests declare it before the board for that reason: it is then destroyed after
    // the board.
    BannerBoard::Banner make(Kind k, float seconds) {
        BannerBoard::Banner b;
        b.kind = k;
        b.seconds = seconds;
        b.show = [this, k] { log.push_back(std::string("show ") + nameOf(k)); };
        b.hide = [this, k] { log.push_back(std::string("hide ") + nameOf(k)); };
        return b;
    }
};

TEST(BannerBoard, OneBannerAtATimeByRank) {
    struct Post {
        float at; // seconds since the start
        Kind kind;
        float seconds;
        BannerBoard::Posted expect;
    };
    struct Case {
        const char* name;
        std::vector<Post> posts;
        // Must be long enough for the waiting banners to finish too, because the board has to be
        // empty at the end. In the rank case the second runaway ends at 1.3 s, the boss at 2.3 s
        // and the credit notice at 3.3 s, well inside 5.
        float runFor;
        std::vector<std::string> log;
    };
    // Tips are the exception to renewal by the same kind: a second tip is dropped while the first
    // one shows, whereas a second credit notice or runaway cuts the first. A banner that was cut
    // does not come back, so its hide appears once and no second show follows.
    const Case cases[] = {
        {"a tip alone shows for its time",
         {{0, Kind::Tip, 1, BannerBoard::Posted::Shown}},
         2,
         {"show tip", "hide tip"}},
        {"a second tip while one shows is dropped",
         {{0, Kind::Tip, 1, BannerBoard::Posted::Shown}, {0.5f, Kind::Tip, 1, BannerBoard::Posted::Dropped}},
         3,
         {"show tip", "hide tip"}},
        {"the boss announcement cuts a tip",
         {{0, Kind::Tip, 1, BannerBoard::Posted::Shown}, {0.5f, Kind::BossCome, 2, BannerBoard::Posted::Shown}},
         3,
         {"show tip", "hide tip", "show boss", "hide boss"}},
        {"a tip during the announcement is dropped",
         {{0, Kind::BossCome, 2, BannerBoard::Posted::Shown}, {1, Kind::Tip, 1, BannerBoard::Posted::Dropped}},
         3,
         {"show boss", "hide boss"}},
        {"a newer notice of the same kind renews it",
         {{0, Kind::CreditNotice, 1.5f, BannerBoard::Posted::Shown},
          {1, Kind::CreditNotice, 1.5f, BannerBoard::Posted::Shown}},
         3,
         {"show credit", "hide credit", "show credit", "hide credit"}},
        {"a credit notice waits for the announcement",
         {{0, Kind::BossCome, 2, BannerBoard::Posted::Shown},
          {0.5f, Kind::CreditNotice, 1.5f, BannerBoard::Posted::Queued}},
         4,
         {"show boss", "hide boss", "show credit", "hide credit"}},
        {"waiting banners go by rank, then in order",
         {{0, Kind::Runaway, 1, BannerBoard::Posted::Shown},
          {0.1f, Kind::CreditNotice, 1, BannerBoard::Posted::Queued},
          {0.2f, Kind::BossCome, 1, BannerBoard::Posted::Queued},
          {0.3f, Kind::Runaway, 1, BannerBoard::Posted::Shown}},
         5,
         {"show runaway", "hide runaway", "show runaway", "hide runaway", "show boss", "hide boss", "show credit",
          "hide credit"}},
        {"the stage caption cuts anything and nothing shows over it",
         {{0, Kind::CreditNotice, 1.5f, BannerBoard::Posted::Shown},
          {0.5f, Kind::StageCaption, 1.5f, BannerBoard::Posted::Shown},
          {1, Kind::Tip, 1, BannerBoard::Posted::Dropped},
          {1.2f, Kind::BossCome, 1, BannerBoard::Posted::Queued}},
         4,
         {"show credit", "hide credit", "show caption", "hide caption", "show boss", "hide boss"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder rec;
        BannerBoard board;
        const float dt = 1.0f / 60.0f;
        size_t next = 0;
        for (float t = 0; t < c.runFor; t += dt) {
            // The time is a sum of rounded steps and can land just under a post's moment; the
            // small slack keeps that post from slipping a frame. Entries are taken in table order,
            // so their times must not go down.
            while (next < c.posts.size() && c.posts[next].at <= t + 1e-4f) {
                const Post& p = c.posts[next++];
                EXPECT_EQ(board.post(rec.make(p.kind, p.seconds)), p.expect) << "post " << next;
            }
            // Posting comes before the update, so a new banner's time starts to run in the same
            // pass.
            board.update(dt);
        }
        EXPECT_EQ(rec.log, c.log);
        EXPECT_FALSE(board.showing());
    }
}

TEST(BannerBoard, EndClearAndAbandon) {
    Recorder rec;
    BannerBoard board;
    // Nothing advances the time here, so the ten seconds cannot run out and only end can take the
    // caption down.
    board.post(rec.make(Kind::StageCaption, 10));
    board.post(rec.make(Kind::BossCome, 1));
    board.end(Kind::Tip); // not the one showing: nothing
    EXPECT_TRUE(board.isShowing(Kind::StageCaption));
    board.end(Kind::StageCaption); // the wave is over: the next one shows at once
    EXPECT_TRUE(board.isShowing(Kind::BossCome));
    // Ranks below the boss announcement now showing, so it has to wait.
    board.post(rec.make(Kind::CreditNotice, 1));
    EXPECT_EQ(board.waiting(), 1u);
    // Hides the banner that shows and discards the waiting one unseen, which is why the credit
    // notice is missing from the log below.
    board.clear();
    EXPECT_FALSE(board.showing());
    EXPECT_EQ(board.waiting(), 0u);
    const std::vector<std::string> want = {"show caption", "hide caption", "show boss", "hide boss"};
    EXPECT_EQ(rec.log, want);
    board.post(rec.make(Kind::Tip, 1));
    board.abandon(); // the owner goes: nothing is hidden through it any more
    EXPECT_FALSE(board.showing());
    // After clear the last entry would be "hide tip"; abandon forgets the banner without calling
    // its hide.
    EXPECT_EQ(rec.log.back(), "show tip");
}

} // namespace
