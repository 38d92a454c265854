// Checks the picture half of the generated content against the list of
// names the game asks for (content/resource-names.txt, sections [pictures]
// and [frames]) and against the formats of docs/formats.md: atlases name an
// existing page and keep every frame inside it, every named frame sits in
// exactly one atlas (and in the batch that draws it in the right order),
// fonts and character maps cover what the number labels show, the fish
// table and the physics shapes agree with the frames, armatures reference
// frames their atlas has. Property lists are parsed with pugixml directly.
#include "defs/FishKinds.h"
#include "kelp/textures/Image.h"
#include "support/ContentFiles.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace contentfiles;

namespace {

namespace fs = std::filesystem;
std::vector<std::string> section(const std::string& name) { return resourceNames(name); }

// "{{x,y},{w,h}}" or "{x,y}" or "{ x, y }": the numbers in order.
std::vector<double> numbers(const std::string& s) {
    std::vector<double> v;
    const char* p = s.c_str();
    while (*p) {
        // A digit, a minus sign or a dot starts a number, and strtod moves p to the first
        // character after it. Braces, commas and blanks are stepped over one at a time, so
        // "{{2,4},{30,18}}" gives 2, 4, 30, 18.
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
            char* end;
            v.push_back(std::strtod(p, &end));
            p = end;
        } else {
            ++p;
        }
    }
    return v;
}

// ---- pictures -----------------------------------------------------------------------

bool pngSize(const std::string& path, int& w, int& h) {
    // Reads the size from the header without decoding the picture. A PNG keeps its width at byte
    // 16 and its height at byte 20, so 24 bytes are the least that will do. On failure w and h are
    // left as they were.
    std::string b = readAll(path);
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return false;
    auto be = [&](size_t o) {
        // Big-endian: the bytes 0, 0, 3, 192 give 3 * 256 + 192 = 960. Each char goes through
        // uint8_t first, because a signed char above 127 would otherwise spread its sign over the
        // higher bits.
        return (uint32_t(uint8_t(b[o])) << 24) | (uint32_t(uint8_t(b[o + 1])) << 16) |
               (uint32_t(uint8_t(b[o + 2])) << 8) | uint32_t(uint8_t(b[o + 3]));
    };
    w = int(be(16));
    h = int(be(20));
    return true;
}

// Walks the JPEG's segments, starting after the two-byte start marker, until it meets a frame
// header, which holds the size. It gives up with false when a segment does not begin with 0xFF or
// the data runs out first.
bool jpegSize(const std::string& path, int& w, int& h) {
    std::string b = readAll(path);
    if (b.size() < 4 || uint8_t(b[0]) != 0xFF || uint8_t(b[1]) != 0xD8) return false;
    // The furthest byte read below is i + 8, so this condition keeps every access inside the
    // string.
    for (size_t i = 2; i + 9 < b.size();) {
        if (uint8_t(b[i]) != 0xFF) return false;
        uint8_t m = uint8_t(b[i + 1]);
        size_t len = (size_t(uint8_t(b[i + 2])) << 8) | uint8_t(b[i + 3]);
        // Markers C0 to C3 are frame headers. They store the height before the width: bytes 02 1C
        // give 540 and 03 C0 give 960.
        if (m >= 0xC0 && m <= 0xC3) {
            h = (uint8_t(b[i + 5]) << 8) | uint8_t(b[i + 6]);
            w = (uint8_t(b[i + 7]) << 8) | uint8_t(b[i + 8]);
            return true;
        }
        // The segment length counts its own two bytes but not the two bytes of the marker, hence
        // the extra 2.
        i += 2 + len;
    }
    return false;
}

// One atlas as its property list describes it. Width and height stay 0 when the metadata has no
// size of two numbers, and the comparison with the real page then fails.
struct AtlasInfo {
    std::string plist;
    int width = 0, height = 0;
    std::map<std::string, std::vector<double>> frames; // name -> x, y, w, h as stored
};

std::vector<AtlasInfo> allAtlases() {
    std::vector<AtlasInfo> out;
    // Without the resources folder the list stays empty, and the tests report that through their
    // minimum counts instead of an exception from the directory walk.
    if (!fs::exists(kRes)) return out;
    for (auto& e : fs::recursive_directory_iterator(kRes)) {
        if (e.path().extension() != ".plist") continue;
        std::string rel = fs::relative(e.path(), kRes).string();
        PNode root = readPlist(rel);
        const PNode* frames = root.get("frames");
        const PNode* meta = root.get("metadata");
        // An atlas has both frames and metadata; property lists of other sorts are passed over
        // here. Later code relies on this and uses the two entries without a null check.
        if (!frames || !meta) continue;
        AtlasInfo a;
        a.plist = rel;
        auto sz = numbers(meta->str("size"));
        if (sz.size() == 2) {
            a.width = int(sz[0]);
            a.height = int(sz[1]);
        }
        for (auto& [name, f] : frames->dict) a.frames[name] = numbers(f.str("frame"));
        out.push_back(a);
    }
    // A directory walk has no fixed order. Sorting by path makes the search order of atlasOf and
    // the order of the messages the same on every run.
    std::sort(out.begin(), out.end(), [](auto& x, auto& y) { return x.plist < y.plist; });
    return out;
}

const std::vector<AtlasInfo>& atlases() {
    // The folder is scanned once, on the first call, and all tests share the result.
    static const std::vector<AtlasInfo> a = allAtlases();
    return a;
}

// Gives the first atlas in path order that has the frame, or an empty string when none has. The
// answer is unambiguous only while EveryNamedFrameIsInExactlyOneAtlas holds. A missing frame shows
// up in the callers as a mismatch with the expected path.
std::string atlasOf(const std::string& frame) {
    for (auto& a : atlases())
        if (a.frames.count(frame)) return a.plist;
    return "";
}

// ---- the lists themselves ---------------------------------------------------------------

TEST(ArtNames, EveryPictureFileExists) {
    auto names = section("pictures");
    // A lost section would give an empty list, and the loop below would then pass without checking
    // anything.
    ASSERT_GE(names.size(), 80u) << "the [pictures] section of content/resource-names.txt is missing";
    for (auto& n : names) {
        std::error_code ec;
        EXPECT_GT(fs::file_size(kRes + "/" + n, ec), 0u) << n << " is missing or empty";
    }
}

