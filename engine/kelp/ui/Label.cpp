// Label: layout on every change, TrueType rendering on the next draw.
#include "kelp/ui/Label.h"
#include "kelp/app/Director.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/textures/TextureCache.h"
#include "kelp/ui/BMFontConfiguration.h"
#include "kelp/ui/CharMapSpacing.h"
#include "kelp/ui/QuadBuilder.h"
#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

namespace kelp {

// ---- fonts ------------------------------------------------------------------

namespace fonts {
namespace {

// Used only when the resources lack the font, so a machine without
// generated content still shows text.
const char* const kSystemSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
// Second choice for the fallback face, tried by fallbackFontPath() after the copy in the
// resources. It is never a label's main font: fontsFor() puts it behind the Latin face.
const char* const kSystemCJK = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// FreeType reads a font's tables only when a glyph needs them, so a cut
// file opens and fails later, glyph by glyph and silently. The table
// directory says where every table ends: check it against the file first.
std::string sfntDamage(const std::string& path) {
    // Opened at the end so tellg() gives the file size, then rewound to read from the start. An
    // empty result means no damage was found, a non-empty one is the reason that get() logs.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::string(); // TTF_OpenFont says why
    const std::streamoff size = in.tellg();
    in.seekg(0);
    uint8_t head[12];
    if (size < 12 || !in.read(reinterpret_cast<char*>(head), 12)) return "shorter than a font header";
    auto be32 = [](const uint8_t* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    };
    if (std::memcmp(head, "ttcf", 4) == 0) return std::string(); // collections: left to FreeType
    // The table count is a big-endian 16-bit value, so bytes 0x00 0x12 give 18 records. They
    // follow the 12-byte header directly, so the loop reads on from there without seeking.
    const unsigned tables = (unsigned(head[4]) << 8) | head[5];
    for (unsigned i = 0; i < tables; ++i) {
        uint8_t rec[16];
        if (!in.read(reinterpret_cast<char*>(rec), 16)) return "its table directory is cut off";
        // Offset plus length is summed in 64 bits, because two 32-bit values could wrap to a small
        // number and pass the check. With offset 1000 and length 500 the table ends at 1500, so a
        // file of 1200 bytes is reported as damaged.
        const uint64_t end = uint64_t(be32(rec + 8)) + be32(rec + 12);
        if (end > uint64_t(size))
            return "table " + std::string(reinterpret_cast<const char*>(rec), 4) + " ends past the file, " +
                   std::to_string(size) + " bytes";
    }
    return std::string();
}

// Owns every open font, keyed by path and pixel size, and lends out plain pointers that callers
// must not close. A pointer stays valid until closeAll(), which is why labels keep the path and
// size and look the font up again for each layout and render.
struct FontStore {
    bool ready = false;
    bool failed = false;
    std::map<std::pair<std::string, int>, TTF_Font*> open;
    std::set<std::string> warned;

