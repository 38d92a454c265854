/*
 * Keeps two lists of shared entries, updates and keyed timers, and fires them from update(), which
 * then ticks the action manager. Removal takes two steps: an entry is flagged as removed, and
 * purge() erases flagged entries only while no tick is running. update() walks copies of the
 * lists, so call-backs can change the originals, and shared ownership keeps an entry alive until
 * the copy is gone. Pausing is stored per target rather than per entry, so it covers a target's
 * timers and its update together.
 */
#include "kelp/scheduler/Scheduler.h"

#include "kelp/actions/ActionManager.h"
#include "kelp/base/Log.h"

#include <algorithm>

namespace kelp {

namespace {
// Lets a timer fire on the frame its interval is reached despite float
// accumulation (6 x 1/60 is a hair under 0.1).
constexpr double kEpsilon = 1e-6;
} // namespace

// elapsed counts towards the current threshold: delay while nothing has fired and delay is
// positive, interval after that. fired includes the first call, and the timer ends once it exceeds
// repeat, so repeat 2 gives three calls.
struct Scheduler::Timer {
    void* target = nullptr;
    std::string key;
    Callback callback;
    double interval = 0;
    double delay = 0;
    unsigned repeat = 0;
    double elapsed = 0;
    unsigned fired = 0;
    bool removed = false;
};

// The list and a tick's snapshot share the entry, so setting removed through the list also stops
// the snapshot from firing it.
struct Scheduler::UpdateEntry {
    void* target = nullptr;
    int priority = 0;
    Callback callback;
    bool removed = false;
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    if (actionManager_) actionManager_->release();
}

void Scheduler::setActionManager(ActionManager* manager) {
    // Retaining first keeps the manager alive when the one already attached is passed in again.
    if (manager) manager->retain();
    if (actionManager_) actionManager_->release();
    actionManager_ = manager;
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (!callback) return;
    if (key.empty()) {
        log("Scheduler::schedule: empty key ignored");
        return;
    }
    for (auto& t : timers_)
        if (!t->removed && t->target == target && t->key == key) {
            // The old timer is flagged, not edited in place, so a running tick stops firing it.
            // Its replacement goes to the end of the list and so fires after the timers already
            // there.
            t->removed = true;
            needsPurge_ = true;
        }
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->key = key;
    t->callback = callback;
    t->interval = interval > 0 ? interval : 0;
    t->delay = delay > 0 ? delay : 0;
    t->repeat = repeat;
    timers_.push_back(std::move(t));
    // A pause state already recorded for the target wins over the argument. After pauseTarget(), a
    // timer scheduled with paused false still waits for resumeTarget().
    if (!paused_.count(target)) paused_[target] = paused;
    if (!ticking_ && needsPurge_) purge();
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, bool paused, const std::string& key) {
    schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::scheduleOnce(const Callback& callback, void* target, float delay, const std::string& key) {
    // Repeat 0 makes the first firing the last. With a positive delay that firing comes when the
    // delay has run out; with none it comes on the next tick and receives the frame's dt.
    schedule(callback, target, 0.0f, 0u, delay, false, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    for (auto& t : timers_)
        if (!t->removed && t->target == target && t->key == key) {
            t->removed = true;
            needsPurge_ = true;
        }
    // During a tick the flag alone is enough, and update() purges at its end.
    if (!ticking_) purge();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    for (auto& t : timers_)
        if (!t->removed && t->target == target && t->key == key) return true;
    return false;
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, const Callback& callback) {
    if (!callback) return;
    for (auto& u : updates_)
        if (!u->removed && u->target == target) {
            u->removed = true;
            needsPurge_ = true;
        }
    auto e = std::make_shared<UpdateEntry>();
    e->target = target;
    e->priority = priority;
    e->callback = callback;
    // upper_bound places the entry after those of equal priority, which keeps scheduling order
    // among equals. With priorities 0, 0, 5 in the list, a new 0 goes in at index 2.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                [](int p, const std::shared_ptr<UpdateEntry>& x) { return p < x->priority; });
    updates_.insert(pos, std::move(e));
    if (!paused_.count(target)) paused_[target] = paused;
    if (!ticking_ && needsPurge_) purge();
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto& u : updates_)
        if (!u->removed && u->target == target) {
            u->removed = true;
            needsPurge_ = true;
        }
    if (!ticking_) purge();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    for (auto& u : updates_)
        if (!u->removed && u->target == target) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto& t : timers_)
        if (t->target == target && !t->removed) {
            t->removed = true;
            needsPurge_ = true;
        }
    for (auto& u : updates_)
        if (u->target == target && !u->removed) {
            u->removed = true;
            needsPurge_ = true;
        }
    // The pause state goes too, so a later schedule for this target, or for a new object at the
    // same address, follows its own paused argument.
    paused_.erase(target);
    if (!ticking_) purge();
}

void Scheduler::unscheduleAll() {
    for (auto& t : timers_) t->removed = true;
    for (auto& u : updates_) u->removed = true;
    needsPurge_ = true;
    paused_.clear();
    if (!ticking_) purge();
}

// Recorded even when the target has nothing scheduled, so it also holds for what is scheduled
// later.
void Scheduler::pauseTarget(void* target) { paused_[target] = true; }

void Scheduler::resumeTarget(void* target) {
    auto it = paused_.find(target);
    if (it != paused_.end()) it->second = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = paused_.find(target);
    return it != paused_.end() && it->second;
}

void Scheduler::purge() {
    if (!needsPurge_) return;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->removed; }),
                  timers_.end());
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const auto& u) { return u->removed; }),
                   updates_.end());
    needsPurge_ = false;
}

