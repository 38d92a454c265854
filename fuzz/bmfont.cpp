// The bitmap-font reader (.fnt text, BMFontConfiguration::parse) and the
// layout that measures with what it read, as a bitmap-font label does.
#include "FuzzSupport.h"

#include "kelp/ui/BMFontConfiguration.h"
#include "kelp/ui/TextLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    fuzz::scratchDir(); // page names resolve against an empty folder
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto cfg = kelp::BMFontConfiguration::parse(text, "Images/Font/fuzz.fnt");
    if (!cfg) return 0;
    FUZZ_CHECK(!cfg->pages.empty());

    // A line of every character the font defines (at most 120),
    // measured by advances and kerning, wrapped and placed.
    std::u32string line;
    for (const auto& [id, c] : cfg->chars) {
        FUZZ_CHECK(c.width >= 0 && c.height >= 0);
        if (line.size() < 120) line.push_back(static_cast<char32_t>(id));
    }
    line += U" \n\u4e2d A";
    auto measure = [&cfg](const std::u32string& run) {
        float w = 0;
        char32_t prev = 0;
        for (char32_t ch : run) {
            if (const kelp::BMFontChar* c = cfg->getChar(static_cast<uint32_t>(ch)))
                w += static_cast<float>(c->xadvance);
            if (prev) w += static_cast<float>(cfg->kerning(prev, ch));
            prev = ch;
        }
        return w;
    };
    for (float width : {0.0f, 1.0f, 100.0f}) {
        auto lines = kelp::breakLines(line, width, measure);
        kelp::placeLines(lines, static_cast<float>(cfg->lineHeight), kelp::Size(width, 0), kelp::TextHAlignment::CENTER,
                         kelp::TextVAlignment::TOP);
    }
    return 0;
}