    ~FontStore() {
        // Fonts have to be closed while SDL_ttf is still running, so this comes before TTF_Quit().
        closeAll();
        if (ready) TTF_Quit();
    }
    void closeAll() {
        for (auto& [key, font] : open)
            if (font) TTF_CloseFont(font);
        // Clearing the map also drops the remembered failures, so a font that could not be opened
        // is tried, and logged, again after a purge. The names in warned are kept.
        open.clear();
    }
    // Starts SDL_ttf on the first font request. A failure is remembered in failed, so later
    // requests return at once instead of retrying and logging for each label.
    bool ensure() {
        if (ready) return true;
        if (failed) return false;
        if (TTF_Init() != 0) {
            log("Label: SDL_ttf init failed: %s", TTF_GetError());
            failed = true;
            return false;
        }
        ready = true;
        return true;
    }
    TTF_Font* get(const std::string& path, int size) {
        if (path.empty() || !ensure()) return nullptr;
        // The size is clamped before the key is made, so out-of-range requests share one entry:
        // sizes 0 and -5 both use the font opened at 1, and 600 uses the one at 512.
        size = std::clamp(size, 1, 512);
        auto key = std::make_pair(path, size);
        auto it = open.find(key);
        // This may return a stored null, which means the font failed earlier. Callers have to test
        // the result.
        if (it != open.end()) return it->second;
        std::string damage = sfntDamage(path);
        TTF_Font* f = nullptr;
        if (!damage.empty())
            log("Label: font \"%s\" is damaged (%s); not used", path.c_str(), damage.c_str());
        else if (!(f = TTF_OpenFont(path.c_str(), size)))
            log("Label: cannot open font \"%s\": %s", path.c_str(), TTF_GetError());
        open[key] = f; // a failure is remembered too, so it is logged once
        return f;
    }
    // Prints the line the first time a key is seen. pathForSystemFont() passes the requested font
    // name as the key, so a missing font gives one line however many labels ask for it.
    void warnOnce(const std::string& key, const std::string& line) {
        if (warned.insert(key).second) logLine(line);
    }
};

// Created on first use and shared by all labels. Nothing in it is locked, so fonts have to be
// requested from one thread.
FontStore& store() {
    static FontStore s;
    return s;
}

// Only s is lowered before comparing, so the suffix must be given in lower case: "Title.TTF"
// matches ".ttf", but nothing would match ".TTF".
bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

bool fileExists(const char* path) {
    SDL_RWops* rw = SDL_RWFromFile(path, "rb");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

} // namespace

// Turns a font name into a file path, falling back step by step: the named file, fonts/Arial.ttf,
// the system sans face, then an empty string. With an empty path get() returns null, so the label
// is still laid out but draws nothing.
std::string pathForSystemFont(const std::string& name) {
    FileUtils& fu = FileUtils::getInstance();
    if (endsWith(name, ".ttf") || endsWith(name, ".otf")) {
        std::string p = fu.fullPathForFilename(name);
        if (!p.empty()) return p;
    } else {
        // A bare family name becomes a file under fonts/ with its spaces removed, so "Marker Felt"
        // is looked up as "fonts/MarkerFelt.ttf".
        std::string file = "fonts/";
        for (char c : name)
            if (c != ' ') file += c;
        file += ".ttf";
        std::string p = fu.fullPathForFilename(file);
        if (!p.empty()) return p;
    }
    std::string arial = fu.fullPathForFilename("fonts/Arial.ttf");
    if (!arial.empty()) {
        if (name != "Arial") store().warnOnce(name, "Label: no font file for \"" + name + "\", using fonts/Arial.ttf");
        return arial;
    }
    if (fileExists(kSystemSans)) {
        store().warnOnce(name, "Label: no font file for \"" + name + "\" and no fonts/Arial.ttf, using " + kSystemSans);
        return kSystemSans;
    }
    store().warnOnce(name, "Label: no font file for \"" + name + "\" and no fallback font, text is not drawn");
    return "";
}

std::string fallbackFontPath() {
    std::string p = FileUtils::getInstance().fullPathForFilename("fonts/DroidSansFallback.ttf");
    if (!p.empty()) return p;
    if (fileExists(kSystemCJK)) return kSystemCJK;
    return "";
}

// Closes every font, so no TTF_Font pointer may be held across this call. Labels recover by
// themselves, since fontsFor() reopens what it needs from the stored path.
void purge() { store().closeAll(); }

} // namespace fonts

// ---- TrueType measuring ---------------------------------------------------------

namespace {

// The two faces a piece of text may use at one pixel size. The pointers are borrowed from the font
// store, so a pair is built for one layout or render and not kept.
struct FontPair {
    TTF_Font* primary = nullptr;
    TTF_Font* fallback = nullptr; // null when the primary is the fallback or none exists

