// The skeletal animations: the loading logo, the main cannon's shot, the
// stage-change wave, the instant kill, the laser's charge and two the
// loading table registers without playing (lanpao, djs).
//
// The game places every armature by its anchor point, and engines differ
// in whether that anchor is measured on the bones' bounding box or sits on
// the armature's origin. Each description is laid out so that both agree:
// the bounding box of the set-up pose is centred on the origin (or, for the
// cannon's shot and the laser's charge, the display anchors put the origin
// exactly where the box's (0.5, 0.36) point is).
#include "art/Armature.h"
#include "art/Catalog.h"
#include "art/Output.h"
#include "art/UiKit.h"
#include <cmath>

namespace contentgen::art {

using namespace ui;

namespace {

ArmKey key(int index, double x = 0, double y = 0, double rot = 0, double sx = 1, double sy = 1, int opacity = 255,
           int display = 0, bool tween = true) {
    ArmKey k;
    k.index = index;
    k.x = x;
    k.y = y;
    k.rotation = rot;
    k.scaleX = sx;
    k.scaleY = sy;
    k.opacity = opacity;
    k.display = display;
    k.tween = tween;
    return k;
}

ArmBone bone(const std::string& name, int z, std::vector<std::string> displays, double x = 0, double y = 0,
             double sx = 1, double sy = 1) {
    ArmBone b;
    b.name = name;
    b.z = z;
    b.displays = std::move(displays);
    b.x = x;
    b.y = y;
    b.scaleX = sx;
    b.scaleY = sy;
    return b;
}

Image empty(int w, int h) { return Image(w, h); }

// ---- logo -----------------------------------------------------------------------

Image paintLogoFish(int frame) {
    FishSpec f;
    f.width = 120;
    f.height = 76;
    f.frames = 4;
    f.top = 0.28;
    f.bottom = 0.26;
    f.tail = "fork";
    f.tailLength = 0.32;
    f.tailSpread = 0.32;
    f.dorsal = {0.3, 0.62, 0.16, "sail"};
    f.anal = {0.6, 0.8, 0.1, "tri"};
    f.colTop = Rgba::hex("#ffb21a");
    f.colBelly = Rgba::hex("#fff0b0");
    f.colFin = Rgba::hex("#ffd460");
    f.colOutline = Rgba::hex("#6e3b00");
    f.extras = {"scales"};
    return paintFish(f, frame, false);
}

void addLogo(Catalog& c) {
    AtlasDef& a = c.atlas("armature/logo-Animation");
    a.format = PageFormat::PvrCcz;
    a.page = "armature/logo-Animation.pvr.ccz";
    a.add("logoAnim_title.png", paintTitleLogo);
    for (int i = 0; i < 4; ++i)
        a.add("logoAnim_fish" + std::to_string(i + 1) + ".png", [i] { return paintLogoFish(i); });
    a.add("logoAnim_bubble.png", [] {
        Image img(28, 28);
        Pen cr(img);
        bubble(cr, 14, 14, 12);
        return img;
    });
    ArmatureDoc d;
    d.name = "logo-Animation";
    d.bones.push_back(bone("title", 2, {"logoAnim_title.png"}));
    d.bones.push_back(bone(
        "fish", 3, {"logoAnim_fish1.png", "logoAnim_fish2.png", "logoAnim_fish3.png", "logoAnim_fish4.png"}, 0, -130));
    for (int i = 0; i < 3; ++i)
        d.bones.push_back(bone("bubble" + std::to_string(i), 1, {"logoAnim_bubble.png"}, -150 + i * 150, -60));
    ArmMovement walk;
    walk.name = "walk";
    // 40 frames at the loading scene's speed scale 0.5: 1.33 s, so on a fast
    // device the "tap to start" hint pulses for a moment before the game is
    // entered at 2 s.
    walk.duration = 40;
    walk.loop = false;
    // The title drops in with a bounce; the fish swims under it from right to left.
    walk.bones.push_back({"title",
                          {key(0, 0, 320, 0, 0.6, 0.6, 0), key(12, 0, -12, 0, 1.08, 1.08), key(17, 0, 6, 0, 0.97, 0.97),
                           key(23, 0, 0, 0, 1, 1), key(40, 0, 0, 0, 1, 1)}});
    ArmMovementBone fish{"fish", {}};
    for (int i = 0; i <= 10; ++i)
        fish.frames.push_back(key(i * 4, 330 - i * 66, 8 * std::sin(i * 1.1), 4 * std::sin(i * 1.1 + 1), 1, 1,
                                  i < 1 ? 0 : 255, i % 4, false));
    walk.bones.push_back(fish);
    for (int b = 0; b < 3; ++b) {
        ArmMovementBone mb{"bubble" + std::to_string(b), {}};
        mb.frames.push_back(key(0, 0, 0, 0, 0.4, 0.4, 0));
        mb.frames.push_back(key(7 + b * 5, 0, 20, 0, 0.8, 0.8, 230));
        mb.frames.push_back(key(40, 10, 150, 0, 1.1, 1.1, 0));
        walk.bones.push_back(mb);
    }
    d.movements.push_back(walk);
    c.text("armature/logo-Animation.xml", [d] { return armatureXml(d); });
}

// ---- the main cannon's shot ---------------------------------------------------------

// The barrel with recoil and muzzle flash, drawn on a frame whose pivot sits
// at 36 % of its height like the barrel sprite it stands in for.
Image paintShotFrame(int stage) {
    Image barrel = paintCannon(0, false); // 84 x 128, pivot 46 from the bottom
    const int W = 84, H = 180;
    Image img(W, H);
    Pen cr(img);
    double pivotFromTop = H - 0.36 * H;                   // 115.2
    double barrelTop = pivotFromTop - (128 - 0.36 * 128); // where the barrel's top edge lands
    double recoil = stage == 0 ? 8 : stage == 1 ? 5 : stage == 2 ? 2 : 0;
    if (stage < 3) {
        double fl = stage == 0 ? 1.0 : stage == 1 ? 0.7 : 0.35;
        double mx = W / 2.0, my = barrelTop + recoil + 4;
        cairo_move_to(cr, mx, my);
        for (int i = 0; i <= 10; ++i) {
            double a = -kPi / 2 - 0.9 + i * 0.18;
            double r = (i % 2 ? 30 : 18) * fl + 6;
            cairo_line_to(cr, mx + r * std::cos(a), my + r * std::sin(a) * 1.6);
        }
        cairo_close_path(cr);
        setRadial(cr, mx, my, 2, 40 * fl + 8,
                  {{0, Rgba::hex("#ffffff")}, {0.4, Rgba::hex("#fff07a")}, {1, Rgba::hex("#ff9a00", 0)}});
        cairo_fill(cr);
    }
    cairo_set_source_surface(cr, barrel.surface(), 0, barrelTop + recoil);
    cairo_paint(cr);
    return img;
}

void addShot(Catalog& c) {
    AtlasDef& a = c.atlas("Images/Scene/GameLayer/zipao0", 1024);
    for (int i = 0; i < 4; ++i) a.add("zipao_shot" + std::to_string(i + 1) + ".png", [i] { return paintShotFrame(i); });
    ArmatureDoc d;
    d.name = "zipao";
    ArmBone b = bone("barrel", 0, {"zipao_shot1.png", "zipao_shot2.png", "zipao_shot3.png", "zipao_shot4.png"}, 0, 0,
                     0.84, 0.84);
    b.anchorY = 0.36;
    d.bones.push_back(b);
    ArmMovement fire;
    fire.name = "fire";
    fire.duration = 90; // played at ten times speed: 0.15 s, the main cannon's rate of fire
    fire.loop = false;
    fire.bones.push_back({"barrel",
                          {key(0, 0, 0, 0, 1, 1, 255, 0, false), key(20, 0, 0, 0, 1, 1, 255, 1, false),
                           key(45, 0, 0, 0, 1, 1, 255, 2, false), key(70, 0, 0, 0, 1, 1, 255, 3, false),
                           key(90, 0, 0, 0, 1, 1, 255, 3, false)}});
    d.movements.push_back(fire);
    c.text("Images/Scene/GameLayer/zipao.ExportJson", [d] { return armatureJson(d); });
}

// ---- stage-change wave ----------------------------------------------------------------

// The wave is the curtain behind which the battle swaps its background: the
// game changes the picture when the movement completes and removes the
// armature in the same frame. So the crest sweeps in from the right and the
// water behind it covers the whole playfield from frame 70 to the end, with
// the caption on it, on any window from 21:9 to a tall 9:16 one (visible
// height up to 1707).

// The water behind the crest: opaque, smooth (it is drawn scaled up), light
// towards the surface, with soft light rays.
Image paintWaveBody() {
    const int W = 480, H = 512;
    Image img(W, H);
    Pen cr(img);
    cairo_rectangle(cr, 0, 0, W, H);
    setLinear(cr, 0, 0, 0, H,
              {{0, Rgba::hex("#7fdcff")},
               {0.35, Rgba::hex("#2f9fe0")},
               {0.7, Rgba::hex("#1668b8")},
               {1, Rgba::hex("#0b3f86")}});
    cairo_fill(cr);
    for (int i = 0; i < 6; ++i) {
        double x = 40 + i * 80;
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + 34, 0);
        cairo_line_to(cr, x - 40, H);
        cairo_line_to(cr, x - 90, H);
        cairo_close_path(cr);
        setLinear(cr, 0, 0, 0, H, {{0, Rgba::hex("#ffffff", 0.16)}, {1, Rgba::hex("#ffffff", 0)}});
        cairo_fill(cr);
    }
    return img;
}

// The leading edge: a curling, foaming front whose right part fades into
// the body's colours, so the two join without a seam.
Image paintWaveCrest() {
    const int W = 260, H = 900;
    Image img(W, H);
    Pen cr(img);
    auto edge = [&](double y) { return 46 + 30 * std::sin(y * 0.011) + 16 * std::sin(y * 0.037 + 1); };
    cairo_move_to(cr, W, 0);
    for (int y = 0; y <= H; y += 10) cairo_line_to(cr, edge(y), y);
    cairo_line_to(cr, W, H);
    cairo_close_path(cr);
    setLinear(cr, 0, 0, W, 0,
              {{0, Rgba::hex("#e9fbff")},
               {0.25, Rgba::hex("#8fe4ff")},
               {0.7, Rgba::hex("#3aa8e6")},
               {1, Rgba::hex("#2f9fe0")}});
    cairo_fill(cr);
    // The body's vertical shading over the crest's right part.
    cairo_rectangle(cr, W * 0.45, 0, W * 0.55 + 1, H);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, H);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0.5, 0.86, 1, 0);
    cairo_pattern_add_color_stop_rgba(shade, 0.7, 0.09, 0.41, 0.72, 0.45);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0.04, 0.25, 0.53, 0.8);
    cairo_pattern_t* fade = cairo_pattern_create_linear(W * 0.45, 0, W, 0);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 1);
    cairo_set_source(cr, shade);
    cairo_mask(cr, fade);
    cairo_pattern_destroy(shade);
    cairo_pattern_destroy(fade);
    cairo_new_path(cr);
    // Foam along the edge.
    Rng rng(5);
    for (int i = 0; i < 90; ++i) {
        double y = rng.uniform(0, H), x = edge(y) + rng.uniform(-6, 40);
        bubble(cr, x, y, rng.uniform(4, 13), 1.0);
    }
    cairo_move_to(cr, edge(0), 0);
    for (int y = 0; y <= H; y += 10) cairo_line_to(cr, edge(y), y);
    setColor(cr, {1, 1, 1, 0.95});
    cairo_set_line_width(cr, 9);
    cairo_stroke(cr);
    return img;
}

