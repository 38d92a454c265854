/*
 * Creates labels from a system font, a font file or a bitmap font, and notes in isSystemFont which
 * kind was made. Measuring and colouring later branch on that flag, so each creator sets it before
 * handing the label out.
 */
#include "ui/VoLableTTF.h"

#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"

// Shared by all labels: while true, the TTFConfig form of create() makes system-font labels.
bool VoLableTTF::_useSysFont = true;

VoLableTTF* VoLableTTF::create(const char* text, const char* fontName, float fontSize, bool autoRelease) {
    auto* label = new VoLableTTF();
    if (!label->initWithSystemFont(text ? text : "", fontName ? fontName : "Arial", fontSize, kelp::Size::ZERO,
                                   kelp::TextHAlignment::LEFT, kelp::TextVAlignment::TOP)) {
        delete label;
        return nullptr;
    }
    label->isSystemFont = true;
    // Without autorelease the caller holds the creator's reference and must release it.
    if (autoRelease) label->autorelease();
    return label;
}

VoLableTTF* VoLableTTF::create(const kelp::TTFConfig& config, const char* text, bool autoRelease) {
    // Only the size is taken from the config here; the font file is neither checked nor loaded.
    if (_useSysFont) return create(text, "Arial", config.fontSize, autoRelease);
    if (!kelp::FileUtils::getInstance().isFileExist(config.fontFilePath)) {
        kelp::log("VoLableTTF: font %s not found", config.fontFilePath.c_str());
        return nullptr;
    }
    auto* label = new VoLableTTF();
    if (!label->initWithTTF(text ? text : "", config.fontFilePath, config.fontSize, kelp::Size::ZERO,
                            kelp::TextHAlignment::LEFT, kelp::TextVAlignment::TOP)) {
        delete label;
        return nullptr;
    }
    label->isSystemFont = false;
    if (autoRelease) label->autorelease();
    return label;
}

VoLableTTF* VoLableTTF::createWithBMFont(const char* fontFile, const char* text) {
    auto* label = new VoLableTTF();
    // A null file name short-circuits past the init call into the same clean-up.
    if (!fontFile ||
        !label->initWithBMFont(fontFile, text ? text : "", kelp::TextHAlignment::LEFT, 0, kelp::Vec2::ZERO)) {
        delete label;
        return nullptr;
    }
    label->setVerticalAlignment(kelp::TextVAlignment::TOP);
    label->isSystemFont = false;
    label->autorelease();
    return label;
}

int VoLableTTF::getWidth() const {
    // Content size ignores the label's scale, while the bounding box includes it: at scale 0.5, a
    // 100 wide label gives 100 as a system label and 50 otherwise. The cast then drops any
    // fraction.
    const float w = isSystemFont ? getContentSize().width : getBoundingBox().size.width;
    return static_cast<int>(w);
}

int VoLableTTF::getHeight() const {
    const float h = isSystemFont ? getContentSize().height : getBoundingBox().size.height;
    return static_cast<int>(h);
}

void VoLableTTF::setTextColor(const kelp::Color3B& color) {
    // System labels are tinted through the node colour; the others get a text colour at full
    // alpha.
    if (isSystemFont)
        setColor(color);
    else
        kelp::Label::setTextColor(kelp::Color4B(color.r, color.g, color.b, 255));
}
