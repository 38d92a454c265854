#pragma once
// The one place in the middle of the battle where a banner shows: the
// big-catch tip, the boss announcement, the notices of an escaped boss and
// of arriving phone-credit fish, and the stage change's caption (drawn by the
// wave). One banner at a time, by rank:
//   stage caption 4 > boss announcement = escape 3 > credit notice 2 > tip 1.
// A banner of higher rank than the one showing cuts it (its hide runs at
// once), and so does a newer one of the same kind (a second credit notice
// renews the first). Any other of equal or lower rank waits until the board
// is free, highest
// rank first and then in the order posted; a big-catch tip does not wait
// but is dropped, as a second tip always was (a catch of a while ago is no
// news). Pure bookkeeping: the owner builds and removes the nodes in the
// banner's show and hide, and calls update() every frame.
#include <deque>
#include <functional>
#include <optional>

class BannerBoard {
public:
    enum class Kind { Tip, CreditNotice, BossCome, Runaway, StageCaption };

    struct Banner {
        Kind kind = Kind::Tip;
        float seconds = 1.0f;       ///< how long it shows once it is up
        std::function<void()> show; ///< builds it (may be empty)
        std::function<void()> hide; ///< removes it: at its end, when cut, or on clear()
    };

    enum class Posted { Shown, Queued, Dropped };

    static int rank(Kind kind);

    Posted post(Banner banner);
    /// Counts down the banner showing; at its end it hides and the next one shows.
    void update(float dt);
    /// The kind showing, if any.
    std::optional<Kind> showing() const;
    bool isShowing(Kind kind) const { return showing() == kind; }
    size_t waiting() const { return queue_.size(); }
    /// Ends the banner showing now if it is of `kind` (the next one shows).
    void end(Kind kind);
    /// Hides the banner showing and forgets the waiting ones.
    void clear();
    /// Forgets everything without hiding anything (the owner is going away).
    void abandon() {
        queue_.clear();
        current_.reset();
    }

private:
    void start(Banner banner);
    void finishCurrent();

    std::optional<Banner> current_;
    float left_ = 0.0f;
    std::deque<Banner> queue_;
};