    TTF_Font* pick(char32_t c) const {
        // ASCII stays with the primary face without a lookup. Other characters go to the fallback
        // only if the primary lacks them and the fallback has them; when neither does, the primary
        // draws its own missing-glyph shape.
        if (!fallback || c < 0x80) return primary;
        if (TTF_GlyphIsProvided32(primary, c)) return primary;
        if (TTF_GlyphIsProvided32(fallback, c)) return fallback;
        return primary;
    }
    // Consecutive characters sharing a font.
    template <class F>
    void eachRun(const std::u32string& s, F f) const {
        // Splits the text wherever pick() changes face. If only the fallback has the Chinese
        // characters, "Lv你好5" gives three runs: "Lv", "你好" and "5". Measuring and rendering both
        // go through here, so they split a line at the same places.
        size_t i = 0;
        while (i < s.size()) {
            TTF_Font* font = pick(s[i]);
            size_t j = i + 1;
            while (j < s.size() && pick(s[j]) == font) ++j;
            f(font, s.substr(i, j - i));
            i = j;
        }
    }
    // Adds up the run widths in whole pixels at this pair's size. A run that cannot be sized adds
    // nothing, and without a primary font every text measures 0.
    float measure(const std::u32string& s) const {
        if (!primary) return 0.0f;
        float w = 0.0f;
        eachRun(s, [&](TTF_Font* font, const std::u32string& run) {
            int rw = 0, rh = 0;
            if (TTF_SizeUTF8(font, utf8::encode(run).c_str(), &rw, &rh) == 0) w += static_cast<float>(rw);
        });
        return w;
    }
};

// Looks up the faces for a file at a size rounded to whole pixels. Layout passes the design size
// and rendering the size times the window scale, so a 20-unit font at scale 1.5 uses two entries,
// 20 and 30.
FontPair fontsFor(const std::string& file, float size) {
    FontPair p;
    int px = static_cast<int>(std::lround(size));
    std::string fb = fonts::fallbackFontPath();
    // The CJK fallback face has no Latin letters: asked for by name, it
    // serves as the fallback behind the Latin face.
    const std::string primary = !fb.empty() && fb == file ? fonts::pathForSystemFont("Arial") : file;
    // If no Latin face exists, primary is empty and the requested file is opened after all, so a
    // label that names the fallback face still shows what that face contains.
    p.primary = fonts::store().get(primary.empty() ? file : primary, px);
    if (p.primary && !fb.empty() && fb != primary) p.fallback = fonts::store().get(fb, px);
    return p;
}

// Upper limit for either side of a text texture, in pixels. Text that needs more is cut off at the
// right and bottom by the bounds tests in renderTrueType().
constexpr int kMaxTextureSide = 4096;

// Window pixels per design unit: text is rasterised at the window's
// resolution so it stays sharp when the design area is stretched. Layout
// stays in design units, so sizes do not depend on the window.
float pixelScale() {
    float designPerPixel = Director::getInstance()->getDesignScale();
    // With 0.6 design units per pixel this gives 1.667, which the rounding below turns into 13/8 =
    // 1.625. The lower limit of 1 means text is never rasterised below its design size, and the
    // upper limit of 3 bounds the texture size.
    float s = designPerPixel > 0 ? 1.0f / designPerPixel : 1.0f;
    s = std::clamp(s, 1.0f, 3.0f);
    return std::round(s * 8.0f) / 8.0f; // small window changes do not re-render
}

} // namespace

// ---- construction ---------------------------------------------------------------

Label::Label() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

Label::~Label() = default;

Label* Label::create() { return createWithSystemFont("", "Arial", 12); }

// Every create function follows this pattern: the new label is handed to autorelease() only after
// init succeeds, and is deleted directly on failure. The caller gets a label it must retain to
// keep, or null.
Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    auto* l = new Label();
    if (l->initWithSystemFont(text, font, fontSize, dimensions, h, v)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment h, int maxLineWidth) {
    auto* l = new Label();
    if (l->initWithTTF(text, config.fontFilePath, config.fontSize, Size::ZERO, h, TextVAlignment::TOP)) {
        // Set after init, so the text is laid out a second time when a limit is given. No glyphs
        // are rasterised twice, because rendering waits for the texture to be needed.
        if (maxLineWidth > 0) l->setMaxLineWidth(static_cast<float>(maxLineWidth));
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    auto* l = new Label();
    if (l->initWithTTF(text, fontFile, fontSize, dimensions, h, v)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h, int maxLineWidth,
                               const Vec2& imageOffset) {
    auto* l = new Label();
    if (l->initWithBMFont(fntFile, text, h, maxLineWidth, imageOffset)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    auto* l = new Label();
    if (l->initWithCharMap(charMapFile, itemWidth, itemHeight, startCharMap)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool Label::initWithSystemFont(const std::string& text, const std::string& font, float fontSize, const Size& dimensions,
                               TextHAlignment h, TextVAlignment v) {
    if (!Node::init()) return false;
    type_ = Type::SYSTEM_FONT;
    fontName_ = font;
    // A missing font does not make init fail: the path may be a substitute or empty. This differs
    // from initWithTTF(), which rejects a file it cannot find or open.
    fontFile_ = fonts::pathForSystemFont(font);
    fontSize_ = fontSize > 0 ? fontSize : 12.0f;
    dimensions_ = dimensions;
    hAlign_ = h;
    vAlign_ = v;
    text_ = text;
    // updateContent() does nothing until this is set, so it has to come after all the fields that
    // layout reads and just before the first layout.
    initialised_ = true;
    updateContent();
    return true;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                        TextHAlignment h, TextVAlignment v) {
    if (!Node::init()) return false;
    std::string path = FileUtils::getInstance().fullPathForFilename(fontFile);
    if (path.empty()) {
        log("Label: TrueType font \"%s\" not found", fontFile.c_str());
        return false;
    }
    // Opens the font now so that a bad file fails creation. The layout below asks for the same
    // path and rounded size, so it gets this font from the store without opening the file again.
    if (!fonts::store().get(path, static_cast<int>(std::lround(fontSize > 0 ? fontSize : 12.0f)))) return false;
    type_ = Type::TTF;
    fontName_ = fontFile;
    fontFile_ = path;
    fontSize_ = fontSize > 0 ? fontSize : 12.0f;
    dimensions_ = dimensions;
    hAlign_ = h;
    vAlign_ = v;
    text_ = text;
    initialised_ = true;
    updateContent();
    return true;
}

bool Label::initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h, int maxLineWidth,
                           const Vec2& imageOffset) {
    if (!Node::init()) return false;
    auto cfg = BMFontConfiguration::load(fntFile);
    if (!cfg) return false; // logged by the loader
    std::vector<RefPtr<Texture2D>> pages;
    int maxPage = 0;
    for (const auto& [id, path] : cfg->pages) maxPage = std::max(maxPage, id);
    // Pages are stored by id, so ids 0 and 2 give three slots with slot 1 left null, which draw()
    // skips. Ids outside 0 to 255 get no slot, which keeps a stray id in the font file from
    // allocating a huge array.
    pages.resize(static_cast<size_t>(std::min(maxPage, 255) + 1));
    for (const auto& [id, path] : cfg->pages) {
        if (id < 0 || id > 255) continue;
        Texture2D* t = Director::getInstance()->getTextureCache()->addImage(path);
        if (!t) {
            log("LabelBMFont: page \"%s\" of \"%s\" cannot be loaded", path.c_str(), fntFile.c_str());
            return false;
        }
        pages[static_cast<size_t>(id)] = t;
    }
    // The members are changed only after every page has loaded. The textures were collected in a
    // local vector, so an early return leaves the label's own fields untouched.
    type_ = Type::BMFONT;
    bmfont_ = std::move(cfg);
    pages_ = std::move(pages);
    fontName_ = fntFile;
    fontFile_.clear();
    imageOffset_ = imageOffset;
    hAlign_ = h;
    maxLineWidth_ = static_cast<float>(std::max(0, maxLineWidth));
    text_ = text;
    initialised_ = true;
    updateContent();
    return true;
}

bool Label::initWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    if (!Node::init()) return false;
    // layoutGlyphs() divides the texture size by these values, so zero must be rejected before the
    // first layout.
    if (itemWidth <= 0 || itemHeight <= 0) {
        log("LabelAtlas: \"%s\" with cell size %dx%d", charMapFile.c_str(), itemWidth, itemHeight);
        return false;
    }
    Texture2D* t = Director::getInstance()->getTextureCache()->addImage(charMapFile);
    if (!t) {
        log("LabelAtlas: character map \"%s\" cannot be loaded", charMapFile.c_str());
        return false;
    }
    type_ = Type::CHARMAP;
    pages_ = {RefPtr<Texture2D>(t)};
    fontName_ = charMapFile;
    fontFile_.clear();
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    startChar_ = startCharMap;
    // May be null when the image has no readable pixels; charMapCell() then uses whole cells. The
    // text is still empty at this point, and LabelAtlas::create() sets it afterwards.
    charSpacing_ = CharMapSpacing::forMap(*t, itemWidth, itemHeight);
    initialised_ = true;
    updateContent();
    return true;
}

// ---- setters --------------------------------------------------------------------

void Label::setString(const std::string& text) {
    // Setting the same text again costs only this comparison, so a score or timer label can be
    // updated each frame without a new layout or texture.
    if (text == text_) return;
    text_ = text;
    updateContent();
}

void Label::setDimensions(float width, float height) {
    // Negative sizes count as 0, which means that side is not fixed. A width above 0 also takes
    // over from maxLineWidth_ as the wrapping width.
    Size d(std::max(0.0f, width), std::max(0.0f, height));
    if (d == dimensions_) return;
    dimensions_ = d;
    updateContent();
}

void Label::setMaxLineWidth(float width) {
    width = std::max(0.0f, width);
    if (width == maxLineWidth_) return;
    maxLineWidth_ = width;
    updateContent();
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    if (h == hAlign_) return;
    hAlign_ = h;
    updateContent();
}

void Label::setVerticalAlignment(TextVAlignment v) {
    if (v == vAlign_) return;
    vAlign_ = v;
    updateContent();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    // Changes both alignments with one layout, where calling the two separate setters could need
    // two.
    if (h == hAlign_ && v == vAlign_) return;
    hAlign_ = h;
    vAlign_ = v;
    updateContent();
}

void Label::setSystemFontName(const std::string& font) {
    if (type_ != Type::SYSTEM_FONT || font == fontName_) return;
    fontName_ = font;
    fontFile_ = fonts::pathForSystemFont(font);
    updateContent();
}

void Label::setSystemFontSize(float size) {
    // Works for both TrueType kinds. Bitmap fonts and character maps have a fixed size, so the
    // call is ignored for them.
    if (type_ != Type::SYSTEM_FONT && type_ != Type::TTF) return;
    if (size <= 0 || size == fontSize_) return;
    fontSize_ = size;
    updateContent();
}

bool Label::setTTFConfig(const TTFConfig& config) {
    std::string path = FileUtils::getInstance().fullPathForFilename(config.fontFilePath);
    float size = config.fontSize > 0 ? config.fontSize : 12.0f;
    // Checked before anything is changed, so a bad config returns false and leaves the label
    // showing what it did before.
    if (path.empty() || !fonts::store().get(path, static_cast<int>(std::lround(size)))) {
        log("Label: TrueType font \"%s\" cannot be used", config.fontFilePath.c_str());
        return false;
    }
    type_ = Type::TTF;
    fontName_ = config.fontFilePath;
    fontFile_ = path;
    fontSize_ = size;
    // The label may have been a bitmap font until now. Its pages and glyphs are dropped because
    // text is from here on drawn from a single texture.
    bmfont_.reset();
    pages_.clear();
    glyphs_.clear();
    updateContent();
    return true;
}

void Label::setTextColor(const Color4B& color) {
    if (color == textColor_) return;
    textColor_ = color;
    // Layout does not depend on colour, so only the texture is marked for redrawing. Bitmap glyphs
    // need no such step, since draw() multiplies the text colour in on each frame.
    textureDirty_ = true; // glyph colour is baked into the TrueType texture
}

void Label::setLineHeight(float height) {
    height = std::max(0.0f, height);
    if (height == lineHeightOverride_) return;
    lineHeightOverride_ = height;
    updateContent();
}

float Label::getLineHeight() const {
    // An override applies to every kind of label, and setting it back to 0 restores the font's own
    // height. For TrueType that is the value stored by the last layoutTrueType().
    if (lineHeightOverride_ > 0) return lineHeightOverride_;
    switch (type_) {
    case Type::BMFONT: return bmfont_ ? static_cast<float>(bmfont_->lineHeight) : 0.0f;
    case Type::CHARMAP: return static_cast<float>(itemHeight_);
    default: return fontLineHeight_;
    }
}

// ---- layout -----------------------------------------------------------------------

void Label::updateContent() {
    // Setters may run before init. They then only store their value, and the layout at the end of
    // init picks it up.
    if (!initialised_) return;
    if (type_ == Type::SYSTEM_FONT || type_ == Type::TTF)
        layoutTrueType();
    else
        layoutGlyphs();
}

void Label::layoutTrueType() {
    FontPair fp = fontsFor(fontFile_, fontSize_);
    // Has to be set before getLineHeight() is called, which returns this field when there is no
    // override. Without a font the rounded-up font size stands in, so the text still takes up
    // space.
    fontLineHeight_ = fp.primary ? static_cast<float>(TTF_FontLineSkip(fp.primary)) : std::ceil(fontSize_);
    float lh = getLineHeight();
    float wrap = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
    lines_.clear();
    if (!text_.empty())
        lines_ = breakLines(utf8::decode(text_), wrap, [&fp](const std::u32string& s) { return fp.measure(s); });
    lineCount_ = lines_.size();
    block_ = placeLines(lines_, lh, dimensions_, hAlign_, vAlign_);
    // Only marks the texture as out of date. Several setter calls in one frame each repeat the
    // layout, but the glyphs are rasterised once, by the next getTexture().
    textureDirty_ = true;
    setContentSize(block_.size);
}

CharMapSpacing::Cell Label::charMapCell(char32_t c, int cells) const {
    // The cell number counts from the map's first character: with startChar_ 48 ('0'), '7' (55) is
    // cell 7 and a space (32) is -16. A character outside the map still moves the pen by a whole
    // cell, although layoutGlyphs() draws nothing for it.
    const long idx = static_cast<long>(c) - startChar_;
    if (charSpacing_ && idx >= 0 && idx < cells) return charSpacing_->cell(idx);
    CharMapSpacing::Cell whole; // past the map, or an image without pixels: whole cells
    whole.inkWidth = itemWidth_;
    whole.advance = itemWidth_;
    return whole;
}

void Label::layoutGlyphs() {
    glyphs_.clear();
    const BMFontConfiguration* cfg = bmfont_.get();
    // The measuring and placing code below uses cfg without testing it for bitmap fonts, so it
    // must not be reached without one.
    if (type_ == Type::BMFONT && !cfg) return;
    int cols = 0, cells = 0;
    if (type_ == Type::CHARMAP && !pages_.empty() && pages_[0]) {
        // Whole cells only: an image 330 pixels wide with 32-pixel cells has 10 columns, and the
        // last 10 pixels are ignored. Without a texture both counts stay 0 and no character is
        // drawn.
        cols = pages_[0]->getPixelsWide() / itemWidth_;
        cells = cols * (pages_[0]->getPixelsHigh() / itemHeight_);
    }
    // Width of a run as the pen advances over it, so alignment and wrapping
    // agree with where the glyphs land.
    auto measure = [&](const std::u32string& s) {
        float w = 0;
        if (type_ == Type::CHARMAP) {
            for (char32_t c : s) w += static_cast<float>(charMapCell(c, cells).advance);
            return w;
        }
        char32_t prev = 0;
        for (char32_t c : s) {
            const BMFontChar* ch = cfg->getChar(c);
            // A missing character leaves prev as it was, so the next one is kerned against the
            // last character found. The placing loop does the same, and the two must stay in step
            // or aligned lines would shift.
            if (!ch) continue;
            if (prev) w += static_cast<float>(cfg->kerning(prev, c));
            w += static_cast<float>(ch->xadvance);
            prev = c;
        }
        return w;
    };
    float lh = getLineHeight();
    float wrap = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
    std::vector<TextLine> lines;
    if (!text_.empty()) lines = breakLines(utf8::decode(text_), wrap, measure);
    lineCount_ = lines.size();
    TextBlock block = placeLines(lines, lh, dimensions_, hAlign_, vAlign_);
    for (size_t li = 0; li < lines.size(); ++li) {
        float pen = block.origins[li].x;
        float bottom = block.origins[li].y;
        float top = bottom + lh;
        char32_t prev = 0;
        for (char32_t c : lines[li].text) {
            if (type_ == Type::CHARMAP) {
                const long idx = static_cast<long>(c) - startChar_;
                const CharMapSpacing::Cell cell = charMapCell(c, cells);
                // The range test also protects the division by cols below: if the image is
                // narrower than one cell, cells is 0 and no index passes. A blank cell makes no
                // glyph but still moves the pen.
                if (idx >= 0 && idx < cells && cell.inkWidth > 0) {
                    Glyph g;
                    g.code = c;
                    const float ink = static_cast<float>(cell.inkWidth);
                    // The drawn columns are centred in the advance. With an advance of 10 and 8
                    // drawn columns, 1 pixel is left on each side.
                    g.rect = Rect(pen + (static_cast<float>(cell.advance) - ink) / 2, bottom, ink,
                                  static_cast<float>(itemHeight_));
                    // Cell 13 in a map of 10 columns is column 3 of row 1. Adding inkLeft skips
                    // the empty columns, so the source is exactly as wide as the rectangle it is
                    // drawn into.
                    g.texRect =
                        Rect(static_cast<float>((idx % cols) * itemWidth_ + cell.inkLeft),
                             static_cast<float>((idx / cols) * itemHeight_), ink, static_cast<float>(itemHeight_));
                    glyphs_.push_back(g);
                }
                pen += static_cast<float>(cell.advance);
                continue;
            }
            const BMFontChar* ch = cfg->getChar(c);
            if (!ch) continue; // a character the font lacks is skipped, with no advance
            if (prev) pen += static_cast<float>(cfg->kerning(prev, c));
            prev = c;
            if (ch->width > 0 && ch->height > 0) {
                Glyph g;
                g.code = c;
                g.page = ch->page;
                // The font counts yoffset downwards from the line's top, while the label's y axis
                // points up. With bottom 0, line height 40, yoffset 5 and height 30, the glyph's
                // lower edge is at 40 - 5 - 30 = 5.
                g.rect = Rect(pen + static_cast<float>(ch->xoffset),
                              top - static_cast<float>(ch->yoffset) - static_cast<float>(ch->height),
                              static_cast<float>(ch->width), static_cast<float>(ch->height));
                g.texRect = Rect(static_cast<float>(ch->x) + imageOffset_.x, static_cast<float>(ch->y) + imageOffset_.y,
                                 static_cast<float>(ch->width), static_cast<float>(ch->height));
                glyphs_.push_back(g);
            }
            pen += static_cast<float>(ch->xadvance);
        }
    }
    setContentSize(block.size);
}

// ---- TrueType rendering -------------------------------------------------------------

Texture2D* Label::getTexture() {
    if (type_ != Type::SYSTEM_FONT && type_ != Type::TTF) return nullptr;
    // Rendering happens here, on demand. The scale is compared because resizing the window makes
    // the texture too coarse or too fine without any setter being called; it moves in steps of
    // 1/8, so an exact comparison works.
    if (textureDirty_ || pixelScale() != renderedScale_) renderTrueType();
    return texture_.get();
}

void Label::renderTrueType() {
    // Cleared before any of the early returns, so a label with nothing to draw is not tried again
    // on every frame. The next layout or colour change sets it again.
    textureDirty_ = false;
    const float scale = pixelScale();
    renderedScale_ = scale;
    FontPair fp = fontsFor(fontFile_, fontSize_ * scale);
    // The box is the content size in window pixels, rounded up: 101 x 21 units at scale 1.5 become
    // 152 x 32 pixels.
    const int boxW = static_cast<int>(std::ceil(contentSize_.width * scale));
    const int boxH = static_cast<int>(std::ceil(contentSize_.height * scale));
    if (boxW <= 0 || boxH <= 0 || !fp.primary || lines_.empty()) {
        texture_.reset();
        textureRect_ = Rect();
        return;
    }

    // The glyphs are rasterised at the rounded pixel size, whose advances
    // and line height differ from the layout's design measure times the
    // scale (usually wider). So each run is rendered first and the texture
    // is sized to hold all of them; a line keeps its alignment by spreading
    // its own difference as the layout would.
    struct Run {
        SDL_Surface* surface;
        int x, y;             // top left, pixels from the box's top left
        int clipTop, clipEnd; // the rows (same frame) it may cover
    };
    std::vector<Run> runs;
    const float lh = getLineHeight();
    const int primaryAscent = TTF_FontAscent(fp.primary);
    const SDL_Color white{255, 255, 255, 255};
    int minX = 0, minY = 0, maxX = boxW, maxY = boxH;
    for (size_t li = 0; li < lines_.size(); ++li) {
        if (lines_[li].text.empty()) continue;
        const float lineBottom = block_.origins[li].y;
        // A fixed box clips the lines that lie wholly outside it.
        if (lineBottom + lh <= 0.0f || lineBottom >= contentSize_.height) continue;
        // ... and cuts those that straddle its edge there.
        const bool straddles = lineBottom < 0.0f || lineBottom + lh > contentSize_.height;
        // A line lying wholly inside the box gets limits too wide to matter, so accents or tails
        // that reach a little beyond it are kept. Only a line crossing the edge is cut to the rows
        // 0 to boxH.
        const int clipTop = straddles ? 0 : INT_MIN / 2, clipEnd = straddles ? boxH : INT_MAX / 2;
        // Layout counts upwards from the box's bottom and pixels count downwards from its top. A
        // line at 10 with height 20, at scale 2 in a box 100 pixels high, starts at row 100 - 60 =
        // 40.
        const int lineTop = boxH - static_cast<int>(std::lround((lineBottom + lh) * scale));
        const size_t first = runs.size();
        int pen = 0;
        fp.eachRun(lines_[li].text, [&](TTF_Font* font, const std::u32string& run) {
            std::string u8 = utf8::encode(run);
            SDL_Surface* raw = TTF_RenderUTF8_Blended(font, u8.c_str(), white);
            if (!raw) return;
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
            if (!converted) return;
            // The ascent difference puts both faces on one baseline: with a primary ascent of 22
            // and a fallback ascent of 18, the fallback run starts 4 rows lower. The surface
            // belongs to the run from here and is freed after it has been copied.
            runs.push_back({converted, pen, lineTop + (primaryAscent - TTF_FontAscent(font)), clipTop, clipEnd});
            int advance = 0, hh = 0;
            pen += TTF_SizeUTF8(font, u8.c_str(), &advance, &hh) == 0 ? advance : converted->w;
        });
        int inkRight = pen;
        for (size_t r = first; r < runs.size(); ++r) inkRight = std::max(inkRight, runs[r].x + runs[r].surface->w);
        // If layout measured 100 units at scale 1.5, 150 pixels were expected. When the runs take
        // up 156, extra is 6: a centred line starts 3 pixels further left, a right-aligned one 6,
        // and a left-aligned one does not move.
        const float extra = static_cast<float>(inkRight) - lines_[li].width * scale;
        float share = 0.0f;
        if (hAlign_ == TextHAlignment::CENTER) share = 0.5f;
        if (hAlign_ == TextHAlignment::RIGHT) share = 1.0f;
        const int start = static_cast<int>(std::lround(block_.origins[li].x * scale - extra * share));
        for (size_t r = first; r < runs.size(); ++r) {
            Run& run = runs[r];
            run.x += start;
            // The bounds start as the box and only grow, so the texture always covers the whole
            // box. Rows that will be clipped are left out, so they do not enlarge it.
            minX = std::min(minX, run.x);
            minY = std::min(minY, std::max(run.y, run.clipTop));
            maxX = std::max(maxX, run.x + run.surface->w);
            maxY = std::max(maxY, std::min(run.y + run.surface->h, run.clipEnd));
        }
    }
    if (runs.empty()) {
        texture_.reset();
        textureRect_ = Rect();
        return;
    }

    // One clear pixel around the ink, so sampling at the border blends to nothing.
    const int pad = 1;
    // Moves box coordinates into the texture. If the leftmost run starts at -3, offX is 4 and that
    // run begins in column 1, just inside the clear border.
    const int offX = pad - minX, offY = pad - minY;
    const int w = std::min(kMaxTextureSide, maxX - minX + 2 * pad);
    const int h = std::min(kMaxTextureSide, maxY - minY + 2 * pad);
    ++renderCount_;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    const unsigned ta = textColor_.a;
    for (const Run& run : runs) {
        SDL_Surface* s = run.surface;
        SDL_LockSurface(s);
        const uint8_t* src = static_cast<const uint8_t*>(s->pixels);
        for (int y = 0; y < s->h; ++y) {
            if (run.y + y < run.clipTop || run.y + y >= run.clipEnd) continue;
            int dy = offY + run.y + y;
            if (dy < 0 || dy >= h) continue;
            for (int x = 0; x < s->w; ++x) {
                int dx = offX + run.x + x;
                if (dx < 0 || dx >= w) continue;
                // The text was rendered in white, so only its coverage matters. RGBA32 stores the
                // bytes in the order R, G, B, A on every platform, which puts alpha at offset 3.
                unsigned a =
                    src[static_cast<size_t>(y) * static_cast<size_t>(s->pitch) + static_cast<size_t>(x) * 4 + 3];
                if (!a) continue;
                a = a * ta / 255;
                uint8_t* d = &pixels[(static_cast<size_t>(dy) * static_cast<size_t>(w) + static_cast<size_t>(dx)) * 4];
                // Glyph runs never overlap, but keep the stronger coverage if they touch.
                if (a <= d[3]) continue;
                // Colours are stored multiplied by alpha. Coverage 128 with a text alpha of 128
                // gives a = 64, and a red of 200 is then stored as 200 * 64 / 255 = 50.
                d[0] = static_cast<uint8_t>(textColor_.r * a / 255);
                d[1] = static_cast<uint8_t>(textColor_.g * a / 255);
                d[2] = static_cast<uint8_t>(textColor_.b * a / 255);
                d[3] = static_cast<uint8_t>(a);
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    // Where the texture lies in the label's space: its row offY is the box's top.
    textureRect_ = Rect(-static_cast<float>(offX) / scale, contentSize_.height + static_cast<float>(offY - h) / scale,
                        static_cast<float>(w) / scale, static_cast<float>(h) / scale);
    if (texture_) {
        texture_->updateWithData(pixels.data(), w, h, true);
    } else {
        texture_ = Texture2D::createWithData(pixels.data(), w, h, true);
    }
}

Rect Label::getTextureRect() {
    // The rectangle is computed while rendering, so the texture has to be brought up to date
    // before it is read.
    getTexture();
    return textureRect_;
}

// ---- drawing ------------------------------------------------------------------------

void Label::draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) {
    (void)flags;
    if (type_ == Type::SYSTEM_FONT || type_ == Type::TTF) {
        // Must come before textureRect_ is used, because it may render and so change the
        // rectangle. The text colour is already in the texture, so the quad carries only the
        // node's displayed colour and opacity.
        Texture2D* tex = getTexture();
        if (!tex) return;
        // One texture pixel per window pixel: the quad is the texture's own rectangle.
        V3F_C4B_T2F_Quad q =
            makeQuad(textureRect_, transform, premultipliedColor(displayedColor_, displayedOpacity_), 0, 0, 1, 1);
        if (renderer.hides(q)) return;
        QuadCommand cmd;
        cmd.texture = tex;
        cmd.program = program_;
        cmd.blend = blend_;
        cmd.quads = &q;
        cmd.quadCount = 1;
        renderer.drawQuads(cmd);
        return;
    }
    if (glyphs_.empty()) return;
    // Bitmap glyphs keep the colours of their image, so the text colour is combined with the
    // node's here: 200 and 128 give 200 * 128 / 255 = 100. Opacity is combined in the same way.
    Color3B tint(static_cast<uint8_t>(textColor_.r * displayedColor_.r / 255),
                 static_cast<uint8_t>(textColor_.g * displayedColor_.g / 255),
                 static_cast<uint8_t>(textColor_.b * displayedColor_.b / 255));
    Color4B color = premultipliedColor(tint, static_cast<uint8_t>(textColor_.a * displayedOpacity_ / 255));
    // One run per page; our fonts have one page, so normally one draw.
    for (size_t page = 0; page < pages_.size(); ++page) {
        Texture2D* tex = pages_[page].get();
        if (!tex) continue;
        float pw = static_cast<float>(tex->getPixelsWide()), ph = static_cast<float>(tex->getPixelsHigh());
        // The texture coordinates below are divided by these sizes, so an empty texture is
        // skipped.
        if (pw <= 0 || ph <= 0) continue;
        quads_.clear();
        for (const Glyph& g : glyphs_) {
            if (static_cast<size_t>(g.page) != page) continue;
            const V3F_C4B_T2F_Quad q =
                makeQuad(g.rect, transform, color, g.texRect.getMinX() / pw, g.texRect.getMinY() / ph,
                         g.texRect.getMaxX() / pw, g.texRect.getMaxY() / ph);
            // Glyphs the renderer reports as hidden are left out one by one, so a long text that
            // is partly out of view sends only the visible quads. If none remain, the page makes
            // no draw call.
            if (!renderer.hides(q)) quads_.push_back(q);
        }
        if (quads_.empty()) continue;
        QuadCommand cmd;
        cmd.texture = tex;
        cmd.program = program_;
        cmd.blend = blend_;
        cmd.quads = quads_.data();
        cmd.quadCount = quads_.size();
        renderer.drawQuads(cmd);
    }
}

// ---- the two named kinds ---------------------------------------------------------------

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset) {
    auto* l = new LabelBMFont();
    // The width is cut to whole units, so 120.7 wraps at 120, and anything below 1 sets no limit.
    if (l->initWithBMFont(fntFile, text, alignment, static_cast<int>(width), imageOffset)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                               int startCharMap) {
    auto* l = new LabelAtlas();
    if (l->initWithCharMap(charMapFile, itemWidth, itemHeight, startCharMap)) {
        // The text is set after init because initWithCharMap() takes none. Before init,
        // setString() would store the text without laying it out.
        l->setString(text);
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

} // namespace kelp
