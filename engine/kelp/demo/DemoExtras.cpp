// Labels and particles for the demo. The bitmap font and the character map
// are drawn from a 5 x 7 pixel font into a temporary folder at first use, so
// the demo needs no content; the TrueType label uses the resources' Arial and
// falls back to the system's Liberation Sans.
#include "kelp/demo/DemoExtras.h"

#include "kelp/actions/Actions.h"
#include "kelp/app/PngWriter.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/demo/DemoScene.h"
#include "kelp/effects/ParticleSystem.h"
#include "kelp/scene/Node.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/ui/Label.h"
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kelp::demo {

namespace {

namespace fs = std::filesystem;

// Rows of the digits 0-9, five bits each, top row first.
constexpr uint8_t kDigits[10][7] = {
    {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}, {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e},
    {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}, {0x1e, 0x01, 0x01, 0x0e, 0x01, 0x01, 0x1e},
    {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}, {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e},
    {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}, {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}, {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c},
};
constexpr int kScale = 3;
// A cell is 5 * 3 + 3 = 18 by 7 * 3 + 3 = 24 pixels. digitRow, the .fnt text and the character map
// all take their sizes from here, so they stay in step.
constexpr int kCellW = 5 * kScale + 3, kCellH = 7 * kScale + 3; // glyph plus a gap

// One row of digit cells, straight alpha (files hold straight alpha).
std::vector<uint8_t> digitRow(Color4B color) {
    const int w = kCellW * 10, h = kCellH;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    for (int d = 0; d < 10; ++d) {
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                // Bit 0x10 is the leftmost column: a row of 0x11 paints columns 0 and 4 and skips
                // the three between.
                if (!(kDigits[d][row] & (0x10 >> col))) continue;
                for (int sy = 0; sy < kScale; ++sy) {
                    for (int sx = 0; sx < kScale; ++sx) {
                        // The glyph starts one pixel in from the cell's left and top edges,
                        // leaving two free at the right and bottom. For digit 2, column 0 begins
                        // at x = 2 * 18 + 1 = 37.
                        int x = d * kCellW + 1 + col * kScale + sx, y = 1 + row * kScale + sy;
                        uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                        p[0] = color.r;
                        p[1] = color.g;
                        p[2] = color.b;
                        p[3] = color.a;
                    }
                }
            }
        }
    }
    return px;
}

// The folder of generated font files, removed when the process ends.
struct FontFolder {
    fs::path dir;
    // True only once both images and the .fnt file are written; addExtras skips both bitmap labels
    // otherwise.
    bool ok = false;
    FontFolder() {
        std::error_code ec;
        // The process id keeps the folders of two demos running at once apart, so neither deletes
        // the other's files on exit.
        dir = fs::temp_directory_path(ec) / ("kelp-demo-" + std::to_string(::getpid()));
        fs::create_directories(dir, ec);
        if (ec) {
            kelp::log("demo: cannot create '%s': %s", dir.c_str(), ec.message().c_str());
            return;
        }
        const int w = kCellW * 10, h = kCellH;
        ok = writePng((dir / "digits.png").string(), w, h, digitRow(Color4B(255, 255, 255, 255))) &&
             writePng((dir / "charmap.png").string(), w, h, digitRow(Color4B(255, 210, 60, 255)));
        std::string fnt = "info face=\"demo digits\" size=" + std::to_string(kCellH) + "\n";
        fnt += "common lineHeight=" + std::to_string(kCellH) + " base=" + std::to_string(kCellH - 2) +
               " scaleW=" + std::to_string(w) + " scaleH=" + std::to_string(h) + " pages=1\n";
        fnt += "page id=0 file=\"digits.png\"\nchars count=11\n";
        // Glyphs are looked up by character code, so digit 3 becomes id 51 with its cell at x = 3
        // * 18 = 54, matching the order digitRow paints.
        for (int d = 0; d < 10; ++d) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "char id=%d x=%d y=0 width=%d height=%d xoffset=0 yoffset=0 xadvance=%d page=0\n", '0' + d,
                          d * kCellW, kCellW, kCellH, kCellW);
            fnt += line;
        }
        // The space has no pixels, only an advance of one cell. It is the eleventh of the count
        // above, and the counter text in addExtras needs it.
        fnt +=
            "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=" + std::to_string(kCellW) + " page=0\n";
        ok = ok && FileUtils::getInstance().writeStringToFile(fnt, (dir / "digits.fnt").string());
    }
    ~FontFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The local static is built on the first call and lives until normal exit, so the files stay in