void Scheduler::update(float dtIn) {
    const float dt = dtIn * timeScale_;
    // A call-back may call update() again. Only the outermost call clears ticking_ and purges, so
    // a nested one cannot end the tick early.
    const bool outer = !ticking_;
    ticking_ = true;

    // Snapshots of both lists first: whatever is scheduled from inside a
    // call-back (an update scheduling a timer, too) waits for the next tick.
    std::vector<std::shared_ptr<UpdateEntry>> updateSnapshot = updates_;
    std::vector<std::shared_ptr<Timer>> timerSnapshot = timers_;

    // 1. updates by priority.
    {
        std::vector<std::shared_ptr<UpdateEntry>>& snapshot = updateSnapshot;
        for (auto& u : snapshot) {
            if (u->removed || isTargetPaused(u->target)) continue;
            Callback cb = u->callback; // the entry may be replaced from inside
            cb(dt);
        }
    }

    // 2. interval timers in scheduling order, catching up on long frames.
    {
        std::vector<std::shared_ptr<Timer>>& snapshot = timerSnapshot;
        for (auto& t : snapshot) {
            if (t->removed || isTargetPaused(t->target)) continue;
            t->elapsed += dt;
            // Both conditions are tested again after each firing, because the call-back may
            // unschedule the timer or pause its target. With an interval of 0.1 and a dt of 0.25
            // the loop fires twice and carries 0.05 into the next frame.
            while (!t->removed && !isTargetPaused(t->target)) {
                const bool inDelay = t->fired == 0 && t->delay > 0;
                if (!inDelay && t->interval <= 0) {
                    // Every frame: one call with the frame's dt.
                    t->elapsed = 0;
                    ++t->fired;
                    bool last = t->repeat != REPEAT_FOREVER && t->fired > t->repeat;
                    if (last) {
                        // Flagged before the call, so isScheduled() is already false inside a
                        // timer's last call-back.
                        t->removed = true;
                        needsPurge_ = true;
                    }
                    Callback cb = t->callback;
                    cb(dt);
                    break;
                }
                const double threshold = inDelay ? t->delay : t->interval;
                if (t->elapsed + kEpsilon < threshold) break;
                t->elapsed -= threshold;
                // The tolerance can let a timer fire a hair early, which leaves a tiny negative
                // remainder.
                if (t->elapsed < 0) t->elapsed = 0;
                ++t->fired;
                bool last = t->repeat != REPEAT_FOREVER && t->fired > t->repeat;
                if (last) {
                    t->removed = true;
                    needsPurge_ = true;
                }
                Callback cb = t->callback;
                cb(static_cast<float>(threshold));
                if (last) break;
            }
        }
    }

    if (outer) {
        ticking_ = false;
        purge();
    }

    // 3. actions, after the timers.
    if (actionManager_) {
        ActionManager* am = actionManager_;
        // The extra reference keeps the manager alive if something run from its update replaces or
        // detaches it here. The tick is already closed for an outermost call, so unscheduling from
        // an action purges at once.
        am->retain();
        am->update(dt);
        am->release();
    }
}

size_t Scheduler::getTimerCount() const {
    size_t n = 0;
    // Flagged timers stay in the list until the purge, so they are left out of the count.
    for (auto& t : timers_) n += t->removed ? 0 : 1;
    return n;
}

size_t Scheduler::getUpdateCount() const {
    size_t n = 0;
    for (auto& u : updates_) n += u->removed ? 0 : 1;
    return n;
}

} // namespace kelp
