/*
 * Turns UTF-8 into code points, splits them into lines and computes where each line sits in a box.
 * breakLines cuts the text at newlines and passes each non-empty source line to wrapLine when a
 * width is given; wrapLine joins unsplittable segments for as long as the measured run fits.
 * placeLines then needs only the widths of the resulting lines. Nothing here keeps state between
 * calls, and the caller's measure function is the only source of widths.
 */
#include "kelp/ui/TextLayout.h"
#include <algorithm>

namespace kelp {

namespace utf8 {

std::u32string decode(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length; 0 marks a stray continuation byte or an invalid
        // lead.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        if (len == 0 || i + len > n) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte; each continuation byte then adds six. E2 82 AC
        // goes 0x2, 0x82, 0x20AC.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Reject overlong forms, surrogates and values past U+10FFFF.
        static const char32_t minFor[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < minFor[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(U'\uFFFD');
            // Moves on by one byte only, so a valid character right after a broken sequence is
            // still read.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// A value above 0x10FFFF matches no branch and gives an empty string.
std::string encode(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c <= 0x10FFFF) {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
    return out;
}

std::string encode(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) out += encode(c);
    return out;
}

size_t length(const std::string& text) { return decode(text).size(); }

std::string dropLast(const std::string& s) {
    if (s.empty()) return s;
    size_t i = s.size() - 1;
    // Step back over continuation bytes, but at most three of them.
    size_t steps = 0;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80 && steps < 3) {
        --i;
        ++steps;
    }
    // If what we landed on does not start a sequence that long, drop one byte only.
    std::string tail = s.substr(i);
    // Keeps the result in step with decode, which counts each bad byte as one character. For 'a'
    // followed by a stray 0x80, the tail decodes to two code points, so just the 0x80 goes and 'a'
    // stays.
    if (decode(tail).size() != 1) return s.substr(0, s.size() - 1);
    return s.substr(0, i);
}

bool isCJK(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

} // namespace utf8

namespace {

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

std::u32string trimRight(const std::u32string& s) {
    size_t e = s.size();
    while (e > 0 && isSpace(s[e - 1])) --e;
    return s.substr(0, e);
}

// Pieces that may not be split across lines: a word with the spaces after
// it, or a single CJK character with the spaces after it.
std::vector<std::u32string> segments(const std::u32string& line) {
    std::vector<std::u32string> out;
    std::u32string cur;
    bool inSpaces = false;
    for (char32_t c : line) {
        // Tested before isCJK because U+3000 is in both sets and has to act as a space. Spaces
        // join the piece before them, so "ab cd" gives "ab " and "cd".
        if (isSpace(c)) {
            cur += c;
            inSpaces = true;
            continue;
        }
        // A new piece starts after spaces, before a CJK character and after one. The pieces joined
        // together give back the whole line.
        if (inSpaces || utf8::isCJK(c) || (!cur.empty() && utf8::isCJK(cur.back()))) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        }
        inSpaces = false;
        cur += c;
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

void wrapLine(const std::u32string& src, float maxWidth, const MeasureFn& measure, std::vector<TextLine>& out) {
    std::u32string line;
    auto flush = [&] {
        TextLine l;
        l.text = trimRight(line);
        l.width = l.text.empty() ? 0.0f : measure(l.text);
        out.push_back(std::move(l));
        line.clear();
    };
    for (const auto& seg : segments(src)) {
        // Trailing spaces are left out of the measurement, so a word that just fits is not pushed
        // down by the space after it.
        std::u32string candidate = trimRight(line + seg);
        // An empty line takes any segment, even one that is too wide; the loop below then cuts it.
        if (line.empty() || measure(candidate) <= maxWidth) {
            line += seg;
        } else {
            flush();
            // Leading spaces of a wrapped line would only indent it.
            line = seg;
        }
        // A word wider than the line alone: cut it by characters.
        while (!line.empty() && measure(trimRight(line)) > maxWidth && trimRight(line).size() > 1) {
            std::u32string word = trimRight(line);
            // Starting at one character guarantees progress even when a single character is wider
            // than maxWidth. At one unit per character and a width of 3, "abcdefgh" becomes "abc",
            // "def" and "gh".
            size_t fit = 1;
            while (fit < word.size() && measure(word.substr(0, fit + 1)) <= maxWidth) ++fit;
            // Taken from line, not from the trimmed word, so the spaces that separate the
            // remainder from the next segment survive.
            std::u32string rest = line.substr(fit);
            line = word.substr(0, fit);
            flush();
            line = rest;
        }
    }
    flush();
}

} // namespace

std::vector<TextLine> breakLines(const std::u32string& text, float maxWidth, const MeasureFn& measure) {
    std::vector<TextLine> out;
    size_t start = 0;
    // Runs once more than there are newlines: empty text gives one empty line, and "a\n" gives "a"
    // and an empty line.
    while (true) {
        size_t nl = text.find(U'\n', start);
        std::u32string src = text.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        // Lets "\r\n" count as a single break.
        if (!src.empty() && src.back() == U'\r') src.pop_back();
        if (maxWidth > 0.0f && !src.empty()) {
            wrapLine(src, maxWidth, measure, out);
        } else {
            TextLine l;
            // Without wrapping the source line is kept whole; trailing spaces stay and count in
            // its width.
            l.text = src;
            l.width = src.empty() ? 0.0f : measure(src);
            out.push_back(std::move(l));
        }
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
    return out;
}

TextBlock placeLines(const std::vector<TextLine>& lines, float lineHeight, const Size& dims, TextHAlignment h,
                     TextVAlignment v) {
    TextBlock block;
    float widest = 0.0f;
    for (const auto& l : lines) widest = std::max(widest, l.width);
    float textHeight = lineHeight * static_cast<float>(lines.size());
    float boxW = dims.width > 0.0f ? dims.width : widest;
    // A height without a width is ignored, and the box is then as tall as the lines.
    float boxH = (dims.width > 0.0f && dims.height > 0.0f) ? dims.height : textHeight;
    block.size = Size(boxW, boxH);

    float top = boxH; // y of the first line's top
    if (v == TextVAlignment::CENTER)
        top = (boxH + textHeight) * 0.5f;
    else if (v == TextVAlignment::BOTTOM)
        top = textHeight;

    for (size_t i = 0; i < lines.size(); ++i) {
        float x = 0.0f;
        if (h == TextHAlignment::CENTER)
            x = (boxW - lines[i].width) * 0.5f;
        else if (h == TextHAlignment::RIGHT)
            x = boxW - lines[i].width;
        // y is the bottom of the line, one line height below its top, hence i + 1.
        float y = top - lineHeight * static_cast<float>(i + 1);
        block.origins.emplace_back(x, y);
    }
    return block;
}

} // namespace kelp
