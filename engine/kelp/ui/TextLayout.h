#pragma once
// Text layout shared by the labels: UTF-8 helpers, line breaking to a width
// and placement of lines in a box. The measuring of a run of text is passed
// in, so the same rules serve TrueType labels and bitmap-font labels and are
// tested without fonts.
#include "kelp/math/Geometry.h"
#include <functional>
#include <string>
#include <vector>

namespace kelp {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

namespace utf8 {
/// Decodes UTF-8; malformed bytes become U+FFFD, one per bad byte.
std::u32string decode(const std::string& text);
std::string encode(const std::u32string& text);
std::string encode(char32_t c);
/// Number of code points.
size_t length(const std::string& text);
/// The text without its last code point ("" stays "").
std::string dropLast(const std::string& text);
/// Ideographs, kana, Hangul and full-width forms: each may start or end a line.
bool isCJK(char32_t c);
} // namespace utf8

/// Width in design units of a run of text on one line.
using MeasureFn = std::function<float(const std::u32string& run)>;

struct TextLine {
    std::u32string text; ///< without the break and without trailing spaces
    float width = 0.0f;
};

/// Splits at every '\n'; with maxWidth > 0 also wraps greedily: between
/// words (after spaces), next to CJK characters, and inside a word only when
/// the word alone is wider than the line. Spaces where a line wraps are
/// dropped. Every line holds at least one character unless the source line
/// was empty.
std::vector<TextLine> breakLines(const std::u32string& text, float maxWidth, const MeasureFn& measure);

/// Where each line goes in a label, bottom-left origin, y up.
struct TextBlock {
    Size size;                 ///< the label's content size
    std::vector<Vec2> origins; ///< per line: left end of the baseline box's bottom
};

/// Places lines of `lineHeight` in a box. With a fixed box (dims with both
/// sides > 0) the size is the box and lines align inside it (lines beyond the
/// bottom may lie outside; the caller clips). With only a width, the height
/// follows the lines. Without dims, the box is the widest line by the lines'
/// height. Horizontal alignment applies per line within the box width.
TextBlock placeLines(const std::vector<TextLine>& lines, float lineHeight, const Size& dims, TextHAlignment h,
                     TextVAlignment v);

} // namespace kelp
