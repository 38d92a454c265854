/*
 * Runs the application's frames in a blocking loop on the calling thread, sleeping off whatever
 * remains of each frame's interval.
 */
#include "kelp/platform/FrameLoop.h"

#include "kelp/app/Application.h"
#include "kelp/app/Director.h"
#include <chrono>
#include <thread>

namespace kelp::platform {

void prepareRun(GLContextAttrs&) {}

bool keepsWindowPlacement() { return true; }

bool pageCoversGame() { return false; }

int runFrameLoop(Application& app) {
    using Clock = std::chrono::steady_clock;
    while (true) {
        const auto frameStart = Clock::now();
        const Application::FrameStep step = app.runFrame();
        if (step == Application::FrameStep::Done) break;
        if (step == Application::FrameStep::Idle) {
            // Background: wait for the window to come back.
            if (GLView* view = app.getGLView())
                view->waitEvents(50);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Skips the pacing below; the wait above already keeps an idle loop from spinning.
            continue;
        }
        // With a fixed step, frames run back to back.
        if (!app.getRunOptions().fixedDt) {
            const double interval = Director::getInstance()->getAnimationInterval();
            // Counted from the frame's start, so work time is included: at 0.020 s, a 5 ms frame
            // sleeps about 15 ms. An overrun is not made up later.
            const auto due =
                frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
            if (Clock::now() < due) std::this_thread::sleep_until(due);
        }
    }
    return app.finishRun();
}

} // namespace kelp::platform