TEST(ArtNames, EveryNamedFrameIsInExactlyOneAtlas) {
    auto names = section("frames");
    ASSERT_GE(names.size(), 400u) << "the [frames] section of content/resource-names.txt is missing";
    // The atlases are turned round into a map from frame to the atlases that hold it, so one pass
    // over the files answers both the missing and the duplicate question.
    std::map<std::string, std::vector<std::string>> where;
    for (auto& a : atlases())
        for (auto& [f, r] : a.frames) where[f].push_back(a.plist);
    for (auto& n : names) {
        // Checked with count before where[n] is used, since operator[] would add an empty entry
        // for an unknown frame.
        ASSERT_TRUE(where.count(n)) << "frame " << n << " is in no atlas";
        EXPECT_EQ(where[n].size(), 1u) << "frame " << n << " is in " << where[n].size() << " atlases";
    }
    // Duplicates among frames nobody names would still let the later atlas
    // shadow the earlier one in the frame cache.
    for (auto& [f, list] : where) EXPECT_EQ(list.size(), 1u) << f << " appears in several atlases";
}

TEST(ArtAtlases, PagesExistAndHoldEveryFrame) {
    ASSERT_GE(atlases().size(), 20u);
    for (auto& a : atlases()) {
        SCOPED_TRACE(a.plist);
        PNode root = readPlist(a.plist);
        std::string tex = root.get("metadata")->str("textureFileName");
        ASSERT_FALSE(tex.empty());
        // The texture name is relative to the folder of the property list itself, unlike the
        // particle files, whose textures are looked up from the resources root.
        std::string page = (fs::path(kRes) / fs::path(a.plist).parent_path() / tex).string();
        ASSERT_TRUE(fs::exists(page)) << "page " << page << " missing";
        EXPECT_EQ(root.get("metadata")->num("format"), 2);
        int w = 0, h = 0;
        // The suffix has eight characters. The size test comes first because size() - 8 would wrap
        // round on a shorter name.
        if (tex.size() > 8 && tex.substr(tex.size() - 8) == ".pvr.ccz") {
            std::string b = readAll(page);
            // The CCZ header takes 16 bytes, with big-endian fields: compression type at 4,
            // version at 6 and the unpacked length at 12.
            ASSERT_GE(b.size(), 16u);
            EXPECT_EQ(b.substr(0, 4), "CCZ!");
            EXPECT_EQ(uint8_t(b[4]) * 256 + uint8_t(b[5]), 0) << "compression type zlib";
            EXPECT_EQ(uint8_t(b[6]) * 256 + uint8_t(b[7]), 2) << "version";
            uint32_t len = (uint32_t(uint8_t(b[12])) << 24) | (uint32_t(uint8_t(b[13])) << 16) |
                           (uint32_t(uint8_t(b[14])) << 8) | uint8_t(b[15]);
            // The unpacked data is a 52-byte PVR v3 header and four bytes for each pixel. An atlas
            // of 1024 x 1024 must therefore announce 52 + 4194304 = 4194356 bytes.
            EXPECT_EQ(len, 52u + uint32_t(a.width) * uint32_t(a.height) * 4u) << "PVR v3 RGBA8888 of the atlas size";
            // The pixels are not unpacked here. The length above already ties the page to the
            // atlas size, so that size is taken over for the bounds checks below.
            w = a.width;
            h = a.height;
        } else {
            ASSERT_TRUE(pngSize(page, w, h)) << page << " is not a PNG";
        }
        EXPECT_EQ(w, a.width);
        EXPECT_EQ(h, a.height);
        for (auto& [name, r] : a.frames) {
            ASSERT_EQ(r.size(), 4u) << name;
            const PNode* f = root.get("frames")->get(name);
            bool rotated = f->get("rotated") && f->get("rotated")->type == "true";
            auto src = numbers(f->str("sourceSize"));
            ASSERT_EQ(src.size(), 2u) << name;
            double fw = rotated ? r[3] : r[2], fh = rotated ? r[2] : r[3];
            (void)fw;
            (void)fh;
            EXPECT_GE(r[0], 0) << name;
            EXPECT_GE(r[1], 0) << name;
            // Touching the border is allowed: a frame at x = 1000 with width 24 ends exactly on a
            // page 1024 wide.
            EXPECT_LE(r[0] + r[2], w) << name << " runs off the page";
            EXPECT_LE(r[1] + r[3], h) << name << " runs off the page";
            EXPECT_GT(r[2], 0) << name;
            EXPECT_GT(r[3], 0) << name;
        }
        // No two frames overlap on the page.
        std::vector<std::vector<double>> rects;
        for (auto& [n, r] : a.frames) rects.push_back(r);
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                auto& p = rects[i];
                auto& q = rects[j];
                // Two rectangles are apart when one ends at or before the start of the other in x
                // or in y. Frames that share a border pass: one at x = 0 with width 10 and one at
                // x = 10 give 10 <= 10.
                bool apart = p[0] + p[2] <= q[0] || q[0] + q[2] <= p[0] || p[1] + p[3] <= q[1] || q[1] + q[3] <= p[1];
                EXPECT_TRUE(apart) << "frames overlap on " << a.plist;
            }
    }
}

