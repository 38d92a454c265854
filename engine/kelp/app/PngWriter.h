#pragma once
// PNG files of RGBA pixels (screenshots, generated test atlases).
#include <cstdint>
#include <string>
#include <vector>

namespace kelp {

/// Writes `width` x `height` RGBA8 pixels, top row first, to `path`.
/// The file appears complete or not at all (written beside it, then
/// renamed). Only a regular file or nothing at `path` is replaced: a link, a
/// folder or a device node there is left alone. Returns false with a log
/// line on failure.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba);
/// Null when `path` is absent or a regular file (not followed if a link);
/// otherwise what it is, for a message: "a symbolic link", "a folder", ...
const char* notRegularFileKind(const std::string& path);
inline bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    return rgba.size() >= static_cast<size_t>(width) * height * 4 && writePng(path, width, height, rgba.data());
}

} // namespace kelp