void addWave(Catalog& c) {
    AtlasDef& a = c.atlas("Images/Scene/GameLayer/wave0");
    a.add("wave_front.png", paintWaveCrest);
    a.add("wave_back.png", paintWaveBody);
    a.add("wave_text.png", [] {
        return caption(420, 110, "NEXT STAGE!", 64, Rgba::hex("#fff7c2"), Rgba::hex("#ffb300"), Rgba::hex("#06305e"));
    });
    // Sizes on screen: the body 1536 x 1843 (3.2 x 3.6 its frame), the crest
    // 260 x 1843; both sit on the origin in the set-up pose (the box stays
    // centred) and travel by their keys.
    const double bodyW = 480 * 3.2, crestW = 260, tall = 1843;
    ArmatureDoc d;
    d.name = "wave";
    d.bones.push_back(bone("back", 0, {"wave_back.png"}, 0, 0, 3.2, tall / 512));
    d.bones.push_back(bone("front", 1, {"wave_front.png"}, 0, 0, 1, tall / 900));
    d.bones.push_back(bone("text", 2, {"wave_text.png"}));
    ArmMovement play;
    play.name = "play";
    play.duration = 150;
    play.loop = false;
    // The crest's centre from just past the right edge (480 + 130) to where
    // its right end has passed the left edge (-480 - 140); the body rides
    // 20 units under the crest's right end, so from frame 70 on it spans
    // -510 to 1026 and covers the playfield.
    const double crestFrom = 480 + crestW / 2 + 10, crestTo = -480 - crestW / 2 - 10;
    const double bodyOffset = crestW / 2 - 20 + bodyW / 2;
    play.bones.push_back({"front", {key(0, crestFrom), key(70, crestTo), key(150, crestTo)}});
    play.bones.push_back(
        {"back", {key(0, crestFrom + bodyOffset), key(70, crestTo + bodyOffset), key(150, crestTo + bodyOffset)}});
    play.bones.push_back(
        {"text",
         {key(0, 0, 0, 0, 0.3, 0.3, 0), key(50, 0, 0, 0, 0.3, 0.3, 0), key(75, 0, 0, 0, 1.15, 1.15, 255),
          key(88, 0, 0, 0, 1, 1, 255), key(150, 0, 0, 0, 1, 1, 255)}});
    d.movements.push_back(play);
    c.text("Images/Scene/GameLayer/wave.ExportJson", [d] { return armatureJson(d); });
}

