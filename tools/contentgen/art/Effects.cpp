// Particle systems ("ParticleEffect/*.plist" with their textures) and the
// two water shaders.
#include "art/Catalog.h"
#include "art/Output.h"
#include "art/UiKit.h"
#include <cmath>

namespace contentgen::art {

namespace {

// GL blend factors.
constexpr int kOne = 1, kOneMinusSrcAlpha = 771;

struct Emitter {
    std::string texture;
    int maxParticles = 50;
    double duration = -1;
    int type = 0; // 0 gravity, 1 radius
    double angle = 90, angleVar = 0, speed = 100, speedVar = 0, gx = 0, gy = 0;
    double radial = 0, radialVar = 0, tangential = 0, tangentialVar = 0;
    double maxRadius = 0, maxRadiusVar = 0, minRadius = 0, rotatePerSecond = 0, rotatePerSecondVar = 0;
    double life = 1, lifeVar = 0, startSize = 32, startSizeVar = 0, endSize = 32, endSizeVar = 0;
    double rotStart = 0, rotStartVar = 0, rotEnd = 0, rotEndVar = 0;
    double srcX = 0, srcY = 0, srcVarX = 0, srcVarY = 0;
    Rgba start{1, 1, 1, 1}, startVar{0, 0, 0, 0}, finish{1, 1, 1, 0}, finishVar{0, 0, 0, 0};
    int blendSrc = kOne, blendDst = kOneMinusSrcAlpha;
};

std::string particlePlist(const Emitter& e) {
    PValue d = PValue::dict();
    auto r = [&](const char* k, double v) { d.set(k, PValue::real(v)); };
    auto colour = [&](const char* prefix, const Rgba& c) {
        std::string p = prefix;
        r((p + "Red").c_str(), c.r);
        r((p + "Green").c_str(), c.g);
        r((p + "Blue").c_str(), c.b);
        r((p + "Alpha").c_str(), c.a);
    };
    d.set("maxParticles", PValue::integer(e.maxParticles));
    r("duration", e.duration);
    d.set("emitterType", PValue::integer(e.type));
    r("angle", e.angle);
    r("angleVariance", e.angleVar);
    r("speed", e.speed);
    r("speedVariance", e.speedVar);
    r("gravityx", e.gx);
    r("gravityy", e.gy);
    r("radialAcceleration", e.radial);
    r("radialAccelVariance", e.radialVar);
    r("radialAccelerationVariance", e.radialVar);
    r("tangentialAcceleration", e.tangential);
    r("tangentialAccelVariance", e.tangentialVar);
    r("tangentialAccelerationVariance", e.tangentialVar);
    r("maxRadius", e.maxRadius);
    r("maxRadiusVariance", e.maxRadiusVar);
    r("minRadius", e.minRadius);
    r("rotatePerSecond", e.rotatePerSecond);
    r("rotatePerSecondVariance", e.rotatePerSecondVar);
    r("particleLifespan", e.life);
    r("particleLifespanVariance", e.lifeVar);
    r("startParticleSize", e.startSize);
    r("startParticleSizeVariance", e.startSizeVar);
    r("finishParticleSize", e.endSize);
    r("finishParticleSizeVariance", e.endSizeVar);
    r("rotationStart", e.rotStart);
    r("rotationStartVariance", e.rotStartVar);
    r("rotationEnd", e.rotEnd);
    r("rotationEndVariance", e.rotEndVar);
    r("sourcePositionx", e.srcX);
    r("sourcePositiony", e.srcY);
    r("sourcePositionVariancex", e.srcVarX);
    r("sourcePositionVariancey", e.srcVarY);
    colour("startColor", e.start);
    colour("startColorVariance", e.startVar);
    colour("finishColor", e.finish);
    colour("finishColorVariance", e.finishVar);
    d.set("blendFuncSource", PValue::integer(e.blendSrc));
    d.set("blendFuncDestination", PValue::integer(e.blendDst));
    // The game resolves this name by itself and hands the engine only the
    // dictionary, so it is a path from the resources root.
    d.set("textureFileName", PValue::str(e.texture));
    d.sortKeys();
    return d.xml();
}

Image texture(int which) {
    const int S = 32;
    Image img(S, S);
    Pen cr(img);
    double c = S / 2.0;
    switch (which) {
    case 0: coin(cr, c, c, 14, 1.0); break;
    case 1: bubble(cr, c, c, 14, 1.0); break;
    case 2: // soft spark
        cairo_arc(cr, c, c, 15, 0, 2 * kPi);
        setRadial(cr, c, c, 0, 15, {{0, Rgba{1, 1, 1, 1}}, {0.35, Rgba{1, 1, 1, 0.6}}, {1, Rgba{1, 1, 1, 0}}});
        cairo_fill(cr);
        break;
    case 3:
        starPath(cr, c, c, 15, 6, 5);
        setRadial(cr, c, c, 0, 15, {{0, Rgba::hex("#ffffff")}, {1, Rgba::hex("#ffe14d")}});
        cairo_fill(cr);
        break;
    default: crystal(cr, c, c, 13, Rgba::hex("#4fd2ff")); break;
    }
    return img;
}

const char* kTex[] = {"ParticleEffect/coin.png", "ParticleEffect/bubble.png", "ParticleEffect/spark.png",
                      "ParticleEffect/star.png", "ParticleEffect/crystal.png"};

// Two slow sine waves bend the picture a few thousandths of its size and a
// faint caustic shimmer plays over it; the edges stay put so the picture
// never shows its border. Both are worked out per vertex of the grid the
// game cuts the picture into (16 x 14 cells), so a pixel costs one texture
// read, as a plain picture does: per pixel, the waves took most of a frame
// where the GPU is slow or absent. Every wave is at least three cells long,
// so the picture still bends smoothly between the vertices.
std::string waterVertex(double amp, double freq, double speed, double shimmer) {
    char b[2048];
    std::snprintf(b, sizeof b, R"(attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
uniform vec4 u_Time;
varying vec2 v_texCoord;
varying vec4 v_color;
varying float v_light;

void main()
{
    gl_Position = u_MVPMatrix * a_position;
    float t = u_Time.y * %.3f;
    vec2 uv = a_texCoord;
    vec2 edge = smoothstep(0.0, 0.04, uv) * smoothstep(0.0, 0.04, 1.0 - uv);
    float fade = edge.x * edge.y;
    vec2 wave = vec2(sin(uv.y * %.2f + t * 1.7) + 0.5 * sin(uv.y * %.2f - t * 1.1),
                     cos(uv.x * %.2f + t * 1.3) + 0.5 * cos(uv.x * %.2f + t * 0.9));
    v_texCoord = clamp(uv + wave * %.5f * fade, 0.0, 1.0);
    float c = sin((uv.x * 20.0 + uv.y * 11.0) + t * 2.1) *
              sin((uv.x * 8.5 - uv.y * 19.0) - t * 1.6);
    v_light = %.3f * c * c;
    v_color = a_color;
}
)",
                  speed, freq, freq * 1.8, freq * 0.8, freq * 1.6, amp, shimmer);
    return b;
}

const char* kWaterFragment = R"(varying vec2 v_texCoord;
varying vec4 v_color;
varying float v_light;
uniform sampler2D u_Texture0;

void main()
{
    vec4 colour = texture2D(u_Texture0, v_texCoord);
    colour.rgb += colour.a * v_light;
    gl_FragColor = colour * v_color;
}
)";

} // namespace

