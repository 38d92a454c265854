#pragma once
// An AngelCode bitmap font in its text form (.fnt): line metrics, the page
// images and one record per character, plus kerning pairs. Parsed once per
// file and shared by every LabelBMFont of that font.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelp {

struct BMFontChar {
    uint32_t id = 0;  ///< Unicode code point
    int x = 0, y = 0; ///< top-left of the glyph on its page, pixels
    int width = 0, height = 0;
    int xoffset = 0, yoffset = 0; ///< from the pen position / from the line top (y down)
    int xadvance = 0;
    int page = 0;
};

class BMFontConfiguration {
public:
    /// Parses the text of a .fnt file. `fntPath` is used to resolve the page
    /// files (relative to its folder) and in log lines. Null on a file with
    /// no `common` line or no page (logged).
    static std::shared_ptr<BMFontConfiguration> parse(const std::string& text, const std::string& fntPath);
    /// Reads through FileUtils and caches by resolved path. Null (logged) when
    /// the file is missing or malformed.
    static std::shared_ptr<BMFontConfiguration> load(const std::string& fntFile);
    static void purgeCache();

    int lineHeight = 0;
    int base = 0;
    int scaleW = 0, scaleH = 0;
    std::string face;
    int size = 0;
    /// Page files by page id, resolved to full paths where they exist
    /// (else as written, joined with the .fnt's folder).
    std::map<int, std::string> pages;
    std::unordered_map<uint32_t, BMFontChar> chars;

    const BMFontChar* getChar(uint32_t id) const;
    /// Extra advance between two characters (usually negative), 0 when no pair.
    int kerning(uint32_t first, uint32_t second) const;
    void addKerning(uint32_t first, uint32_t second, int amount);
    size_t kerningCount() const { return kernings_.size(); }

private:
    std::unordered_map<uint64_t, int> kernings_;
};

} // namespace kelp
