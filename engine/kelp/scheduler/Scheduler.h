#pragma once
// Per-frame updates and interval timers, ticked once per frame by the director.
//
// Order within update(dt) (dt already multiplied by the time scale):
//   1. update call-backs by priority, lower first; equal priorities in the
//      order they were scheduled;
//   2. interval timers in the order they were scheduled;
//   3. the action manager (if one is attached).
// Timers: a timer first fires when `delay` has elapsed (or `interval` when
// delay is 0), then every `interval`. It catches up: when a frame is longer
// than the interval it fires once per elapsed interval, and the remainder
// carries into the next frame, so no time is lost. Elapsed time is compared
// with a tolerance of 1 microsecond, so a 0.1 s timer fires on exactly every
// 6th frame of 1/60 s. The call-back receives the interval (the time its
// firing stands for); an interval of 0 fires once per frame with dt.
// `repeat` counts the firings after the first: 0 = once, REPEAT_FOREVER = for ever.
//
// Re-entry: call-backs may schedule or unschedule anything (themselves
// included). A call-back unscheduled during the tick does not fire again in
// it; one scheduled during the tick first runs in the next tick. Paused
// targets are skipped but keep their elapsed time.
#include "kelp/base/Ref.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelp {

class ActionManager;

class Scheduler : public Ref {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;
    /// Priority the action manager would have if it were an update (kept for reference).
    static constexpr int PRIORITY_SYSTEM = -2147483647 - 1;

    Scheduler();
    ~Scheduler() override;

    /// Replaces an existing timer of the same target and key (its elapsed time restarts).
    void schedule(const Callback& callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    /// For ever, no delay.
    void schedule(const Callback& callback, void* target, float interval, bool paused, const std::string& key);
    void scheduleOnce(const Callback& callback, void* target, float delay, const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    /// One update call-back per target; scheduling again changes the priority/call-back.
    void scheduleUpdate(void* target, int priority, bool paused, const Callback& callback);
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        scheduleUpdate(target, priority, paused, [target](float dt) { target->update(dt); });
    }
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(const void* target) const;

    /// Timers and the update of one target.
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    /// Ticked after the timers in update().
    void setActionManager(ActionManager* manager);
    ActionManager* getActionManager() const { return actionManager_; }

    /// One frame (see the order above).
    void update(float dt);

    size_t getTimerCount() const;
    size_t getUpdateCount() const;

private:
    struct Timer;
    struct UpdateEntry;
    void purge();

    std::vector<std::shared_ptr<UpdateEntry>> updates_; ///< sorted by priority, then order
    std::vector<std::shared_ptr<Timer>> timers_;        ///< in scheduling order
    std::unordered_map<const void*, bool> paused_;      ///< targets paused explicitly
    float timeScale_ = 1.0f;
    ActionManager* actionManager_ = nullptr;
    uint64_t serial_ = 0;
    bool ticking_ = false;
    bool needsPurge_ = false;
};

} // namespace kelp