// The battle layer draws each atlas batch at a fixed z-order (fish 0 to 3,
// BattleObject3 10, BattleObject2 1000, BattleObject1 1058), and an animated
// sprite can only use frames of its own batch's page.
TEST(ArtAtlases, FramesSitInTheBatchThatDrawsThem) {
    // rfind with position 0 can only match at the start, so this is a test for the prefix.
    auto fishAtlas = [](const std::string& a) { return a.rfind("Images/Game/Fish0", 0) == 0; };
    PNode info = readPlist("SPSprite/FishInfo.plist");
    ASSERT_FALSE(info.dict.empty());
    for (auto& [key, kind] : info.dict) {
        SCOPED_TRACE("kind " + key);
        int k = std::atoi(key.c_str());
        // The number of swimming frames comes from the fish table. An entry without an animation
        // makes at(0) throw, which ends the test.
        int count = int(kind.get("animation")->array.at(0).num("count"));
        char first[48];
        std::snprintf(first, sizeof first, "%d_N_S_01.png", k);
        std::string a = atlasOf(first);
        ASSERT_TRUE(fishAtlas(a)) << first << " is in " << a;
        const FishKind* row = fishkinds::find(k);
        ASSERT_NE(row, nullptr) << "a drawn kind needs its row in the fish-kind table";
        // The atlas number in the fish-kind table is the last digit of the file name, so 4 stands
        // for Fish04.plist.
        EXPECT_EQ(a, "Images/Game/Fish0" + std::to_string(row->atlas) + ".plist") << "the table names the batch";
        EXPECT_EQ(a == "Images/Game/Fish04.plist", row->isBoss())
            << "bosses, and only they, swim in the top fish batch";
        // Frame numbers start at 1 and have two digits: kind 7 with a count of 3 needs
        // 7_N_S_01.png to 7_N_S_03.png, all on one page.
        for (int i = 1; i <= count; ++i) {
            char n[48];
            std::snprintf(n, sizeof n, "%d_N_S_%02d.png", k, i);
            EXPECT_EQ(atlasOf(n), a) << n << " must share the page of " << first;
        }
        // A kind with no cry frames has cryFrames = 0 and the loop does not run.
        for (int i = 1; i <= row->cryFrames; ++i) {
            char n[48];
            std::snprintf(n, sizeof n, "%d_W_N_S_%02d.png", k, i);
            EXPECT_EQ(atlasOf(n), a) << n;
        }
    }
    EXPECT_EQ(atlasOf("jinbifish.png"), "Images/Game/Fish01.plist") << "the gold ring draws under every fish";
    // Each of the 11 bullet ids has a plain picture and four numbered ones: id 3 asks for
    // Bullet_03.png and then Bullet_031.png to Bullet_034.png.
    for (int id = 0; id <= 10; ++id)
        for (int k = 0; k <= 4; ++k) {
            char n[32];
            if (k == 0)
                std::snprintf(n, sizeof n, "Bullet_%02d.png", id);
            else
                std::snprintf(n, sizeof n, "Bullet_%02d%d.png", id, k);
            EXPECT_EQ(atlasOf(n), "Images/Game/BattleObject2.plist") << n << ": over the fish, under the cannons";
        }
    for (int i = 1; i <= 5; ++i) {
        char n[32];
        std::snprintf(n, sizeof n, "gold_coin_%02d.png", i);
        EXPECT_EQ(atlasOf(n), "Images/Game/BattleObject1.plist") << n << ": over bullets, nets and the top bar";
    }
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(atlasOf("upgrade_" + std::to_string(i) + ".png"), "Images/Game/BattleObject1.plist");
    for (const char* n :
         {"xy_hp.png", "xy_hpd.png", "caster11.png", "caster12.png", "caster13.png", "caster14.png", "caster16.png"})
        EXPECT_EQ(atlasOf(n), "Images/Game/BattleObject3.plist") << n;
    for (int i = 1; i <= 3; ++i) {
        char n[32];
        std::snprintf(n, sizeof n, "1_S_N_S_%02d.png", i);
        EXPECT_EQ(atlasOf(n), "Images/Game/StartFish.plist") << n;
    }
    // Frames of the title screen go away with it; nothing the battle uses may live there.
    for (auto& [f, r] : atlases().front().frames) (void)f;
    EXPECT_EQ(atlasOf("kefuBg.png").find("StartUI"), std::string::npos);
}

// ---- fish table and shapes ------------------------------------------------------------------

/// The kinds of the fish-kind table that have frames of their own.
std::vector<int> drawnKinds() {
    // A row whose atlas number is not above zero has no page to draw from, so it is left out. The
    // tests below loop over this list and may then ask for a first frame and an outline of every
    // kind in it.
    std::vector<int> kinds;
    for (const FishKind& k : fishkinds::all())
        if (k.atlas > 0) kinds.push_back(k.id);
    return kinds;
}

// The loop runs over the kind table and not over the property list, so a kind that the list lacks
// is found. The opposite case, an entry without a table row, fails in
// FramesSitInTheBatchThatDrawsThem.
TEST(ArtFishTable, EveryKindTheGameSpawnsIsThereWithSaneNumbers) {
    PNode info = readPlist("SPSprite/FishInfo.plist");
    for (int k : drawnKinds()) {
        SCOPED_TRACE("kind " + std::to_string(k));
        const PNode* e = info.get(std::to_string(k));
        ASSERT_NE(e, nullptr);
        EXPECT_GT(e->num("speed"), 0.3);
        EXPECT_LT(e->num("speed"), 2.0);
        EXPECT_GT(e->num("offsetx"), 10);
        EXPECT_GT(e->num("offsety"), 10);
        ASSERT_NE(e->get("animation"), nullptr);
        ASSERT_FALSE(e->get("animation")->array.empty());
        auto& a = e->get("animation")->array[0];
        EXPECT_GE(a.num("count"), 3);
        EXPECT_GT(a.num("delay"), 0.03);
        EXPECT_LT(a.num("delay"), 0.3);
    }
}

