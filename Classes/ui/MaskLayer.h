#pragma once
// The base of every modal dialog: a full-screen black layer at opacity 150
// that dims what lies beneath. It registers no touch listener itself; each
// dialog registers a swallowing one-by-one listener whose touch-began
// returns true, so nothing beneath an open dialog is touched. Back only logs
// here (no start-up delay): dialogs close through their own buttons. When
// the window changes shape the dimming follows it and the dialog is told
// (onWindowResized) so it can place its content again.
#include "kelp/scene/Layer.h"

namespace kelp {
class Event;
class Touch;
enum class KeyCode;
} // namespace kelp

class MaskLayer : public kelp::LayerColor {
public:
    /// Told the dialog's parent when a touch reaches the mask's default handler.
    using TouchBackFunc = void (*)(kelp::Node* parent);

    static MaskLayer* create();
    bool init() override;

    /// Calls onKeyBackClicked(), then logs "back handle by Mask Layer".
    virtual void keyBackClicked2();
    /// Default: logs "back handle by Mask Layer".
    virtual void onKeyBackClicked();
    virtual void onKeyReleased(kelp::KeyCode code, kelp::Event* event);
    /// Default: logs, tells touchBackFunc the parent, claims the touch.
    virtual bool onTouchBegan(kelp::Touch* touch, kelp::Event* event);

    void SetTouchbackFunc(TouchBackFunc func) { touchBackFunc = func; }

protected:
    /// The window changed shape; the mask already covers the new one.
    virtual void onWindowResized() {}

    TouchBackFunc touchBackFunc = nullptr;
};
