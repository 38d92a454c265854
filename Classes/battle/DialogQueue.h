#pragma once
// The one line every dialog and hint over the battle waits in: gift and
// award dialogs, the boss's offer, the exit question, the phone-credit
// dialog, the settings panel and the tutorial's steps and hints. At most one of them is open;
// the others wait in the order they came, and the first one whose moment
// has come (ready) opens as soon as nothing of the line is open. One whose
// subject is gone (wanted turns false: the boss it offers to catch has left)
// never opens, and closes if it is open.
//
// The player's own request goes first (pushFirst): it waits ahead of the
// line, and one marked coversOpen (the exit question: Back must always be
// answered) opens at once, the open dialog set aside (hidden, its timers and
// touches paused) until the request closes, when it comes back as it was.
//
// A dialog that opens takes the input: a press that is down at that moment
// (it began on what now lies beneath) is cancelled, so its lift acts on
// nothing.
//
// The dialog is made only when its turn comes, so it shows the state of
// that moment. Main thread only.
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kelp {
class Node;
} // namespace kelp

class DialogQueue {
public:
    /// What waits in the line. Two entries of one kind and key never wait
    /// or show together.
    enum class Kind { Gift, Award, BossOffer, ExitQuestion, Credit, Step, ScreenStep, Hint, Settings };

    struct Entry {
        Kind kind = Kind::Gift;
        int key = 0; ///< a tutorial step's text, a gift's kind
        /// Builds the dialog and adds it to the scene; null: nothing opened
        /// (the entry is dropped).
        std::function<kelp::Node*()> open;
        /// Its moment has come (null: at once).
        std::function<bool()> ready;
        /// Its subject is still there (null: always).
        std::function<bool()> wanted;
        /// Closes it while open when its subject goes (null: taken off the scene).
        std::function<void(kelp::Node*)> dismiss;
        /// Opens over an open dialog, which waits aside until it closes.
        bool coversOpen = false;
    };

    DialogQueue() = default;
    DialogQueue(const DialogQueue&) = delete;
    DialogQueue& operator=(const DialogQueue&) = delete;
    ~DialogQueue();

    /// Joins the end of the line; false when one of its kind and key waits
    /// or shows already. It opens at once when its turn has come.
    bool push(Entry entry);
    /// The player's own request: ahead of everything waiting.
    bool pushFirst(Entry entry);
    /// Every frame (and after a push): notices a closed dialog, closes or
    /// drops what lost its subject, brings back what was set aside, and
    /// opens the next whose moment has come.
    void update();

    /// A dialog of the line is open (one set aside counts).
    bool isOpen() const { return isLive(open_) || !aside_.empty(); }
    /// Something the game opened holds the player's input.
    bool holdsInput() const { return isOpen(); }
    /// The open dialog (the top one), or null.
    kelp::Node* openDialog() const { return isLive(open_) ? open_.node : nullptr; }
    /// One of this kind (any key: -1) waits for its turn.
    bool isWaiting(Kind kind, int key = -1) const;
    /// One of this kind (any key: -1) waits or shows.
    bool has(Kind kind, int key = -1) const;
    size_t waitingCount() const { return waiting_.size(); }
    /// Forgets everything (the battle ends): nothing is closed or opened.
    void clear();

private:
    /// A dialog on the scene, and whether it has left it: the line holds
    /// no reference, so a dialog goes the moment it is closed, as before.
    struct Shown {
        kelp::Node* node = nullptr;
        std::shared_ptr<bool> gone;
    };
    struct Aside {
        Entry entry;
        Shown shown;
    };
    static bool isLive(const Shown& s) { return s.node && !*s.gone; }
    bool add(Entry entry, bool first);
    bool openEntry(Entry entry);
    void forgetOpen();

    std::deque<Entry> waiting_;
    Shown open_;
    Entry openEntry_;
    std::vector<Aside> aside_; ///< hidden and paused under a request
    bool updating_ = false;
};