// ---- instant kill -------------------------------------------------------------------

Image paintTrident() {
    const int W = 200, H = 420;
    Image img(W, H);
    Pen cr(img);
    double cx = W / 2.0;
    cairo_rectangle(cr, cx - 9, 110, 18, H - 120);
    setLinear(cr, cx - 9, 0, cx + 9, 0,
              {{0, Rgba::hex("#a86a00")}, {0.5, Rgba::hex("#ffe27a")}, {1, Rgba::hex("#a86a00")}});
    cairo_fill(cr);
    for (int s = -1; s <= 1; ++s) {
        double x = cx + s * 60;
        cairo_move_to(cr, x, 6 + std::abs(s) * 30);
        cairo_line_to(cr, x + 16, 70 + std::abs(s) * 30);
        cairo_line_to(cr, x + 8, 130);
        cairo_line_to(cr, x - 8, 130);
        cairo_line_to(cr, x - 16, 70 + std::abs(s) * 30);
        cairo_close_path(cr);
    }
    cairo_move_to(cr, cx - 68, 125);
    cairo_curve_to(cr, cx - 60, 170, cx + 60, 170, cx + 68, 125);
    cairo_line_to(cr, cx + 52, 120);
    cairo_curve_to(cr, cx + 40, 148, cx - 40, 148, cx - 52, 120);
    cairo_close_path(cr);
    setLinear(cr, 0, 0, 0, 170, {{0, Rgba::hex("#fffbe0")}, {1, Rgba::hex("#e7a400")}});
    cairo_fill_preserve(cr);
    setColor(cr, Rgba::hex("#6e4300"));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    return img;
}