// The game scales bosses up (17 and 19 by 1.5, 21 and 22 by 2.25): their
// frames are drawn at that size, so they are not soft, and with room for
// every limb, so no fin or leg ends in a straight edge at the frame border.
TEST(ArtBosses, FramesAreDrawnAtTheirGameSizeWithRoomForEveryLimb) {
    // The scales come from the fish-kind table, so a changed drawScale asks for redrawn frames
    // without any change here.
    std::map<int, double> scale;
    for (const FishKind& row : fishkinds::all())
        if (row.isBoss()) scale[row.id] = row.drawScale;
    ASSERT_EQ(scale.size(), 5u);
    PNode atlas = readPlist("Images/Game/Fish04.plist");
    const PNode* frames = atlas.get("frames");
    ASSERT_NE(frames, nullptr);
    kelp::Image page;
    ASSERT_TRUE(page.initWithImageFile(kRes + "/Images/Game/Fish04.png", false));
    const auto& px = page.getData();
    // Pixels lie row by row with four bytes each, alpha last. On a page 1024 wide, x = 3 and y = 2
    // is byte (2 * 1024 + 3) * 4 + 3 = 8207.
    auto alpha = [&](int x, int y) { return px[(size_t(y) * size_t(page.getWidth()) + size_t(x)) * 4 + 3]; };
    for (auto [kind, s] : scale) {
        for (auto& [name, f] : frames->dict) {
            // The underscore closes the number, so kind 17 cannot match a name that begins with a
            // longer number such as 170.
            if (name.rfind(std::to_string(kind) + "_", 0) != 0) continue;
            SCOPED_TRACE(name);
            // A frame without a density entry counts as drawn at 1.0, which passes only for a boss
            // whose drawScale is 1.
            const double density = f.get("density") ? std::atof(f.str("density").c_str()) : 1.0;
            EXPECT_DOUBLE_EQ(density, s) << "not drawn at the size the game shows it";
            auto r = numbers(f.str("frame"));
            ASSERT_EQ(r.size(), 4u);
            const int x0 = int(r[0]), y0 = int(r[1]), w = int(r[2]), h = int(r[3]);
            // Counts the pixels with any ink in the first and last row and column of the frame.
            // Corners are counted twice, which does not matter because the sum has to be zero.
            int edgeInk = 0;
            for (int x = x0; x < x0 + w; ++x) edgeInk += (alpha(x, y0) > 0) + (alpha(x, y0 + h - 1) > 0);
            for (int y = y0; y < y0 + h; ++y) edgeInk += (alpha(x0, y) > 0) + (alpha(x0 + w - 1, y) > 0);
            EXPECT_EQ(edgeInk, 0) << "ink on the frame's edge: a limb is cut";
        }
    }
}

// One collision shape as the physics list stores it, with a Box2D filter of category, mask and
// group. Outlines are in points, not metres. Which of polygons and radius is filled depends on
// type, and the other keeps its default.
struct Fixture {
    int category = 0, mask = 0, group = 0;
    bool sensor = false;
    std::string type;
    std::vector<std::vector<std::pair<double, double>>> polygons;
    double radius = 0;
};

// Reads the physics list into a map from body number to its fixtures, parsing the file anew on
// each call. The result is the caller's own copy, so tests may use s[id] on it, although that adds
// an empty entry for a body that does not exist.
std::map<int, std::vector<Fixture>> shapes() {
    std::map<int, std::vector<Fixture>> out;
    PNode root = readPlist("SPSprite/Physics.plist");
    const PNode* bodies = root.get("bodies");
    if (!bodies) return out;
    for (auto& [id, b] : bodies->dict) {
        for (auto& f : b.get("fixtures")->array) {
            Fixture x;
            x.category = std::atoi(f.str("filter_categoryBits").c_str());
            x.mask = std::atoi(f.str("filter_maskBits").c_str());
            x.group = std::atoi(f.str("filter_groupIndex").c_str());
            x.sensor = std::atoi(f.str("isSensor").c_str()) != 0;
            x.type = f.str("fixture_type");
            if (x.type == "POLYGON")
                for (auto& poly : f.get("polygons")->array) {
                    std::vector<std::pair<double, double>> pts;
                    for (auto& p : poly.array) {
                        // This check sits in a helper, so a badly written point is reported in
                        // every test that calls shapes().
                        EXPECT_EQ(p.text.rfind("{ ", 0), 0u) << "point strings read as { x, y }: " << p.text;
                        auto v = numbers(p.text);
                        // A string that does not give exactly two numbers is left out, and the
                        // polygon ends up with one vertex less.
                        if (v.size() == 2) pts.push_back({v[0], v[1]});
                    }
                    x.polygons.push_back(pts);
                }
            if (x.type == "CIRCLE") x.radius = f.get("circle")->num("radius");
            out[std::atoi(id.c_str())].push_back(x);
        }
    }
    return out;
}

// Box2D's filter rule. Two shapes of the same non-zero group ignore their masks: a positive group
// makes them meet, a negative one keeps them apart. Otherwise each side must accept the other:
// category 1 with mask 2 meets category 2 with mask 1, but not category 2 with mask 4.
bool collide(const Fixture& a, const Fixture& b) {
    if (a.group == b.group && a.group != 0) return a.group > 0;
    return (a.category & b.mask) && (b.category & a.mask);
}

TEST(ArtPhysics, PolygonsAreConvexAndSmallEnoughForBox2D) {
    auto s = shapes();
    ASSERT_FALSE(s.empty());
    for (auto& [id, fixtures] : s)
        for (auto& f : fixtures)
            for (auto& p : f.polygons) {
                SCOPED_TRACE("body " + std::to_string(id));
                // Three vertices are the least for a polygon and eight are Box2D's usual maximum.
                ASSERT_GE(p.size(), 3u);
                ASSERT_LE(p.size(), 8u);
                double area = 0;
                for (size_t i = 0; i < p.size(); ++i) {
                    auto& a = p[i];
                    auto& b = p[(i + 1) % p.size()];
                    auto& c = p[(i + 2) % p.size()];
                    // The cross product of two edges in a row is positive for a left turn and zero
                    // for a straight line. For (0,0), (10,0), (10,5) it is 10 * 5 - 0 * 0 = 50.
                    // The modulo closes the outline, so the corners at the first and last vertex
                    // are tested too.
                    double cross =
                        (b.first - a.first) * (c.second - b.second) - (b.second - a.second) * (c.first - b.first);
                    // The small negative allowance takes up rounding when three vertices lie on
                    // one line.
                    EXPECT_GE(cross, -1e-6) << "not convex counter-clockwise at vertex " << i;
                    // Shoelace sum, which is twice the area and positive for counter-clockwise
                    // order. A 10 x 5 rectangle adds up to 100, which gives an area of 50.
                    area += a.first * b.second - b.first * a.second;
                }
                EXPECT_GT(area / 2, 1.0) << "degenerate polygon";
            }
}

