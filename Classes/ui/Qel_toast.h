#pragma once
// Short text notices that stack upward in the middle of the screen and go
// 2 s after they were shown.
//
// Every toast starts at y offset 0 and slides up one bar height (28) in
// 0.2 s. A new toast arriving while the newest running one is still below
// 30 first raises every running toast so that the newest sits at exactly 30,
// then slides them all up another 28; toasts shown at least 0.2 s apart thus
// end up 30 apart (28 of bar, 2 of spacing). The running list holds one
// reference to each toast until its close runs or destroyAll().
// Main thread only.
#include "kelp/scene/Layer.h"

#include <vector>

class Qel_toast : public kelp::Layer {
public:
    static constexpr int kBarHeight = 28;
    static constexpr int kSpacing = 2;
    static constexpr float kSlideTime = 0.2f;
    static constexpr float kLifeTime = 2.0f;
    static constexpr int kZOrder = 200;
    static constexpr int kBackgroundTag = 1;

    /// show(text, strlen(text)).
    static void show(const char* text);
    /// Adds a toast to the running scene; nothing for a null text or without a scene.
    static void show(const char* text, int length);
    /// Removes every running toast at once.
    static void destroyAll();
    /// The toasts on screen, oldest first.
    static const std::vector<Qel_toast*>& getRunningToasts() { return runningToastList; }

    using kelp::Layer::init;
    /// Builds the bar and its text; `length` is not used (the text ends at its NUL).
    virtual bool init(const char* text, int length);

    void MoveUp();
    void MoveEnd() {}
    void closeToastSchedule(float dt);

    int getStepHeight() const { return stepHeight; }

protected:
    int stepHeight = kBarHeight;

    static std::vector<Qel_toast*> runningToastList;
};