void addInstantKill(Catalog& c) {
    AtlasDef& a = c.atlas("Images/Scene/GameLayer/zhansha1");
    a.add("zhansha_trident.png", paintTrident);
    a.add("zhansha_glow.png", [] { return rays(360, Rgba::hex("#fff0a0"), 20); });
    a.add("zhansha_text.png", [] {
        return caption(440, 110, "CATCH ALL!", 70, Rgba::hex("#ffffff"), Rgba::hex("#ffd23a"), Rgba::hex("#7a1500"));
    });
    a.add("zhansha_spacer.png", [] { return empty(8, 8); });
    ArmatureDoc d;
    d.name = "zhansha";
    // The game sets this armature 320 points below the centre at scale 1.2:
    // the art stands 267 units above the origin, balanced by a spacer below.
    const double up = 267;
    d.bones.push_back(bone("glow", 0, {"zhansha_glow.png"}, 0, up));
    d.bones.push_back(bone("trident", 1, {"zhansha_trident.png"}, 0, up));
    d.bones.push_back(bone("text", 2, {"zhansha_text.png"}, 0, up - 120));
    d.bones.push_back(bone("spacer", 3, {"zhansha_spacer.png"}, 0, -up - 150));
    ArmMovement play;
    play.name = "play";
    play.duration = 40; // at the game's speed scale 0.3: about 2.2 s
    play.loop = false;
    play.bones.push_back(
        {"glow", {key(0, 0, 0, 0, 0.2, 0.2, 0), key(14, 0, 0, 60, 1.2, 1.2, 255), key(40, 0, 0, 180, 1.5, 1.5, 200)}});
    play.bones.push_back({"trident",
                          {key(0, 0, -420, 0, 1, 1, 255), key(14, 0, 20, 0, 1, 1), key(18, 0, 0, 0, 1.05, 1.05),
                           key(30, 0, 0, 0, 1, 1), key(40, 0, 10, 0, 1.1, 1.1, 160)}});
    // The caption from 1.03 s on: the tip of the catch that ended the stage
    // (1 s) has gone by then.
    play.bones.push_back(
        {"text",
         {key(0, 0, 0, 0, 0.3, 0.3, 0), key(62, 0, 0, 0, 0.3, 0.3, 0), key(82, 0, 0, 0, 1.15, 1.15, 255),
          key(94, 0, 0, 0, 1, 1, 255), key(150, 0, 0, 0, 1, 1, 255)}});
    d.movements.push_back(play);
    c.text("Images/Scene/GameLayer/zhansha1.xml", [d] { return armatureXml(d); });
}

