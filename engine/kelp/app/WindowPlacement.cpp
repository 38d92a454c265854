/*
 * Turns a window placement into lines of key=value text and back, and keeps that text in one file
 * inside a given folder. Loading reads the file and hands its text to the parser, which accepts it
 * whole or rejects it with a reason that goes to the log. Saving writes the formatted text to the
 * same path. Whatever is saved must stay within the parser's ranges, or the next load ignores it.
 */
#include "kelp/app/WindowPlacement.h"

#include "kelp/app/RunOptions.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include <filesystem>
#include <sstream>

namespace kelp {

namespace {
// Same bounds as --window; positions may be negative (a screen left of the
// primary one) but not absurd.
constexpr long long kMinSide = 64, kMaxSide = 16384, kMaxOffset = 100000;
} // namespace

// Keys may come in any order, and a repeated key keeps its last value. One bad line rejects the
// whole text, so a caller never gets a half-filled placement.
std::optional<WindowPlacement> WindowPlacement::parse(const std::string& text, std::string* why) {
    auto fail = [&](const std::string& reason) -> std::optional<WindowPlacement> {
        if (why) *why = reason;
        return std::nullopt;
    };
    WindowPlacement p;
    bool sawWidth = false, sawHeight = false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline strips only the '\n', so a file with CRLF endings would otherwise fail on the
        // number.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) return fail("line without '=': '" + line + "'");
        std::string key = line.substr(0, eq);
        // The number is checked before the key, so "title=abc" is reported as not a whole number,
        // not as an unknown key.
        auto v = parseInteger(line.substr(eq + 1));
        if (!v) return fail("'" + key + "' is not a whole number");
        if (key == "width" || key == "height") {
            // Checked while still a long long, so the cast to int below cannot overflow.
            if (*v < kMinSide || *v > kMaxSide) return fail("'" + key + "' out of range");
            (key == "width" ? p.width : p.height) = static_cast<int>(*v);
            (key == "width" ? sawWidth : sawHeight) = true;
        } else if (key == "x" || key == "y") {
            if (*v < -kMaxOffset || *v > kMaxOffset) return fail("'" + key + "' out of range");
            (key == "x" ? p.x : p.y) = static_cast<int>(*v);
        } else if (key == "fullscreen") {
            if (*v != 0 && *v != 1) return fail("'fullscreen' is neither 0 nor 1");
            p.fullscreen = *v == 1;
        } else {
            return fail("unknown key '" + key + "'");
        }
    }
    // The struct has default sides, so these flags are what tells a missing size from a given one.
    if (!sawWidth || !sawHeight) return fail("no width or no height");
    if (p.x.has_value() != p.y.has_value()) return fail("only one of x and y");
    return p;
}

// A position is written only as a pair, because parse rejects x without y.
std::string WindowPlacement::format() const {
    std::ostringstream out;
    out << "width=" << width << "\nheight=" << height << "\n";
    if (x && y) out << "x=" << *x << "\ny=" << *y << "\n";
    out << "fullscreen=" << (fullscreen ? 1 : 0) << "\n";
    return out.str();
}

std::optional<WindowPlacement> WindowPlacement::load(const std::string& folder) {
    if (folder.empty()) return std::nullopt;
    std::string path = (std::filesystem::path(folder) / kFileName).string();
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined counts as absent and
    // nothing is logged.
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    std::string why;
    auto p = parse(FileUtils::getInstance().getStringFromFile(path), &why);
    if (!p) log("WindowPlacement: ignoring %s (%s); the window opens at its default size", path.c_str(), why.c_str());
    return p;
}

bool WindowPlacement::save(const std::string& folder) const {
    // No folder means nowhere to save, which is not logged, unlike a failed write.
    if (folder.empty()) return false;
    std::string path = (std::filesystem::path(folder) / kFileName).string();
    if (FileUtils::getInstance().writeStringToFile(format(), path)) return true;
    log("WindowPlacement: cannot write %s", path.c_str());
    return false;
}

} // namespace kelp