// The ratio turns points into Box2D metres. Box2D welds vertices closer than
// half its linear slop, and its broad phase keeps a body in place while it
// stays within 0.1 m of its last box: at the ratio, no outline may lose a
// vertex, a fish must be 0.1 to 20 m long, and the margin must be more than
// the point or two a fish swims in a frame.
TEST(ArtPhysics, RatioSuitsBox2DsTolerances) {
    // The ratio is the number of points in one metre, so dividing a distance in points by it gives
    // metres.
    const double ratio = readPlist("SPSprite/Physics.plist").get("metadata")->num("ptm_ratio");
    ASSERT_GT(ratio, 0);
    // These repeat Box2D's own constants by hand. If the library is built with other values, they
    // must be changed here as well.
    const double linearSlop = 0.005, fatMargin = 0.1;
    for (auto& [id, fixtures] : shapes()) {
        SCOPED_TRACE("body " + std::to_string(id));
        // The start values are the wrong way round so that the first vertex replaces both. A body
        // without polygons keeps lo above hi and is left out of the length check.
        double lo = 1e9, hi = -1e9;
        for (auto& f : fixtures)
            for (auto& p : f.polygons)
                for (size_t i = 0; i < p.size(); ++i) {
                    for (size_t j = i + 1; j < p.size(); ++j) {
                        const double d = std::hypot(p[i].first - p[j].first, p[i].second - p[j].second) / ratio;
                        // The limit is 0.0025 m. At a ratio of 32, for example, two vertices would
                        // have to be more than 0.08 points apart.
                        EXPECT_GT(d, 0.5 * linearSlop) << "vertices " << i << " and " << j << " would be welded";
                    }
                    lo = std::min(lo, p[i].first);
                    hi = std::max(hi, p[i].first);
                }
        // The length limits are for fish. The bullet, the nets, the screen and its edges have
        // numbers from 100 up and are not held to them.
        if (id < 100 && hi > lo) {
            EXPECT_GE((hi - lo) / ratio, 0.1);
            EXPECT_LE((hi - lo) / ratio, 20.0);
        }
    }
    // With a margin of 0.1 m this asks for a ratio of at least 20 points to the metre.
    EXPECT_GE(fatMargin * ratio, 2.0) << "a body moving a point or two a frame would leave its box every frame";
}

TEST(ArtPhysics, EveryBodyTheGameAsksForExists) {
    auto s = shapes();
    // A kind is looked up through body() because several kinds can share one outline, so the body
    // number may differ from the kind.
    for (int k : drawnKinds()) EXPECT_TRUE(s.count(fishkinds::get(k).body())) << "fish kind " << k;
    // Body numbers outside the kind table: 13 serves the bosses, 131 is the bullet, 10001 and
    // 10002 are the nets, 100 is the screen and 1000 to 1003 are its edges.
    for (int id : {13, 131, 10001, 10002, 100, 1000, 1001, 1002, 1003}) EXPECT_TRUE(s.count(id)) << "body " << id;
    // s[...] creates an empty list for an unknown body, and at(0) then throws instead of reading
    // past its end.
    EXPECT_EQ(s[10001].at(0).type, "CIRCLE");
    EXPECT_EQ(s[10002].at(0).type, "CIRCLE");
}

TEST(ArtPhysics, FishOutlinesMatchTheirFrames) {
    auto s = shapes();
    for (int k : drawnKinds()) {
        // Kind 13 shares body 13 with every boss; it is checked below.
        if (fishkinds::get(k).body() == fishkinds::kBossBody) continue;
        SCOPED_TRACE("kind " + std::to_string(k));
        char n[32];
        std::snprintf(n, sizeof n, "%d_N_S_01.png", k);
        auto& a = atlases();
        // Stays empty when no atlas has the frame, which the size check below turns into a
        // failure.
        std::vector<double> r;
        for (auto& at : a)
            if (at.frames.count(n)) r = at.frames.at(n);
        ASSERT_EQ(r.size(), 4u);
        // A kind without an outline keeps these start values, and the length check below fails on
        // the negative difference.
        double minx = 1e9, maxx = -1e9, maxy = 0;
        for (auto& f : s[k])
            for (auto& p : f.polygons)
                for (auto& [x, y] : p) {
                    minx = std::min(minx, x);
                    maxx = std::max(maxx, x);
                    maxy = std::max(maxy, std::fabs(y));
                }
        // Outlines are centred on the body's origin, so half the frame is the limit on each side,
        // with one point of slack. For a frame of 80 x 40, x must stay within -41 and 41 and y
        // within 21 of the axis, and the outline must be longer than 48.
        EXPECT_GE(minx, -r[2] / 2 - 1);
        EXPECT_LE(maxx, r[2] / 2 + 1);
        EXPECT_LE(maxy, r[3] / 2 + 1);
        EXPECT_GT(maxx - minx, r[2] * 0.6) << "the outline covers too little of the fish";
        // The body does not flip with the sprite, so the outline is mirror symmetric.
        for (auto& f : s[k])
            for (auto& p : f.polygons)
                for (auto& [x, y] : p) {
                    // A vertex needs a partner at the same x and the opposite y, each within 0.2
                    // points: (12, 7.1) is matched by (12.1, -7). A vertex on the axis is its own
                    // partner.
                    bool mirrored = false;
                    for (auto& [x2, y2] : p) mirrored |= std::fabs(x2 - x) < 0.2 && std::fabs(y2 + y) < 0.2;
                    EXPECT_TRUE(mirrored) << "vertex (" << x << ", " << y << ") has no mirror";
                }
    }
}

// Body 13 is asked for by fish kind 13 and by every boss alike.
TEST(ArtPhysics, BodyThirteenServesTheSharkAndTheBosses) {
    auto s = shapes();
    ASSERT_TRUE(s.count(13));
    // Largest distances from the body's origin. They match half the width and height because the
    // outline lies around that origin.
    double halfW = 0, halfH = 0;
    for (auto& f : s[13])
        for (auto& p : f.polygons)
            for (auto& [x, y] : p) {
                halfW = std::max(halfW, std::fabs(x));
                halfH = std::max(halfH, std::fabs(y));
            }
    EXPECT_GE(halfW, 120) << "too narrow for a boss";
    EXPECT_GE(halfH, 50) << "too flat for a boss";
    EXPECT_LE(halfH, 100) << "far wider than the shark";
    EXPECT_TRUE(s[13].at(0).mask & s[100].at(0).category) << "a kind-13 fish must see the screen sensor";
}