// ---- laser charge ------------------------------------------------------------------------

// The charge sits under the cannon's barrel and the bottom bar, so only the
// ring's upper half shows: it must read at a glance over the blue water,
// hence a dark edge under every bright stroke.
Image paintChargeRing(int k) {
    const int S = 240;
    Image img(S, S);
    Pen cr(img);
    const double c = S / 2.0;
    if (k == 0) {
        cairo_arc(cr, c, c, 118, 0, 2 * kPi);
        setRadial(cr, c, c, 0, 118,
                  {{0, Rgba::hex("#ffffff", 1.0)},
                   {0.22, Rgba::hex("#bff6ff", 0.95)},
                   {0.5, Rgba::hex("#38b6ff", 0.55)},
                   {1, Rgba::hex("#1f4fff", 0)}});
        cairo_fill(cr);
    } else if (k == 1) {
        for (int pass = 0; pass < 2; ++pass) {
            setColor(cr, pass == 0 ? Rgba::hex("#0b2a6b", 0.7) : Rgba::hex("#aef4ff", 1.0));
            cairo_set_line_width(cr, pass == 0 ? 7 : 3.5);
            for (int i = 0; i < 6; ++i) {
                cairo_arc(cr, c, c, 78, i * kPi / 3, i * kPi / 3 + kPi / 4.5);
                cairo_stroke(cr);
            }
            cairo_set_line_width(cr, pass == 0 ? 5 : 2);
            for (int i = 0; i < 8; ++i) {
                cairo_arc(cr, c, c, 58, i * kPi / 4 + kPi / 8, i * kPi / 4 + kPi / 4);
                cairo_stroke(cr);
            }
            for (int i = 0; i < 6; ++i) {
                const double a = i * kPi / 3 + kPi / 6;
                cairo_arc(cr, c + 94 * std::cos(a), c + 94 * std::sin(a), pass == 0 ? 8 : 5.5, 0, 2 * kPi);
                cairo_fill(cr);
            }
        }
    } else {
        // Sparks pointing inwards: scaled down towards the centre they rush in.
        for (int i = 0; i < 12; ++i) {
            const double a = i * kPi / 6 + (i % 2) * 0.2;
            const double r0 = 100 + (i % 3) * 8, r1 = r0 - 22;
            for (int pass = 0; pass < 2; ++pass) {
                setColor(cr, pass == 0 ? Rgba::hex("#0b2a6b", 0.55) : Rgba::hex("#ffffff", 1.0));
                cairo_set_line_width(cr, pass == 0 ? 6 : 3);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_move_to(cr, c + r0 * std::cos(a), c + r0 * std::sin(a));
                cairo_line_to(cr, c + r1 * std::cos(a), c + r1 * std::sin(a));
                cairo_stroke(cr);
            }
        }
    }
    return img;
}