void addEffects(Catalog& c) {
    for (int i = 0; i < 5; ++i) c.picture(kTex[i], [i] { return texture(i); });

    auto add = [&c](const std::string& name, Emitter e) {
        c.text("ParticleEffect/" + name + ".plist", [e] { return particlePlist(e); });
    };
    Emitter bubbles; // paopao: a steady column of rising bubbles
    bubbles.texture = kTex[1];
    bubbles.maxParticles = 24;
    bubbles.duration = -1;
    bubbles.angle = 90;
    bubbles.angleVar = 8;
    bubbles.speed = 55;
    bubbles.speedVar = 20;
    bubbles.gy = 12;
    bubbles.tangential = 0;
    bubbles.tangentialVar = 15;
    bubbles.life = 4.5;
    bubbles.lifeVar = 1.5;
    bubbles.startSize = 10;
    bubbles.startSizeVar = 6;
    bubbles.endSize = 18;
    bubbles.endSizeVar = 6;
    bubbles.srcVarX = 50;
    bubbles.srcVarY = 8;
    bubbles.start = {1, 1, 1, 0.8};
    bubbles.finish = {1, 1, 1, 0};
    add("paopao", bubbles);

    Emitter coins; // Coin_03: a burst of coins falling back
    coins.texture = kTex[0];
    coins.maxParticles = 36;
    coins.duration = 0.35;
    coins.angle = 90;
    coins.angleVar = 55;
    coins.speed = 330;
    coins.speedVar = 90;
    coins.gy = -650;
    coins.life = 1.3;
    coins.lifeVar = 0.3;
    coins.startSize = 30;
    coins.startSizeVar = 8;
    coins.endSize = 24;
    coins.rotStartVar = 180;
    coins.rotEndVar = 360;
    coins.srcVarX = 30;
    coins.start = {1, 1, 1, 1};
    coins.finish = {1, 1, 1, 0.2};
    add("Coin_03", coins);
    Emitter bossCoins = coins; // Coin_BOSS: the big fountain
    bossCoins.maxParticles = 90;
    bossCoins.duration = 0.8;
    bossCoins.speed = 430;
    bossCoins.speedVar = 120;
    bossCoins.startSize = 36;
    bossCoins.life = 1.6;
    bossCoins.srcVarX = 80;
    add("Coin_BOSS", bossCoins);

    Emitter crystals = coins; // Diamond_BOSS
    crystals.texture = kTex[4];
    crystals.maxParticles = 40;
    crystals.duration = 0.6;
    crystals.speed = 360;
    add("Diamond_BOSS", crystals);

    Emitter firework; // yanhua_lan: a blue firework over the whole screen
    firework.texture = kTex[2];
    firework.maxParticles = 220;
    firework.duration = 0.25;
    firework.angle = 0;
    firework.angleVar = 180;
    firework.speed = 300;
    firework.speedVar = 90;
    firework.gy = -90;
    firework.life = 1.6;
    firework.lifeVar = 0.4;
    firework.startSize = 26;
    firework.startSizeVar = 10;
    firework.endSize = 4;
    firework.start = Rgba::hex("#bff3ff");
    firework.startVar = {0.1, 0.1, 0, 0};
    firework.finish = Rgba::hex("#1f6fff", 0);
    firework.blendSrc = kOne;
    firework.blendDst = kOne;
    add("yanhua_lan", firework);

    Emitter stars; // star5
    stars.texture = kTex[3];
    stars.maxParticles = 48;
    stars.duration = 0.5;
    stars.angle = 90;
    stars.angleVar = 180;
    stars.speed = 220;
    stars.speedVar = 70;
    stars.life = 1.2;
    stars.lifeVar = 0.3;
    stars.startSize = 32;
    stars.startSizeVar = 10;
    stars.endSize = 8;
    stars.rotEnd = 360;
    stars.rotEndVar = 180;
    stars.start = {1, 1, 1, 1};
    stars.finish = Rgba::hex("#ffd23a", 0);
    add("star5", stars);

    Emitter strike; // SkillBubble01: the snipe strike bursting into bubbles
    strike.texture = kTex[1];
    strike.maxParticles = 140;
    strike.duration = 0.3;
    strike.angle = 0;
    strike.angleVar = 180;
    strike.speed = 320;
    strike.speedVar = 120;
    strike.gy = 60;
    strike.life = 1.0;
    strike.lifeVar = 0.3;
    strike.startSize = 14;
    strike.startSizeVar = 8;
    strike.endSize = 40;
    strike.endSizeVar = 12;
    strike.srcVarX = 20;
    strike.srcVarY = 20;
    strike.start = Rgba::hex("#dff8ff");
    strike.finish = Rgba::hex("#6fd3ff", 0);
    add("SkillBubble01", strike);

    // The title water moves a little more than the battle's, which must not
    // distract from the fish.
    c.text("shader/WaterWave.vsh", [] { return waterVertex(0.0045, 19.0, 1.0, 0.05); });
    c.text("shader/Water.vsh", [] { return waterVertex(0.0028, 15.0, 0.8, 0.035); });
    c.text("shader/WaterWave.fsh", [] { return std::string(kWaterFragment); });
    c.text("shader/Water.fsh", [] { return std::string(kWaterFragment); });
}

} // namespace contentgen::art
