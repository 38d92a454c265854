/*
 * Turns a texture laid out as a grid of equal cells into proportional spacing by finding which
 * columns of each cell hold visible pixels. forMap is the cached way in and calls measure on a
 * miss; cell then looks up the result by index, counted row by row from the top left. Results are
 * shared and const, so labels can hold them after the cache is purged.
 */
#include "kelp/ui/CharMapSpacing.h"

#include "kelp/textures/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace kelp {

namespace {
/// Alpha at or below this is the soft edge of the anti-aliasing, not a stroke.
constexpr uint8_t kInkAlpha = 24;

using Key = std::tuple<std::string, int, int, int, int, uint32_t>;
std::map<Key, std::shared_ptr<const CharMapSpacing>>& cache() {
    static std::map<Key, std::shared_ptr<const CharMapSpacing>> c;
    return c;
}
} // namespace

std::shared_ptr<const CharMapSpacing> CharMapSpacing::measure(const Texture2D& texture, int cellWidth, int cellHeight) {
    const int w = texture.getPixelsWide(), h = texture.getPixelsHigh();
    // Also keeps the divisions below from dividing by zero and ensures at least one whole cell.
    if (cellWidth <= 0 || cellHeight <= 0 || w < cellWidth || h < cellHeight) return nullptr;
    const std::vector<uint8_t>& px = texture.getPixels();
    // The loops index by the declared size, so a shorter buffer would be read past its end.
    if (px.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return nullptr;
    auto out = std::make_shared<CharMapSpacing>();
    out->cellWidth_ = cellWidth;
    // A gap of about a fourteenth of the cell between two drawn characters:
    // two pixels in a 28-pixel cell, so outlines do not touch.
    const int gap = std::max(1, static_cast<int>(std::lround(cellWidth / 14.0)));
    // Partial cells at the right and bottom are ignored: a width of 100 with 28-pixel cells gives
    // 3 columns.
    const int cols = w / cellWidth, rows = h / cellHeight;
    out->cells_.reserve(static_cast<size_t>(cols) * static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Start values no pixel can produce; last stays -1 when the cell has no ink.
            int first = cellWidth, last = -1;
            for (int y = r * cellHeight; y < (r + 1) * cellHeight; ++y) {
                const uint8_t* line = px.data() + (static_cast<size_t>(y) * static_cast<size_t>(w)) * 4;
                for (int x = 0; x < cellWidth; ++x) {
                    if (line[(static_cast<size_t>(c * cellWidth + x)) * 4 + 3] > kInkAlpha) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
                }
            }
            Cell cell;
            if (last < 0) {
                // A blank cell, such as a space, advances a third of its width: 9 for a 28-pixel
                // cell.
                cell.advance = std::max(1, cellWidth / 3);
            } else {
                cell.inkLeft = first;
                cell.inkWidth = last - first + 1;
                // With a 28-pixel cell, ink in columns 5 to 16 is 12 wide and advances 14; ink 27
                // wide would give 29 and is capped at 28.
                cell.advance = std::min(cellWidth, cell.inkWidth + gap);
            }
            out->cells_.push_back(cell);
        }
    }
    return out;
}

std::shared_ptr<const CharMapSpacing> CharMapSpacing::forMap(const Texture2D& texture, int cellWidth, int cellHeight) {
    // Without a path nothing identifies the texture across calls, so it is measured each time.
    if (texture.getPath().empty()) return measure(texture, cellWidth, cellHeight);
    // The version is part of the key, so changed pixels are measured again; entries for older
    // versions stay until purgeCache.
    Key key{texture.getPath(), texture.getPixelsWide(), texture.getPixelsHigh(), cellWidth,
            cellHeight,        texture.getVersion()};
    auto found = cache().find(key);
    if (found != cache().end()) return found->second;
    auto made = measure(texture, cellWidth, cellHeight);
    // An image without pixels is not remembered: it may have them next time.
    if (made) cache().emplace(std::move(key), made);
    return made;
}

void CharMapSpacing::purgeCache() { cache().clear(); }

CharMapSpacing::Cell CharMapSpacing::cell(long index) const {
    // An index outside the grid, negative ones included, gets the full cell width, as in
    // fixed-width spacing.
    if (index >= 0 && static_cast<size_t>(index) < cells_.size()) return cells_[static_cast<size_t>(index)];
    Cell whole;
    whole.inkWidth = cellWidth_;
    whole.advance = cellWidth_;
    return whole;
}

} // namespace kelp
