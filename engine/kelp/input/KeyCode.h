#pragma once
// Keys the engine reports. The desktop maps Escape to KEY_BACK (the phone's
// back button) and also reports KEY_ESCAPE for it.
namespace kelp {

enum class KeyCode {
    KEY_NONE = 0,
    KEY_BACK,
    KEY_MENU,
    KEY_ESCAPE,
    KEY_ENTER,
    KEY_SPACE,
    KEY_BACKSPACE,
    KEY_TAB,
    KEY_DELETE,
    KEY_INSERT,
    KEY_HOME,
    KEY_END,
    KEY_PG_UP,
    KEY_PG_DOWN,
    KEY_LEFT_ARROW,
    KEY_RIGHT_ARROW,
    KEY_UP_ARROW,
    KEY_DOWN_ARROW,
    KEY_SHIFT,
    KEY_CTRL,
    KEY_ALT,
    KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
    KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
    KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
    KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
    KEY_MINUS,
    KEY_EQUAL,
    KEY_COMMA,
    KEY_PERIOD,
    KEY_SLASH,
};

/// "KEY_BACK", ... for log lines.
const char* keyCodeName(KeyCode code);

} // namespace kelp
