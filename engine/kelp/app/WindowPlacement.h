#pragma once
// Where the window was when the game last closed: its size and position in
// window points and whether it filled the screen. Kept by the engine in its
// own small file in the save folder ("window.txt"), apart from the game's
// key-value store, so a desktop player finds the window where they left it.
//
// The file is lines of "key=value": width, height, x, y, fullscreen (0/1).
// A missing file is no placement; a malformed one is logged once and
// ignored (the defaults apply) and is replaced at the next exit.
#include <optional>
#include <string>

namespace kelp {

struct WindowPlacement {
    int width = 960;
    int height = 540;
    std::optional<int> x, y; ///< unset: centred
    bool fullscreen = false;

    static constexpr const char* kFileName = "window.txt";

    /// Null with `why` filled when the text is not a whole, sane placement.
    static std::optional<WindowPlacement> parse(const std::string& text, std::string* why = nullptr);
    std::string format() const;

    /// The placement in `folder` (the save folder); null when absent or
    /// malformed (logged).
    static std::optional<WindowPlacement> load(const std::string& folder);
    /// Writes it atomically; false (logged) when it cannot.
    bool save(const std::string& folder) const;

    bool operator==(const WindowPlacement& o) const {
        return width == o.width && height == o.height && x == o.x && y == o.y && fullscreen == o.fullscreen;
    }
};

} // namespace kelp
