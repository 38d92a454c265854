/*
 * Serialises a skeletal animation, described by an ArmatureDoc, into XML or JSON text, and packs
 * an Image into a compressed PVR texture. The two text writers walk the same tree in the same
 * order: first the bones with their set-up pose and displays, then the movements with their
 * keyframes per bone. A movement's track refers to its bone by name, and a key picks its picture
 * by position in that bone's display list, so both names and list order must survive the writing.
 * The functions share no state and only return their result; the caller stores it.
 */
#include "art/Armature.h"
#include "art/Output.h"
#include <zlib.h>

namespace contentgen::art {

namespace {

// Puts the leading space in front of each attribute, so calls can be chained directly after a tag
// name.
std::string attr(const char* k, const std::string& v) { return std::string(" ") + k + "=\"" + v + "\""; }
// Int arguments such as z or a literal 0 land here, because a standard conversion to double beats
// building a std::string. A bool would land here too and come out as a number, which is why
// callers pass "true" or "false" as text.
std::string attr(const char* k, double v) { return attr(k, num(v)); }
std::string quote(const std::string& s) { return "\"" + s + "\""; }

} // namespace

std::string armatureXml(const ArmatureDoc& d) {
    std::string o = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    o += "<skeleton" + attr("name", d.name) + attr("frameRate", d.frameRate) + ">\n";
    o += "  <armatures><armature" + attr("name", d.name) + ">\n";
    for (auto& b : d.bones) {
        o += "    <bone" + attr("name", b.name) + attr("parent", b.parent) + attr("z", b.z) + attr("x", b.x) +
             attr("y", b.y) + attr("rotation", b.rotation) + attr("scaleX", b.scaleX) + attr("scaleY", b.scaleY) +
             ">\n";
        // The anchor is stored once per bone but written on every display, so swapping pictures
        // keeps the pivot: the four barrel frames of zipao all get anchorY 0.36.
        for (auto& disp : b.displays)
            o += "      <display" + attr("name", disp) + attr("anchorX", b.anchorX) + attr("anchorY", b.anchorY) +
                 "/>\n";
        o += "    </bone>\n";
    }
    o += "  </armature></armatures>\n";
    o += "  <animations><animation" + attr("name", d.name) + ">\n";
    for (auto& m : d.movements) {
        o += "    <movement" + attr("name", m.name) + attr("duration", m.duration) +
             attr("loop", m.loop ? "true" : "false") + attr("blendTime", m.blendTime) + attr("speed", m.speed) +
             attr("tweenEasing", 0) + ">\n";
        for (auto& mb : m.bones) {
            o += "      <bone" + attr("name", mb.name) + ">\n";
            for (auto& k : mb.frames) {
                o += "        <frame" + attr("index", k.index) + attr("x", k.x) + attr("y", k.y) +
                     attr("rotation", k.rotation) + attr("scaleX", k.scaleX) + attr("scaleY", k.scaleY) +
                     attr("opacity", k.opacity) + attr("display", k.display) +
                     attr("tween", k.tween ? "true" : "false");
                // The attribute is left out altogether when the key has no event.
                if (!k.event.empty()) o += attr("event", k.event);
                o += "/>\n";
            }
            o += "      </bone>\n";
        }
        o += "    </movement>\n";
    }
    o += "  </animation></animations>\n</skeleton>\n";
    return o;
}

// Must carry the same fields as armatureXml; a field added to one writer belongs in the other as
// well.
std::string armatureJson(const ArmatureDoc& d) {
    std::string o = "{\n  \"name\": " + quote(d.name) + ",\n  \"frameRate\": " + std::to_string(d.frameRate) +
                    ",\n  \"armatures\": [{\n    \"name\": " + quote(d.name) + ",\n    \"bones\": [\n";
    for (size_t i = 0; i < d.bones.size(); ++i) {
        auto& b = d.bones[i];
        o += "      {\"name\": " + quote(b.name) + ", \"parent\": " + quote(b.parent) + ", \"z\": " + num(b.z) +
             ", \"x\": " + num(b.x) + ", \"y\": " + num(b.y) + ", \"rotation\": " + num(b.rotation) +
             ", \"scaleX\": " + num(b.scaleX) + ", \"scaleY\": " + num(b.scaleY) + ", \"displays\": [";
        // Here the comma goes before each element except the first; the outer loops instead add it
        // after each element except the last. Either way an empty list gives a valid empty array,
        // as JSON allows no trailing comma.
        for (size_t j = 0; j < b.displays.size(); ++j)
            o += std::string(j ? ", " : "") + "{\"name\": " + quote(b.displays[j]) +
                 ", \"anchorX\": " + num(b.anchorX) + ", \"anchorY\": " + num(b.anchorY) + "}";
        o += "]}" + std::string(i + 1 < d.bones.size() ? "," : "") + "\n";
    }
    o += "    ]\n  }],\n  \"animations\": [{\n    \"name\": " + quote(d.name) + ",\n    \"movements\": [\n";
    for (size_t i = 0; i < d.movements.size(); ++i) {
        auto& m = d.movements[i];
        o += "      {\"name\": " + quote(m.name) + ", \"duration\": " + std::to_string(m.duration) +
             ", \"loop\": " + (m.loop ? "true" : "false") + ", \"blendTime\": " + std::to_string(m.blendTime) +
             ", \"speed\": " + num(m.speed) + ", \"tweenEasing\": 0, \"bones\": [\n";
        for (size_t j = 0; j < m.bones.size(); ++j) {
            auto& mb = m.bones[j];
            o += "        {\"name\": " + quote(mb.name) + ", \"frames\": [\n";
            for (size_t k = 0; k < mb.frames.size(); ++k) {
                auto& f = mb.frames[k];
                o += "          {\"index\": " + std::to_string(f.index) + ", \"x\": " + num(f.x) +
                     ", \"y\": " + num(f.y) + ", \"rotation\": " + num(f.rotation) + ", \"scaleX\": " + num(f.scaleX) +
                     ", \"scaleY\": " + num(f.scaleY) + ", \"opacity\": " + std::to_string(f.opacity) +
                     ", \"display\": " + std::to_string(f.display) + ", \"tween\": " + (f.tween ? "true" : "false");
                if (!f.event.empty()) o += ", \"event\": " + quote(f.event);
                o += "}" + std::string(k + 1 < mb.frames.size() ? "," : "") + "\n";
            }
            o += "        ]}" + std::string(j + 1 < m.bones.size() ? "," : "") + "\n";
        }
        o += "      ]}" + std::string(i + 1 < d.movements.size() ? "," : "") + "\n";
    }
    o += "    ]\n  }]\n}\n";
    return o;
}

std::vector<uint8_t> encodePvrCcz(const Image& img) {
    std::vector<uint8_t> pvr;
    auto u32 = [&](uint32_t v) {
        // Least significant byte first, whatever the host's byte order: 0x03525650 becomes 50 56
        // 52 03, the letters PVR followed by 3.
        for (int i = 0; i < 4; ++i) pvr.push_back(uint8_t(v >> (8 * i)));
    };
    u32(0x03525650); // version
    u32(0);          // flags
    // Pixel format: channel names r,g,b,a then bit counts 8,8,8,8.
    for (int b : {int('r'), int('g'), int('b'), int('a'), 8, 8, 8, 8}) pvr.push_back(uint8_t(b));
    u32(0); // colour space: linear RGB
    u32(0); // channel type: unsigned byte, normalised
    // Height comes before width in this header.
    u32(uint32_t(img.height()));
    u32(uint32_t(img.width()));
    u32(1); // depth
    u32(1); // surfaces
    u32(1); // faces
    u32(1); // mipmaps
    // Ends the 52-byte header; with no metadata, the pixels follow at once.
    u32(0); // metadata size
    std::vector<uint8_t> px = img.rgba();
    pvr.insert(pvr.end(), px.begin(), px.end());

    // The worst-case compressed size. compress2 takes it as the buffer's capacity and overwrites
    // it with the bytes really written, so the resize below must come after the call.
    uLongf bound = compressBound(uLong(pvr.size()));
    std::vector<uint8_t> z(bound);
    compress2(z.data(), &bound, pvr.data(), uLong(pvr.size()), 9);
    z.resize(bound);

    std::vector<uint8_t> out = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    uint32_t len = uint32_t(pvr.size());
    // The uncompressed length, most significant byte first, unlike the PVR fields: 116 bytes give
    // 00 00 00 74. It completes a 16-byte header ahead of the zlib stream and tells a reader how
    // much room to allocate.
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(len >> (8 * i)));
    out.insert(out.end(), z.begin(), z.end());
    return out;
}

} // namespace contentgen::art
