#pragma once
// One label class for system-font, TrueType and bitmap-font text, so screens
// need not care which one a text uses. Labels are left/top aligned without
// fixed dimensions (no wrapping); the anchor is the centre unless the caller
// sets another.
//
// While _useSysFont is true (the default) TrueType requests are served by a
// system-font label in "Arial" of the requested size: the system font covers
// every language the string files hold.
#include "kelp/ui/Label.h"

class VoLableTTF : public kelp::Label {
public:
    /// A system-font label; autoreleased when `autoRelease`, else the caller owns one reference.
    static VoLableTTF* create(const char* text, const char* fontName, float fontSize, bool autoRelease = true);
    /// A TrueType label of `config` (see _useSysFont); null when the font cannot be used.
    static VoLableTTF* create(const kelp::TTFConfig& config, const char* text, bool autoRelease = true);
    /// A bitmap-font label; null when the font file cannot be used.
    static VoLableTTF* createWithBMFont(const char* fontFile, const char* text);

    VoLableTTF() = default;

    /// Whole points: the content size for system fonts, else the bounding box.
    int getWidth() const;
    int getHeight() const;
    /// System fonts take it as node colour; others as opaque text colour.
    void setTextColor(const kelp::Color3B& color);
    using kelp::Label::setTextColor;

    bool isSystemFontLabel() const { return isSystemFont; }

    static bool _useSysFont;

protected:
    bool isSystemFont = true;
};
