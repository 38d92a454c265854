// The .fnt reader: one tag per line followed by key=value pairs, values
// either bare or in double quotes. Unknown tags and keys are ignored, so
// files from newer exporters still read.
#include "kelp/ui/BMFontConfiguration.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace kelp {

namespace {

struct Line {
    std::string tag;
    std::unordered_map<std::string, std::string> values;
    // The default stands in only for a missing key; text that is not a number reads as 0. The
    // limits keep the value well inside int before the cast.
    int i(const char* key, int def = 0) const {
        auto it = values.find(key);
        if (it == values.end()) return def;
        long v = std::strtol(it->second.c_str(), nullptr, 10);
        if (v > 1000000) v = 1000000;
        if (v < -1000000) v = -1000000;
        return static_cast<int>(v);
    }
    std::string s(const char* key) const {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
};

// For example, the line char id=65 x=10 gives the tag "char" and the values id = "65" and x =
// "10". Spaces inside double quotes stay part of the value.
Line splitLine(const std::string& text) {
    Line l;
    size_t p = 0, n = text.size();
    auto skipSpace = [&] {
        while (p < n && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r')) ++p;
    };
    skipSpace();
    while (p < n && text[p] != ' ' && text[p] != '\t' && text[p] != '\r') l.tag += text[p++];
    while (p < n) {
        skipSpace();
        std::string key;
        while (p < n && text[p] != '=' && text[p] != ' ' && text[p] != '\t' && text[p] != '\r') key += text[p++];
        if (p >= n || text[p] != '=') {
            // A key without value; skip it.
            continue;
        }
        ++p;
        std::string value;
        if (p < n && text[p] == '"') {
            ++p;
            while (p < n && text[p] != '"') value += text[p++];
            // Steps over the closing quote. Without one, the value has run to the end of the line
            // and there is nothing to step over.
            if (p < n) ++p;
        } else {
            while (p < n && text[p] != ' ' && text[p] != '\t' && text[p] != '\r') value += text[p++];
        }
        // When a key is repeated on a line, the last value counts.
        if (!key.empty()) l.values[key] = value;
    }
    return l;
}

// Keeps the trailing slash so that a file name can be appended directly: "fonts/a.fnt" gives
// "fonts/", and a bare "a.fnt" gives an empty string.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A function-local static is built on first use, so the cache exists whenever the first load()
// happens, even during static initialisation.
std::unordered_map<std::string, std::shared_ptr<BMFontConfiguration>>& cache() {
    static std::unordered_map<std::string, std::shared_ptr<BMFontConfiguration>> c;
    return c;
}

} // namespace

const BMFontChar* BMFontConfiguration::getChar(uint32_t id) const {
    auto it = chars.find(id);
    return it == chars.end() ? nullptr : &it->second;
}

int BMFontConfiguration::kerning(uint32_t first, uint32_t second) const {
    if (kernings_.empty()) return 0;
    // Both ids are packed into one 64-bit key, the first in the upper half, so the pair (65, 86)
    // differs from (86, 65). The cast must come before the shift, since shifting a 32-bit value by
    // 32 is undefined. addKerning() builds the key in the same way.
    auto it = kernings_.find((static_cast<uint64_t>(first) << 32) | second);
    return it == kernings_.end() ? 0 : it->second;
}

void BMFontConfiguration::addKerning(uint32_t first, uint32_t second, int amount) {
    kernings_[(static_cast<uint64_t>(first) << 32) | second] = amount;
}

// Lines may come in any order, as the checks for the common line and the pages wait until the
// whole text is read. A later page, char or kerning line with the same id or pair replaces the
// earlier one.
std::shared_ptr<BMFontConfiguration> BMFontConfiguration::parse(const std::string& text, const std::string& fntPath) {
    auto cfg = std::make_shared<BMFontConfiguration>();
    bool sawCommon = false;
    // Stays -1 when no count is given, which turns off the completeness check at the end.
    int declaredChars = -1;
    std::istringstream in(text);
    std::string raw;
    const std::string dir = folderOf(fntPath);
    while (std::getline(in, raw)) {
        Line l = splitLine(raw);
        if (l.tag == "info") {
            cfg->face = l.s("face");
            cfg->size = l.i("size");
        } else if (l.tag == "common") {
            sawCommon = true;
            cfg->lineHeight = l.i("lineHeight");
            cfg->base = l.i("base");
            cfg->scaleW = l.i("scaleW");
            cfg->scaleH = l.i("scaleH");
        } else if (l.tag == "page") {
            std::string file = l.s("file");
            if (file.empty()) continue;
            std::string path = dir + file;
            std::string full = FileUtils::getInstance().fullPathForFilename(path);
            cfg->pages[l.i("id")] = full.empty() ? path : full;
        } else if (l.tag == "chars") {
            declaredChars = l.i("count", -1);
        } else if (l.tag == "char") {
            BMFontChar c;
            int id = l.i("id", -1);
            // A char line with no id, or a negative one, cannot be looked up and is dropped.
            if (id < 0) continue;
            c.id = static_cast<uint32_t>(id);
            c.x = l.i("x");
            c.y = l.i("y");
            // A negative size becomes 0, which Label::layoutGlyphs() treats as a blank that still
            // advances the pen.
            c.width = std::max(0, l.i("width"));
            c.height = std::max(0, l.i("height"));
            c.xoffset = l.i("xoffset");
            c.yoffset = l.i("yoffset");
            c.xadvance = l.i("xadvance");
            c.page = l.i("page");
            cfg->chars[c.id] = c;
        } else if (l.tag == "kerning") {
            int first = l.i("first", -1), second = l.i("second", -1);
            if (first >= 0 && second >= 0)
                cfg->addKerning(static_cast<uint32_t>(first), static_cast<uint32_t>(second), l.i("amount"));
        }
    }
    if (!sawCommon || cfg->pages.empty()) {
        log("LabelBMFont: \"%s\" is not a bitmap font (no common or page line)", fntPath.c_str());
        return nullptr;
    }
    // A cut file still parses; the glyphs it lost would just not show.
    if (declaredChars >= 0 && cfg->chars.size() < static_cast<size_t>(declaredChars))
        log("LabelBMFont: \"%s\" is truncated or damaged: %zu of its %d characters; the others do not show",
            fntPath.c_str(), cfg->chars.size(), declaredChars);
    return cfg;
}

std::shared_ptr<BMFontConfiguration> BMFontConfiguration::load(const std::string& fntFile) {
    std::string full = FileUtils::getInstance().fullPathForFilename(fntFile);
    if (full.empty()) {
        log("LabelBMFont: font file \"%s\" not found", fntFile.c_str());
        return nullptr;
    }
    auto it = cache().find(full);
    if (it != cache().end()) return it->second;
    auto data = FileUtils::getInstance().getDataFromFile(full);
    if (!data) {
        log("LabelBMFont: cannot read \"%s\"", full.c_str());
        return nullptr;
    }
    // The resolved path goes in, so the page images are looked for next to the file that was
    // really read.
    auto cfg = parse(std::string(data->begin(), data->end()), full);
    // Only successes are cached; a broken file is read, and logged, again at the next call.
    if (cfg) cache()[full] = cfg;
    return cfg;
}

// Drops only the cache's share. Labels that hold a configuration keep it alive, and the next
// load() parses the file afresh.
void BMFontConfiguration::purgeCache() { cache().clear(); }

} // namespace kelp
