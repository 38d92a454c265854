#include "battle/DialogQueue.h"

#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/scene/Node.h"

#include <algorithm>
#include <utility>

namespace {

bool wanted(const DialogQueue::Entry& e) { return !e.wanted || e.wanted(); }
bool ready(const DialogQueue::Entry& e) { return !e.ready || e.ready(); }
bool matches(const DialogQueue::Entry& e, DialogQueue::Kind kind, int key) {
    return e.kind == kind && (key == -1 || e.key == key);
}

/// An empty child of an open dialog that says when the dialog leaves the
/// scene or is destroyed.
class Watch : public kelp::Node {
public:
    explicit Watch(std::shared_ptr<bool> gone) : gone(std::move(gone)) {}
    ~Watch() override { *gone = true; }
    void onExit() override {
        kelp::Node::onExit();
        *gone = true;
    }

private:
    std::shared_ptr<bool> gone;
};

} // namespace

DialogQueue::~DialogQueue() { clear(); }

void DialogQueue::clear() {
    waiting_.clear();
    forgetOpen();
    aside_.clear();
}

void DialogQueue::forgetOpen() {
    open_ = Shown{};
    openEntry_ = Entry{};
}

bool DialogQueue::isWaiting(Kind kind, int key) const {
    return std::any_of(waiting_.begin(), waiting_.end(), [&](const Entry& e) { return matches(e, kind, key); });
}

bool DialogQueue::has(Kind kind, int key) const {
    if (isLive(open_) && matches(openEntry_, kind, key)) return true;
    for (const Aside& a : aside_) {
        if (isLive(a.shown) && matches(a.entry, kind, key)) return true;
    }
    return isWaiting(kind, key);
}

bool DialogQueue::push(Entry entry) { return add(std::move(entry), false); }

bool DialogQueue::pushFirst(Entry entry) { return add(std::move(entry), true); }

bool DialogQueue::add(Entry entry, bool first) {
    if (!entry.open || has(entry.kind, entry.key)) {
        // The same one waits already: its turn may have come meanwhile.
        update();
        return false;
    }
    if (first) {
        waiting_.push_front(std::move(entry));
    } else {
        waiting_.push_back(std::move(entry));
    }
    update();
    return true;
}

bool DialogQueue::openEntry(Entry entry) {
    kelp::Node* node = entry.open();
    if (!node) return false;
    auto gone = std::make_shared<bool>(false);
    auto* watch = new Watch(gone);
    watch->autorelease();
    node->addChild(watch);
    open_ = Shown{node, gone};
    openEntry_ = std::move(entry);
    // What the finger pressed before the dialog came lies beneath it now:
    // its lift must not act there.
    if (kelp::Director* director = kelp::Director::getInstance()) {
        if (kelp::EventDispatcher* touches = director->getEventDispatcher()) touches->cancelAllTouches();
    }
    return true;
}

void DialogQueue::update() {
    // Re-entry (a dialog that opens or closes another one as it opens) is
    // picked up by the loop below, not by a nested pass.
    if (updating_) return;
    updating_ = true;
    for (bool again = true; again;) {
        again = false;
        // The open dialog closed itself (its buttons, its time).
        if (open_.node && !isLive(open_)) forgetOpen();
        // Its subject gone: it closes unanswered.
        if (isLive(open_) && !wanted(openEntry_)) {
            kelp::Node* node = open_.node;
            if (openEntry_.dismiss) {
                openEntry_.dismiss(node);
            } else {
                node->removeFromParentAndCleanup(true);
            }
            if (!isLive(open_)) forgetOpen();
        }
        // A request that covered it is answered: the covered one comes back.
        if (!isLive(open_) && !aside_.empty()) {
            Aside back = std::move(aside_.back());
            aside_.pop_back();
            if (isLive(back.shown)) {
                if (wanted(back.entry)) {
                    back.shown.node->setVisible(true);
                    back.shown.node->resume();
                    open_ = back.shown;
                    openEntry_ = std::move(back.entry);
                } else {
                    back.shown.node->removeFromParentAndCleanup(true);
                }
            }
            again = true;
            continue;
        }
        // Waiting entries whose subject went never open.
        waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), [](const Entry& e) { return !wanted(e); }),
                       waiting_.end());
        // The first entry whose moment has come.
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
            if (isLive(open_) && !it->coversOpen) continue;
            if (!ready(*it)) continue;
            Entry entry = std::move(*it);
            waiting_.erase(it);
            if (isLive(open_)) {
                // Set aside under the request, as it is.
                open_.node->setVisible(false);
                open_.node->pause();
                aside_.push_back(Aside{std::move(openEntry_), open_});
                forgetOpen();
            }
            if (!openEntry(std::move(entry))) kelp::log("dialog queue: a dialog could not be made");
            again = true;
            break;
        }
    }
    updating_ = false;
}
