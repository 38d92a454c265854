#pragma once
// Text labels. One class serves the four kinds of font the game uses:
//  - system fonts: a font name ("Arial", "Marker Felt", "DroidSansFallback")
//    mapped to fonts/<name without spaces>.ttf (docs/formats.md), drawn with
//    SDL_ttf; characters the font lacks (CJK) come from the fallback font;
//  - TrueType files: the same, from an explicit .ttf path;
//  - bitmap fonts: AngelCode .fnt pages, one quad per character;
//  - character maps: an image of fixed-size cells, one quad per character,
//    each spaced by what is drawn in its cell (ui/CharMapSpacing.h).
//
// Layout (ui/TextLayout.h) runs whenever the text or the style changes, so
// getContentSize() is right at once. TrueType text is rendered into a
// texture lazily, on the next draw after a change, and drawn as one quad;
// the texture has the window's resolution (up to 3 pixels per unit) so text
// stays sharp in a large window, while sizes stay in design units.
// Content size: the dimensions when both are set; with only a width, that
// width by the height of the wrapped lines; otherwise the text's own size.
// The anchor point defaults to the middle (0.5, 0.5).
//
// Colour: the text colour (setTextColor) is baked into the glyphs; the node
// colour (setColor) and opacity tint the whole label on top.
#include "kelp/base/Ref.h"
#include "kelp/renderer/Renderer.h"
#include "kelp/scene/Node.h"
#include "kelp/ui/CharMapSpacing.h"
#include "kelp/ui/TextLayout.h"
#include <memory>
#include <string>
#include <vector>

namespace kelp {

class Texture2D;
class BMFontConfiguration;

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12.0f;
    TTFConfig() = default;
    TTFConfig(const std::string& file, float size) : fontFilePath(file), fontSize(size) {}
};

class Label : public Node {
public:
    enum class Type { SYSTEM_FONT, TTF, BMFONT, CHARMAP };

    /// One drawn character of a bitmap-font or character-map label.
    struct Glyph {
        char32_t code = 0;
        Rect rect;    ///< in the label's space (origin bottom left)
        Rect texRect; ///< on its page, pixels from the top left
        int page = 0;
    };

    /// An empty system-font label in "Arial" 12.
    static Label* create();
    /// A system font by name; a name without a font file falls back to Arial (logged).
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    /// Null (logged) when the font file is missing or unreadable.
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    /// Null (logged) when the .fnt or its page image cannot be used.
    /// `imageOffset` shifts every glyph's rectangle on the page.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);
    /// Cells of itemWidth x itemHeight pixels, left to right, top to bottom,
    /// the first showing `startCharMap`. Null (logged) when the image is missing.
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);

    Label();
    ~Label() override;

    Type getLabelType() const { return type_; }

    virtual void setString(const std::string& text);
    virtual const std::string& getString() const { return text_; }
    /// Number of laid-out lines.
    size_t getStringNumLines() const { return lineCount_; }

    /// A fixed box; (0, 0) for none. A width alone wraps; both clip.
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    void setHeight(float height) { setDimensions(dimensions_.width, height); }
    /// Wrapping width without fixing the box (bitmap fonts use this).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }

    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }

    // System and TrueType fonts.
    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return fontName_; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return fontSize_; }
    /// Switches to a TrueType file; false (logged, label unchanged) when it cannot be used.
    bool setTTFConfig(const TTFConfig& config);
    TTFConfig getTTFConfig() const { return TTFConfig(fontFile_, fontSize_); }
    /// Resolved font file in use ("" for bitmap fonts and character maps).
    const std::string& getFontFilePath() const { return fontFile_; }

    /// Glyph colour (default opaque white).
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }

    /// Distance between baselines; 0 returns to the font's own.
    void setLineHeight(float height);
    float getLineHeight() const;

    /// Bitmap-font and character-map labels: the quads as laid out.
    const std::vector<Glyph>& getGlyphs() const { return glyphs_; }
    /// TrueType labels: the rendered texture (rendering first when the text changed).
    Texture2D* getTexture();
    /// TrueType labels: where the texture lies in the label's space (design
    /// units, origin bottom left). It holds the ink as rasterised, with a
    /// clear pixel around it, so it may reach a little past the content box.
    Rect getTextureRect();
    /// How many times the TrueType texture was rendered (tests check re-render rules).
    int getRenderCount() const { return renderCount_; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    bool initWithSystemFont(const std::string& text, const std::string& font, float fontSize, const Size& dimensions,
                            TextHAlignment h, TextVAlignment v);
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                     TextHAlignment h, TextVAlignment v);
    bool initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h, int maxLineWidth,
                        const Vec2& imageOffset);
    bool initWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);

protected:
    /// Runs the layout for the current text and style and sets the content size.
    void updateContent();
    void layoutTrueType();
    void layoutGlyphs();
    void renderTrueType();
    /// How a character of a character-map label is spaced (`cells` in the map).
    CharMapSpacing::Cell charMapCell(char32_t c, int cells) const;

    Type type_ = Type::SYSTEM_FONT;
    std::string text_;
    std::string fontName_ = "Arial";
    std::string fontFile_;
    float fontSize_ = 12.0f;
    Size dimensions_;
    float maxLineWidth_ = 0.0f;
    float lineHeightOverride_ = 0.0f;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Color4B textColor_ = Color4B::WHITE;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    bool initialised_ = false;
    size_t lineCount_ = 0;

    // TrueType state
    std::vector<TextLine> lines_;
    TextBlock block_;
    float fontLineHeight_ = 0.0f;
    bool textureDirty_ = true;
    RefPtr<Texture2D> texture_;
    float renderedScale_ = 1.0f; ///< texture pixels per design unit
    Rect textureRect_;           ///< the texture's place in the label's space
    int renderCount_ = 0;

    // Bitmap font / character map state
    std::shared_ptr<BMFontConfiguration> bmfont_;
    Vec2 imageOffset_;
    std::vector<RefPtr<Texture2D>> pages_;
    int itemWidth_ = 0, itemHeight_ = 0, startChar_ = 0;
    std::shared_ptr<const CharMapSpacing> charSpacing_; ///< null: whole cells
    std::vector<Glyph> glyphs_;
    std::vector<V3F_C4B_T2F_Quad> quads_;
};

/// A bitmap-font label (AngelCode .fnt).
class LabelBMFont : public Label {
public:
    /// Null (logged) when the font cannot be used.
    static LabelBMFont* create(const std::string& text, const std::string& fntFile, float width = 0,
                               TextHAlignment alignment = TextHAlignment::LEFT, const Vec2& imageOffset = Vec2::ZERO);
    void setCString(const char* text) { setString(text ? text : ""); }
};

/// A character-map label: fixed cells of an image.
class LabelAtlas : public Label {
public:
    /// `startCharMap` is the character in the first cell (' ' for our maps).
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                              int startCharMap);
    void setCString(const char* text) { setString(text ? text : ""); }
};

/// Font files behind the labels: the name mapping, the Arial fallback and the
/// open SDL_ttf fonts.
namespace fonts {
/// The file for a system font name: fonts/<name without spaces>.ttf, else
/// fonts/Arial.ttf (logged once per name), else a system Liberation Sans.
/// A name ending in .ttf/.otf is taken as a file. "" when nothing exists.
std::string pathForSystemFont(const std::string& name);
/// The file for the CJK fallback ("" when none).
std::string fallbackFontPath();
/// Closes every open font (the next label opens them again).
void purge();
} // namespace fonts

} // namespace kelp
