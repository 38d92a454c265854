#pragma once
// How far the pen moves over each cell of a character map. The cells of a
// map are fixed, but the characters drawn in them are not: a "1" centred in a
// cell as wide as a "0" would stand apart from its neighbours ("1 9"). So
// each cell is advanced by the width of what is drawn in it (its columns
// with any alpha), plus a small gap, never more than the cell; the glyph is
// drawn from those columns only. A cell drawn edge to edge keeps the cell
// width, and a blank cell (a space) keeps a third of it.
//
// Measured once per image and cell size from the image's own pixels and
// shared by every label of that map. Main thread only.
#include <memory>
#include <string>
#include <vector>

namespace kelp {

class Texture2D;

class CharMapSpacing {
public:
    struct Cell {
        int inkLeft = 0;  ///< first drawn column in the cell, pixels
        int inkWidth = 0; ///< drawn columns from there (0 for a blank cell)
        int advance = 0;  ///< how far the pen moves over it
    };

    /// The spacing of `texture`'s cells of cellWidth x cellHeight. Null when
    /// the image has no pixels to read (the label then keeps whole cells).
    static std::shared_ptr<const CharMapSpacing> forMap(const Texture2D& texture, int cellWidth, int cellHeight);
    /// Measures without the shared cache (tests, images without a path).
    static std::shared_ptr<const CharMapSpacing> measure(const Texture2D& texture, int cellWidth, int cellHeight);
    static void purgeCache();

    /// Cell `index` (left to right, top to bottom); a whole cell past the last.
    Cell cell(long index) const;
    size_t cellCount() const { return cells_.size(); }

private:
    int cellWidth_ = 0;
    std::vector<Cell> cells_;
};

} // namespace kelp