void addCharge(Catalog& c) {
    AtlasDef& a = c.atlas("Images/Scene/GameLayer/middle-10");
    a.add("middle_glow.png", [] { return paintChargeRing(0); });
    a.add("middle_ring.png", [] { return paintChargeRing(1); });
    a.add("middle_spark.png", [] { return paintChargeRing(2); });
    ArmatureDoc d;
    d.name = "middle-1";
    ArmBone glow = bone("glow", 0, {"middle_glow.png"});
    ArmBone ring = bone("ring", 1, {"middle_ring.png"});
    ArmBone spark = bone("spark", 2, {"middle_spark.png"});
    glow.anchorY = ring.anchorY = spark.anchorY = 0.36; // the origin on the barrel's pivot
    d.bones.push_back(glow);
    d.bones.push_back(ring);
    d.bones.push_back(spark);
    ArmMovement m;
    m.name = "charge";
    m.duration = 40;
    m.loop = true;
    m.bones.push_back(
        {"glow", {key(0, 0, 0, 0, 0.8, 0.8, 210), key(20, 0, 0, 0, 1.08, 1.08, 255), key(40, 0, 0, 0, 0.8, 0.8, 210)}});
    m.bones.push_back({"ring", {key(0, 0, 0, 0), key(20, 0, 0, 180, 0.92, 0.92), key(40, 0, 0, 360)}});
    // Two rushes of sparks per loop, each fading in far out and out near the core.
    m.bones.push_back(
        {"spark",
         {key(0, 0, 0, 0, 1.3, 1.3, 0), key(6, 0, 0, 10, 1.15, 1.15, 255), key(19, 0, 0, 25, 0.5, 0.5, 0, 0, false),
          key(20, 0, 0, 30, 1.3, 1.3, 0), key(26, 0, 0, 40, 1.15, 1.15, 255), key(39, 0, 0, 55, 0.5, 0.5, 0, 0, false),
          key(40, 0, 0, 0, 1.3, 1.3, 0)}});
    d.movements.push_back(m);
    c.text("Images/Scene/GameLayer/middle-1.ExportJson", [d] { return armatureJson(d); });
}

// ---- registered, not played ---------------------------------------------------------------

void addLanpao(Catalog& c) {
    AtlasDef& a = c.atlas("Images/Scene/GameLayer/lanpao0");
    a.add("lanpao_orb.png", [] {
        Image img(80, 80);
        Pen cr(img);
        cairo_arc(cr, 40, 40, 38, 0, 2 * kPi);
        setRadial(cr, 32, 32, 2, 38,
                  {{0, Rgba::hex("#ffffff")}, {0.4, Rgba::hex("#6fd3ff")}, {1, Rgba::hex("#1670d0", 0)}});
        cairo_fill(cr);
        return img;
    });
    ArmatureDoc d;
    d.name = "lanpao";
    d.bones.push_back(bone("orb", 0, {"lanpao_orb.png"}));
    ArmMovement m;
    m.name = "play";
    m.duration = 30;
    m.loop = true;
    m.bones.push_back({"orb", {key(0, 0, 0, 0, 0.9, 0.9), key(15, 0, 0, 0, 1.1, 1.1), key(30, 0, 0, 0, 0.9, 0.9)}});
    d.movements.push_back(m);
    c.text("Images/Scene/GameLayer/lanpao.ExportJson", [d] { return armatureJson(d); });
}

void addCountdown(Catalog& c) {
    AtlasDef& a = c.atlas("Images/Scene/GameLayer/djs", 1024);
    for (int i = 1; i <= 3; ++i)
        a.add("djs_num" + std::to_string(i) + ".png", [i] {
            return roundButton(110, kOrange, [i](cairo_t* cr, double r) {
                TextStyle st = label(r * 1.9, Rgba::hex("#7a3300"));
                st.face = Face::Display;
                drawText(cr, std::to_string(i), 0, 0, st);
            });
        });
    ArmatureDoc d;
    d.name = "djs";
    d.bones.push_back(bone("digit", 0, {"djs_num3.png", "djs_num2.png", "djs_num1.png"}));
    ArmMovement m;
    m.name = "play";
    m.duration = 180;
    m.loop = false;
    for (int i = 0; i < 3; ++i) {
        (void)i;
    }
    m.bones.push_back({"digit",
                       {key(0, 0, 0, 0, 1.3, 1.3, 255, 0, true), key(20, 0, 0, 0, 1, 1, 255, 0, false),
                        key(60, 0, 0, 0, 1.3, 1.3, 255, 1, true), key(80, 0, 0, 0, 1, 1, 255, 1, false),
                        key(120, 0, 0, 0, 1.3, 1.3, 255, 2, true), key(140, 0, 0, 0, 1, 1, 255, 2, true),
                        key(180, 0, 0, 0, 1, 1, 0, 2)}});
    d.movements.push_back(m);
    c.text("Images/Scene/GameLayer/djs.xml", [d] { return armatureXml(d); });
}

} // namespace

void addAnimations(Catalog& c) {
    addLogo(c);
    addShot(c);
    addWave(c);
    addInstantKill(c);
    addCharge(c);
    addLanpao(c);
    addCountdown(c);
}

} // namespace contentgen::art