// place while labels may read them.
FontFolder& fontFolder() {
    static FontFolder folder;
    return folder;
}

// Tries each font in turn and moves on when a file is absent or a label cannot be made. Null means
// none worked, which addExtras logs.
Label* titleLabel() {
    const char* text = "kelp engine demo";
    if (FileUtils::getInstance().isFileExist("fonts/Arial.ttf")) {
        if (Label* l = Label::createWithSystemFont(text, "Arial", 22)) return l;
    }
    for (const char* file : {"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
                             "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}) {
        if (fs::exists(file)) {
            if (Label* l = Label::createWithTTF(text, file, 22)) return l;
        }
    }
    return nullptr;
}

ParticleSystem* bubbles() {
    // A soft disc; particles tint it.
    const int n = 16;
    std::vector<uint8_t> px(n * n * 4);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Distance from the disc's centre to the pixel's centre, as a fraction of the radius.
            // Pixel (8, 8) gives about 0.09 and alpha 232; corner (0, 0) gives about 1.33 and is
            // cut to 0.
            float r = std::hypot(x + 0.5f - n / 2.0f, y + 0.5f - n / 2.0f) / (n / 2.0f);
            auto a = static_cast<uint8_t>(255 * std::fmax(0.0f, 1.0f - r));
            std::fill_n(&px[(y * n + x) * 4], 4, a); // premultiplied white
        }
    }
    Texture2D* texture = Texture2D::createWithData(px.data(), n, n, true);
    ParticleConfig c;
    c.maxParticles = 40;
    c.duration = ParticleSystem::DURATION_INFINITY;
    c.mode = EmitterMode::GRAVITY;
    c.angle = 90;
    c.angleVar = 15;
    c.speed = 50;
    c.speedVar = 15;
    c.gravity = Vec2(0, 10);
    c.life = 2.0f;
    c.lifeVar = 0.5f;
    c.startSize = 14;
    c.startSizeVar = 4;
    c.endSize = 4;
    c.posVar = Vec2(20, 0);
    c.startColor = Color4F(0.7f, 0.9f, 1.0f, 0.9f);
    c.endColor = Color4F(0.7f, 0.9f, 1.0f, 0.0f);
    c.blend = BlendFunc::ALPHA_PREMULTIPLIED;
    return ParticleSystem::createWithConfig(c, texture);
}

} // namespace

// Each part is optional: a label or particle system that could not be made is left out and the
// rest still go in.
void addExtras(Node* layer) {
    if (Label* title = titleLabel()) {
        title->setAnchorPoint(Vec2(0, 0.5f));
        title->setPosition(kTitlePosition);
        title->setTextColor(Color4B(230, 240, 255, 255));
        layer->addChild(title, 3);
    } else {
        kelp::log("demo: no TrueType font found for the title");
    }

    FontFolder& fonts = fontFolder();
    if (fonts.ok) {
        if (Label* digits = Label::createWithBMFont((fonts.dir / "digits.fnt").string(), "0123456789")) {
            digits->setAnchorPoint(Vec2(0, 0.5f));
            digits->setPosition(kBitmapFontPosition);
            layer->addChild(digits, 3);
            // A counter: the bitmap font lays out again every second.
            auto seconds = std::make_shared<int>(0);
            // The count sits in a shared pointer so that copies of the call-back share one value;
            // it is raised before use, so the first text ends in 1. The label is captured as a raw
            // pointer, which relies on the timer not outliving the label it is scheduled on.
            digits->schedule(
                [digits, seconds](float) { digits->setString("0123456789 " + std::to_string(++*seconds)); }, 1.0f,
                "count");
        }
        // A character map has no description file, so the cell size and first character are given
        // here: '9' is the tenth cell from '0'.
        if (Label* map = Label::createWithCharMap((fonts.dir / "charmap.png").string(), kCellW, kCellH, '0')) {
            map->setString("9876543210");
            map->setAnchorPoint(Vec2(0, 0.5f));
            map->setPosition(kCharMapPosition);
            layer->addChild(map, 3);
        }
    }

    if (ParticleSystem* p = bubbles()) {
        p->setPosition(kParticlePosition);
        layer->addChild(p, 2);
    }
}

} // namespace kelp::demo