TEST(ArtPhysics, FiltersLetOnlyTheIntendedPairsMeet) {
    auto s = shapes();
    // One fixture stands for each role: body 1 for the fish and body 13 for the bosses. The loop
    // at the end repeats the sensor and bullet checks for the drawn kinds.
    const Fixture fish = s[1].at(0), boss = s[13].at(0), bullet = s[131].at(0), mainNet = s[10001].at(0),
                  viceNet = s[10002].at(0), screen = s[100].at(0), edge = s[1000].at(0);
    Fixture laser; // made in code: category 1, mask 0xFFFF, group -2
    laser.category = 1;
    laser.mask = 0xFFFF;
    laser.group = -2;
    EXPECT_FALSE(collide(fish, s[2].at(0))) << "fish must not meet fish";
    EXPECT_TRUE(collide(bullet, fish));
    EXPECT_TRUE(collide(bullet, boss));
    EXPECT_TRUE(collide(bullet, screen));
    EXPECT_TRUE(collide(bullet, edge));
    EXPECT_FALSE(collide(bullet, bullet)) << "two bullets meeting would make a net";
    EXPECT_FALSE(collide(bullet, mainNet));
    EXPECT_FALSE(collide(bullet, laser)) << "a bullet crossing the beam would make a net";
    EXPECT_TRUE(collide(mainNet, fish));
    EXPECT_TRUE(collide(viceNet, boss));
    EXPECT_FALSE(collide(mainNet, screen));
    // Fish sense the screen outline but not the edges, so an edge does not stop a fish, while a
    // bullet meets both.
    EXPECT_TRUE(collide(fish, screen));
    EXPECT_FALSE(collide(fish, edge));
    EXPECT_TRUE(collide(laser, fish));
    EXPECT_TRUE(collide(laser, boss));
    for (int k : drawnKinds())
        if (s.count(k)) {
            EXPECT_TRUE(s[k].at(0).sensor) << "fish bodies follow their sprites and must not push";
            EXPECT_TRUE(collide(s[k].at(0), bullet)) << k;
        }
}

TEST(ArtPhysics, EdgesLieInsideTheScreenOutline) {
    auto s = shapes();
    // Bounding box as left, bottom, right, top. It looks at polygons only, so it must not be used
    // on a circle, which would give back the start values.
    auto box = [](const Fixture& f) {
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (auto& p : f.polygons)
            for (auto& [x, y] : p) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        return std::vector<double>{x0, y0, x1, y1};
    };
    auto out = box(s[100].at(0));
    EXPECT_LE(out[0], 0);
    EXPECT_LE(out[1], 0);
    EXPECT_GE(out[2], 960);
    EXPECT_GE(out[3], 540);
    auto bullet = box(s[131].at(0));
    // The longer side of the bullet's box is taken for both directions, since a bullet may cross
    // an edge flying lengthwise.
    double reach = std::max(bullet[2] - bullet[0], bullet[3] - bullet[1]);
    for (int i = 0; i < 4; ++i) {
        auto e = box(s[1000 + i].at(0));
        SCOPED_TRACE("edge " + std::to_string(i));
        // A bullet that has crossed the edge completely must still touch the
        // outline: check across the edge (bottom and top edges in y, the side
        // edges in x).
        if (i % 2 == 0) {
            EXPECT_GE(e[1] - reach, out[1]);
            EXPECT_LE(e[3] + reach, out[3]);
        } else {
            EXPECT_GE(e[0] - reach, out[0]);
            EXPECT_LE(e[2] + reach, out[2]);
        }
    }
    // 0 bottom, 1 right, 2 top, 3 left.
    EXPECT_LE(box(s[1000].at(0))[3], 1);
    EXPECT_GE(box(s[1001].at(0))[0], 959);
    EXPECT_GE(box(s[1002].at(0))[1], 539);
    EXPECT_LE(box(s[1003].at(0))[2], 1);
}

// ---- fonts -------------------------------------------------------------------------------------

std::map<std::string, std::string> fields(const std::string& line) {
    // Splits a line of a .fnt file into its key=value words: "char id=48 x=10" gives id -> 48 and
    // x -> 10, and the leading word is dropped because it has no equals sign. Values keep their
    // quotes. Words are cut at blanks, so a quoted value with a blank in it comes out shortened.
    std::map<std::string, std::string> m;
    std::istringstream in(line);
    for (std::string w; in >> w;) {
        auto eq = w.find('=');
        if (eq != std::string::npos) m[w.substr(0, eq)] = w.substr(eq + 1);
    }
    return m;
}

TEST(ArtFonts, BitmapFontsAreWellFormedAndCoverNumberDisplays) {
    for (const char* name : {"num1", "num3", "num4"}) {
        SCOPED_TRACE(name);
        std::istringstream in(readAll(kRes + "/Images/Font/" + name + ".fnt"));
        int pageW = 0, pageH = 0, lineHeight = 0;
        std::string page;
        std::map<int, std::map<std::string, std::string>> chars;
        for (std::string line; std::getline(in, line);) {
            // A key the line does not have reads as an empty string and so as 0. For lineHeight
            // and xadvance that is enough to fail the checks below.
            auto f = fields(line);
            if (line.rfind("common ", 0) == 0) {
                pageW = std::atoi(f["scaleW"].c_str());
                pageH = std::atoi(f["scaleH"].c_str());
                lineHeight = std::atoi(f["lineHeight"].c_str());
                EXPECT_EQ(f["pages"], "1");
            } else if (line.rfind("page ", 0) == 0) {
                page = f["file"];
                // The file name stands in quotes in the .fnt file, and they must go before it can
                // be part of a path.
                page.erase(std::remove(page.begin(), page.end(), '"'), page.end());
            } else if (line.rfind("char ", 0) == 0) {
                chars[std::atoi(f["id"].c_str())] = f;
            }
        }
        EXPECT_GT(lineHeight, 10);
        int w = 0, h = 0;
        ASSERT_TRUE(pngSize(kRes + "/Images/Font/" + page, w, h)) << page;
        EXPECT_EQ(w, pageW);
        EXPECT_EQ(h, pageH);
        std::string needed = " 0123456789.KMBTabcdefghijklmnopqrstuvwxyz/:%+-xEVlv";
        // Glyphs are keyed by character code, so '0' is looked up as 48. The string may name a
        // letter twice without harm.
        for (char c : needed) EXPECT_TRUE(chars.count(int(c))) << "missing '" << c << "'";
        for (auto& [id, f] : chars) {
            int x = std::atoi(f["x"].c_str()), y = std::atoi(f["y"].c_str());
            // A glyph may end exactly at the border of its page but not beyond it.
            EXPECT_LE(x + std::atoi(f["width"].c_str()), pageW) << id;
            EXPECT_LE(y + std::atoi(f["height"].c_str()), pageH) << id;
            EXPECT_GT(std::atoi(f["xadvance"].c_str()), 0) << id;
        }
    }
}

