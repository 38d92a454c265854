#pragma once
// The notice that the game is paused: it dims the window, says "paused" and
// waits for a tap to go on. The application shows it when the window loses
// the focus or the page is hidden; the director's tick holds meanwhile (the
// window still draws, so the notice shows). On the desktop the focus coming
// back goes on by itself; in the browser the player taps.
//
// It lives on the running scene above everything (kTag, kZ) and swallows
// every touch; Back goes on too, and nothing beneath sees that press.
#include "ui/MaskLayer.h"

class PausedLayer : public MaskLayer {
public:
    static constexpr int kTag = 90;
    static constexpr int kZ = 100000;

    /// Shows the notice over the running scene (once) and holds the tick.
    static void show();
    /// Removes the notice and lets the tick go on.
    static void goOn();
    /// The notice on screen, or null.
    static PausedLayer* getCurrent();

    bool init() override;
    void onKeyReleased(kelp::KeyCode code, kelp::Event* event) override;

protected:
    PausedLayer() = default;
    void onWindowResized() override;
    void place();

    kelp::Node* content = nullptr;
};