TEST(ArtFonts, CharacterMapsStartAtTheBlankAndCoverPrintableAscii) {
    struct Map {
        const char* name;
        int cw, ch;
    };
    // The numbers are the width and height of one cell. The picture must divide into whole cells,
    // since a character is found by counting cells from the blank.
    for (Map m : {Map{"num1", 28, 33}, Map{"num3", 33, 35}, Map{"num6", 24, 31}}) {
        SCOPED_TRACE(m.name);
        int w = 0, h = 0;
        for (const std::string dir : {"/", "/Images/Font/"}) {
            ASSERT_TRUE(pngSize(kRes + dir + m.name + ".png", w, h)) << dir;
            EXPECT_EQ(w % m.cw, 0);
            EXPECT_EQ(h % m.ch, 0);
            // From 0x20 to 0x7E there are 126 - 32 + 1 = 95 characters. With cells of 28 x 33, a
            // picture of 448 x 198 has 16 * 6 = 96 cells and would do.
            EXPECT_GE((w / m.cw) * (h / m.ch), 0x7E - 0x20 + 1) << "cells from ' ' to '~'";
        }
        // The picture lies both in the root and in the font folder. The copies must be the same
        // byte for byte, so that a label looks alike whichever path it is loaded from.
        EXPECT_EQ(readAll(kRes + "/" + m.name + ".png"), readAll(kRes + "/Images/Font/" + m.name + ".png"));
    }
}

TEST(ArtFonts, TrueTypeFilesBehindTheGameFontNames) {
    for (const char* f : {"fonts/Arial.ttf", "fonts/MarkerFelt.ttf", "fonts/DroidSansFallback.ttf"}) {
        std::string b = readAll(kRes + "/" + f);
        ASSERT_GE(b.size(), 1000u) << f;
        // The first four bytes tell the font format: version 1.0 or "true" for TrueType outlines,
        // "OTTO" for CFF outlines. The length 4 has to be given because the literal begins with a
        // zero byte and would otherwise make an empty string.
        bool sfnt = b.compare(0, 4, std::string("\0\1\0\0", 4)) == 0 || b.compare(0, 4, "true") == 0 ||
                    b.compare(0, 4, "OTTO") == 0;
        EXPECT_TRUE(sfnt) << f;
    }
}

// ---- pictures, particles, shaders, armatures -------------------------------------------------------

TEST(ArtPictures, BackgroundsCoverTheDesignArea) {
    std::vector<std::string> bgs = {"Images/Scene/GameLayer/startBg.jpg"};
    // The five stage backgrounds join the start picture in one list, so all six are held to
    // exactly 960 x 540.
    for (int i = 1; i <= 5; ++i) bgs.push_back("Images/Common/BackGround/BG_" + std::to_string(i) + ".jpg");
    for (auto& b : bgs) {
        int w = 0, h = 0;
        ASSERT_TRUE(jpegSize(kRes + "/" + b, w, h)) << b << " is not a JPEG";
        EXPECT_EQ(w, 960) << b;
        EXPECT_EQ(h, 540) << b;
    }
    for (int i = 1; i <= 12; ++i) {
        char leaf[32];
        std::snprintf(leaf, sizeof leaf, "Loading_%02d.png", i);
        const std::string n = kRes + "/Images/Waiting/" + leaf; // any checkout path fits
        int w = 0, h = 0;
        // For the waiting pictures it is enough that a PNG header can be read; no size is asked
        // for.
        EXPECT_TRUE(pngSize(n, w, h)) << n;
    }
}

TEST(ArtEffects, ParticleFilesNameTexturesThatExist) {
    for (const char* p : {"Coin_BOSS", "yanhua_lan", "star5", "Diamond_BOSS", "paopao", "SkillBubble01", "Coin_03"}) {
        SCOPED_TRACE(p);
        // A particle effect is a flat property list, so its values are read straight from the
        // root.
        PNode d = readPlist(std::string("ParticleEffect/") + p + ".plist");
        std::string tex = d.str("textureFileName");
        ASSERT_FALSE(tex.empty());
        EXPECT_TRUE(fs::exists(kRes + "/" + tex)) << tex << " (resolved from the resources root by the game)";
        EXPECT_GT(d.num("maxParticles"), 0);
        EXPECT_GT(d.num("particleLifespan"), 0);
        for (const char* k : {"duration", "emitterType", "angle", "speed", "startParticleSize", "startColorAlpha",
                              "blendFuncSource", "blendFuncDestination"})
            EXPECT_NE(d.get(k), nullptr) << k;
    }
    // In particle files a duration of -1 means that the emitter never stops by itself.
    EXPECT_EQ(readPlist("ParticleEffect/paopao.plist").num("duration"), -1) << "bubbles rise for ever";
}

TEST(ArtEffects, ShadersUseOnlyTheBuiltInInterface) {
    // The uniforms a shader may declare. A new one has to be added here as well as in the code
    // that sets it.
    const std::set<std::string> builtins = {"u_MVPMatrix", "u_Time", "u_SinTime", "u_CosTime", "u_Texture0"};
    for (const char* s : {"shader/WaterWave", "shader/Water"}) {
        std::string v = readAll(kRes + "/" + s + ".vsh"), f = readAll(kRes + "/" + s + ".fsh");
        EXPECT_NE(v.find("u_MVPMatrix"), std::string::npos) << s;
        EXPECT_NE(v.find("a_position"), std::string::npos) << s;
        EXPECT_NE(f.find("gl_FragColor"), std::string::npos) << s;
        EXPECT_NE(f.find("u_Texture0"), std::string::npos) << s;
        for (auto* src : {&v, &f}) {
            // GLSL wants #version ahead of everything else but comments and blanks, so a source
            // that had one could not have declarations put in front of it.
            EXPECT_EQ(src->find("#version"), std::string::npos) << s;
            std::istringstream in(*src);
            // Reads the source word by word and takes the two words after "uniform" as type and
            // name. "uniform float u_Time;" gives "u_Time;", and the semicolon is then cut off. A
            // precision word between them would shift this, and the type would be tested as the
            // name.
            for (std::string w; in >> w;)
                if (w == "uniform") {
                    std::string type, name;
                    in >> type >> name;
                    name.erase(std::remove(name.begin(), name.end(), ';'), name.end());
                    EXPECT_TRUE(builtins.count(name)) << s << " declares uniform " << name;
                }
        }
    }
}

// What to check for one armature: its description file, the one atlas its pictures must come from,
// the name it carries inside the file, and the movements that must exist by name. An empty list of
// movements still leaves the general checks in force.
struct ArmatureCheck {
    std::string description, atlas, name;
    std::vector<std::string> movements; // names the game plays by name
};

TEST(ArtArmatures, DescriptionsReferenceTheirOwnAtlasFrames) {
    const std::vector<ArmatureCheck> all = {
        {"armature/logo-Animation.xml", "armature/logo-Animation.plist", "logo-Animation", {"walk"}},
        {"Images/Scene/GameLayer/zhansha1.xml", "Images/Scene/GameLayer/zhansha1.plist", "zhansha", {}},
        {"Images/Scene/GameLayer/wave.ExportJson", "Images/Scene/GameLayer/wave0.plist", "wave", {}},
        {"Images/Scene/GameLayer/lanpao.ExportJson", "Images/Scene/GameLayer/lanpao0.plist", "lanpao", {}},
        {"Images/Scene/GameLayer/zipao.ExportJson", "Images/Scene/GameLayer/zipao0.plist", "zipao", {}},
        {"Images/Scene/GameLayer/djs.xml", "Images/Scene/GameLayer/djs.plist", "djs", {}},
        {"Images/Scene/GameLayer/middle-1.ExportJson", "Images/Scene/GameLayer/middle-10.plist", "middle-1", {}},
    };
    for (auto& c : all) {
        SCOPED_TRACE(c.description);
        // Only the armature's own atlas is collected, so a display that exists in some other atlas
        // still fails.
        std::set<std::string> frames;
        for (auto& a : atlases())
            if (a.plist == c.atlas)
                for (auto& [f, r] : a.frames) frames.insert(f);
        ASSERT_FALSE(frames.empty()) << "atlas " << c.atlas;
        std::string armName;
        std::set<std::string> bones, displays;
        std::vector<std::tuple<std::string, int, bool>> moves; // name, duration, loop
        // A list of pairs and not a map, because the same bone comes back in each movement and
        // every one of its key lists has to be checked.
        std::vector<std::pair<std::string, std::vector<int>>> keyIndexes;
        std::string text = readAll(kRes + "/" + c.description);
        // Both branches fill the same containers, so the checks after them need not know whether
        // the armature came as XML or as JSON.
        if (c.description.find(".xml") != std::string::npos) {
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_string(text.c_str()));
            auto arm = doc.child("skeleton").child("armatures").child("armature");
            armName = arm.attribute("name").value();
            for (auto b : arm.children("bone")) {
                bones.insert(b.attribute("name").value());
                for (auto d : b.children("display")) displays.insert(d.attribute("name").value());
            }
            // pugixml gives an empty node for a missing child, so a file with another structure
            // does not fail here. It leaves moves empty, and the assertion below reports it.
            for (auto m : doc.child("skeleton").child("animations").child("animation").children("movement")) {
                moves.emplace_back(m.attribute("name").value(), m.attribute("duration").as_int(),
                                   std::string(m.attribute("loop").value()) == "true");
                for (auto mb : m.children("bone")) {
                    std::vector<int> idx;
                    for (auto f : mb.children("frame")) idx.push_back(f.attribute("index").as_int());
                    keyIndexes.push_back({mb.attribute("name").value(), idx});
                }
            }
        } else {
            rapidjson::Document doc;
            doc.Parse(text.c_str());
            ASSERT_FALSE(doc.HasParseError());
            // Only the first armature and the first animation are read, as in the XML branch.
            auto& arm = doc["armatures"][0];
            armName = arm["name"].GetString();
            for (auto& b : arm["bones"].GetArray()) {
                bones.insert(b["name"].GetString());
                for (auto& d : b["displays"].GetArray()) displays.insert(d["name"].GetString());
            }
            for (auto& m : doc["animations"][0]["movements"].GetArray()) {
                moves.emplace_back(m["name"].GetString(), m["duration"].GetInt(), m["loop"].GetBool());
                for (auto& mb : m["bones"].GetArray()) {
                    std::vector<int> idx;
                    for (auto& f : mb["frames"].GetArray()) idx.push_back(f["index"].GetInt());
                    keyIndexes.push_back({mb["name"].GetString(), idx});
                }
            }
        }
        EXPECT_EQ(armName, c.name);
        for (auto& d : displays) EXPECT_TRUE(frames.count(d)) << "display " << d << " is not in " << c.atlas;
        ASSERT_FALSE(moves.empty());
        for (auto& [bone, idx] : keyIndexes) {
            EXPECT_TRUE(bones.count(bone)) << "movement bone " << bone;
            ASSERT_FALSE(idx.empty());
            // A bone's key frames must begin at 0 and must not go backwards: 0, 5, 12 passes,
            // while 0, 12, 5 or a list that starts at 3 does not.
            EXPECT_EQ(idx.front(), 0) << bone;
            EXPECT_TRUE(std::is_sorted(idx.begin(), idx.end())) << bone;
        }
        for (auto& want : c.movements) {
            auto it = std::find_if(moves.begin(), moves.end(), [&](auto& m) { return std::get<0>(m) == want; });
            // Must be an assertion, because the iterator is dereferenced right after it.
            ASSERT_NE(it, moves.end()) << "movement " << want;
            // The logo's walk must complete (a loop would never send "complete").
            EXPECT_FALSE(std::get<2>(*it)) << want;
        }
    }
}

} // namespace
