// Readers for the armature description files. Both forms carry the same tree;
// each reader walks its own syntax and fills the same records, so the rules
// (defaults, clamping, frame order) live in the shared finish step.
#include "kelp/effects/ArmatureData.h"
#include "kelp/base/Log.h"
#include <pugixml.hpp>
#include "kelp/base/Json.h"

#include <rapidjson/document.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kelp {

// Linear search in file order, so of two bones with the same name the first wins. The pointer
// refers into the vector and goes stale once bones is changed or destroyed; null means no match.
const BoneData* ArmatureData::getBone(const std::string& n) const {
    for (const auto& b : bones)
        if (b.name == n) return &b;
    return nullptr;
}

const MovementBoneData* MovementData::getBone(const std::string& n) const {
    for (const auto& b : bones)
        if (b.name == n) return &b;
    return nullptr;
}

// Movements are searched like bones: the first match in export order wins, a later duplicate name
// stays unreachable here, and null is returned for an unknown name.
const MovementData* AnimationData::getMovement(const std::string& n) const {
    for (const auto& m : movements)
        if (m.name == n) return &m;
    return nullptr;
}

namespace {

bool textToBool(const char* s, bool def) {
    // Missing and empty text both count as "not given" and keep the default.
    if (!s || !*s) return def;
    if (!strcmp(s, "true") || !strcmp(s, "TRUE") || !strcmp(s, "True") || !strcmp(s, "yes")) return true;
    if (!strcmp(s, "false") || !strcmp(s, "FALSE") || !strcmp(s, "False") || !strcmp(s, "no")) return false;
    // Text that is none of the listed words goes through atoi: "1" and "-2" are true, "0" is
    // false. Text without a leading number reads as 0 and is false too, whatever def says.
    return std::atoi(s) != 0;
}

// Replaces NaN and both infinities; one such value would otherwise spread through every pose
// computed from it.
float finiteOr(float v, float def) { return std::isfinite(v) ? v : def; }

// Shared clean-up after either reader: sane ranges and sorted keyframes, so
// the sampler may rely on them.
bool finish(SkeletonData& s, const std::string& source) {
    // The comparison is negated on purpose: NaN > 0 is false, so NaN takes the 60 branch together
    // with zero and negative rates. Only positive infinity needs the second test.
    if (!(s.frameRate > 0.0f) || !std::isfinite(s.frameRate)) s.frameRate = 60.0f;
    for (auto& a : s.armatures)
        for (auto& b : a.bones) {
            b.x = finiteOr(b.x, 0);
            b.y = finiteOr(b.y, 0);
            b.rotation = finiteOr(b.rotation, 0);
            b.scaleX = finiteOr(b.scaleX, 1);
            b.scaleY = finiteOr(b.scaleY, 1);
        }
    for (auto& anim : s.animations)
        for (auto& m : anim.movements) {
            m.duration = std::max(0, m.duration);
            m.blendTime = std::max(0, m.blendTime);
            // Same test as for the frame rate. A speed of 0 also becomes 1, so a movement cannot
            // be frozen from the file.
            if (!(m.speed > 0.0f) || !std::isfinite(m.speed)) m.speed = 1.0f;
            for (auto& mb : m.bones) {
                for (auto& f : mb.frames) {
                    f.index = std::max(0, f.index);
                    // Out-of-range opacity is pinned, not rejected: 300 becomes 255 and -20
                    // becomes 0.
                    f.opacity = std::clamp(f.opacity, 0, 255);
                    f.x = finiteOr(f.x, 0);
                    f.y = finiteOr(f.y, 0);
                    f.rotation = finiteOr(f.rotation, 0);
                    f.scaleX = finiteOr(f.scaleX, 1);
                    f.scaleY = finiteOr(f.scaleY, 1);
                    // Leaves -1 as the only negative value, so -5 also reads as "hidden". There is
                    // no upper check here, as the number of displays belongs to the armature's
                    // bone and not to the movement.
                    if (f.display < -1) f.display = -1;
                }
                // sampleMovementBone takes front() and back() as the lowest and highest index and
                // scans upwards, so it needs this order. The sort is stable so that keyframes
                // sharing an index keep their file order; with indices 0, 5, 5, 10 the sampler
                // uses the second 5 from frame 5 on.
                std::stable_sort(mb.frames.begin(), mb.frames.end(),
                                 [](const FrameData& a, const FrameData& b) { return a.index < b.index; });
            }
        }
    if (s.armatures.empty()) {
        log("Armature: \"%s\" holds no armature", source.c_str());
        // Clears animations that were already read as well, so a false result comes with empty
        // data.
        s = SkeletonData();
        return false;
    }
    return true;
}

// ---- XML ------------------------------------------------------------------

// Children named `name`, directly or inside a wrapping <names> element.
template <class F>
void eachChild(const pugi::xml_node& parent, const char* name, const char* wrapper, F f) {
    // Direct children are visited before wrapped ones, so when a parent mixes both styles the
    // resulting order can differ from the file's. Several wrappers are accepted and read in turn.
    for (pugi::xml_node n = parent.child(name); n; n = n.next_sibling(name)) f(n);
    for (pugi::xml_node w = parent.child(wrapper); w; w = w.next_sibling(wrapper))
        for (pugi::xml_node n = w.child(name); n; n = n.next_sibling(name)) f(n);
}

// The default applies only to an absent attribute. Text that holds no number reads as 0, and text
// such as "nan" or "inf" passes through for finish() to replace where it checks the field.
float fattr(const pugi::xml_node& n, const char* name, float def) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) return def;
    return static_cast<float>(std::strtod(a.value(), nullptr));
}
int iattr(const pugi::xml_node& n, const char* name, int def) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) return def;
    // Rounds to the nearest whole number, halves away from zero: "2.5" gives 3. A non-finite value
    // falls back to def before rounding, because lround has no meaningful result for it.
    return static_cast<int>(std::lround(finiteOr(static_cast<float>(std::strtod(a.value(), nullptr)), def)));
}
bool battr(const pugi::xml_node& n, const char* name, bool def) {
    pugi::xml_attribute a = n.attribute(name);
    // The default is used twice: for an absent attribute, and inside textToBool for one that is
    // present but empty.
    return a ? textToBool(a.value(), def) : def;
}

} // namespace

bool parseArmatureXml(const std::string& text, SkeletonData& out, const std::string& source) {
    // Cleared before anything can fail, so the early returns below leave no data from an earlier
    // read.
    out = SkeletonData();
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
    if (!r) {
        log("Armature: cannot parse \"%s\": %s", source.c_str(), r.description());
        return false;
    }
    pugi::xml_node sk = doc.child("skeleton");
    if (!sk) {
        log("Armature: \"%s\" has no <skeleton> element", source.c_str());
        return false;
    }
    // A pugixml attribute that is absent yields "" from value(), so a missing name becomes an
    // empty string and does not fail the read. The same holds for the other string attributes
    // below.
    out.name = sk.attribute("name").value();
    out.frameRate = fattr(sk, "frameRate", 60.0f);
    // The callbacks nest like the tree. Each record is a local that its children are added to by
    // reference, and it moves into its parent's vector only when complete, so no reference into a
    // growing vector is held.
    eachChild(sk, "armature", "armatures", [&](const pugi::xml_node& an) {
        ArmatureData a;
        a.name = an.attribute("name").value();
        eachChild(an, "bone", "bones", [&](const pugi::xml_node& bn) {
            BoneData b;
            b.name = bn.attribute("name").value();
            b.parent = bn.attribute("parent").value();
            b.z = iattr(bn, "z", 0);
            b.x = fattr(bn, "x", 0);
            b.y = fattr(bn, "y", 0);
            b.rotation = fattr(bn, "rotation", 0);
            b.scaleX = fattr(bn, "scaleX", 1);
            b.scaleY = fattr(bn, "scaleY", 1);
            eachChild(bn, "display", "displays", [&](const pugi::xml_node& dn) {
                ArmatureDisplayData d;
                d.name = dn.attribute("name").value();
                d.anchorX = fattr(dn, "anchorX", 0.5f);
                d.anchorY = fattr(dn, "anchorY", 0.5f);
                b.displays.push_back(std::move(d));
            });
            a.bones.push_back(std::move(b));
        });
        out.armatures.push_back(std::move(a));
    });
    eachChild(sk, "animation", "animations", [&](const pugi::xml_node& anm) {
        AnimationData anim;
        anim.name = anm.attribute("name").value();
        eachChild(anm, "movement", "movements", [&](const pugi::xml_node& mn) {
            MovementData m;
            m.name = mn.attribute("name").value();
            m.duration = iattr(mn, "duration", 0);
            m.loop = battr(mn, "loop", false);
            m.blendTime = iattr(mn, "blendTime", 0);
            m.speed = fattr(mn, "speed", 1.0f);
            m.tweenEasing = iattr(mn, "tweenEasing", 0);
            eachChild(mn, "bone", "bones", [&](const pugi::xml_node& mbn) {
                MovementBoneData mb;
                mb.name = mbn.attribute("name").value();
                eachChild(mbn, "frame", "frames", [&](const pugi::xml_node& fn) {
                    // A frame that gives only its index describes the unchanged set-up pose: no
                    // offset, scale 1, full opacity, display 0, tweening on. Indices may come in
                    // any order, as finish() sorts them.
                    FrameData f;
                    f.index = iattr(fn, "index", 0);
                    f.x = fattr(fn, "x", 0);
                    f.y = fattr(fn, "y", 0);
                    f.rotation = fattr(fn, "rotation", 0);
                    f.scaleX = fattr(fn, "scaleX", 1);
                    f.scaleY = fattr(fn, "scaleY", 1);
                    f.opacity = iattr(fn, "opacity", 255);
                    f.display = iattr(fn, "display", 0);
                    f.tween = battr(fn, "tween", true);
                    f.event = fn.attribute("event").value();
                    mb.frames.push_back(std::move(f));
                });
                m.bones.push_back(std::move(mb));
            });
            anim.movements.push_back(std::move(m));
        });
        out.animations.push_back(std::move(anim));
    });
    // The check for at least one armature happens in here, so a well-formed file with an empty
    // <skeleton> still returns false.
    return finish(out, source);
}

// ---- JSON -----------------------------------------------------------------

namespace {

using JVal = rapidjson::Value;

const JVal* member(const JVal& o, const char* name) {
    // FindMember may only be called on an object, so other kinds of value are turned away first.
    // The returned pointer refers into the document and lives no longer than it.
    if (!o.IsObject()) return nullptr;
    auto it = o.FindMember(name);
    return it == o.MemberEnd() ? nullptr : &it->value;
}
// Numbers may come as numbers, strings or booleans, as with property lists.
float jfloat(const JVal& o, const char* name, float def) {
    const JVal* v = member(o, name);
    if (!v) return def;
    if (v->IsNumber()) return static_cast<float>(v->GetDouble());
    // As in the XML reader, text without a number gives 0 and not the default.
    if (v->IsString()) return static_cast<float>(std::strtod(v->GetString(), nullptr));
    if (v->IsBool()) return v->GetBool() ? 1.0f : 0.0f;
    // A null, array or object counts as if the key were absent.
    return def;
}
int jint(const JVal& o, const char* name, int def) {
    float f = jfloat(o, name, static_cast<float>(def));
    // The limit keeps the rounded value inside the range of int: 2e9 gives def. The default itself
    // passes through float on its way here, which is exact for the small ones used below.
    if (!std::isfinite(f) || std::fabs(f) > 1e9f) return def;
    return static_cast<int>(std::lround(f));
}
bool jbool(const JVal& o, const char* name, bool def) {
    const JVal* v = member(o, name);
    if (!v) return def;
    if (v->IsBool()) return v->GetBool();
    if (v->IsNumber()) return v->GetDouble() != 0.0;
    // Shares the XML word rules, so "yes" is true and "" keeps the default.
    if (v->IsString()) return textToBool(v->GetString(), def);
    return def;
}
std::string jstr(const JVal& o, const char* name) {
    const JVal* v = member(o, name);
    // The length is passed along so that a string with an embedded zero character is not cut
    // short. A value of another type, such as a number, gives "".
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}
template <class F>
void jeach(const JVal& o, const char* name, F f) {
    const JVal* v = member(o, name);
    if (!v || !v->IsArray()) return;
    for (const auto& e : v->GetArray())
        if (e.IsObject()) f(e);
}

} // namespace

bool parseArmatureJson(const std::string& text, SkeletonData& out, const std::string& source) {
    out = SkeletonData();
    rapidjson::Document doc;
    const std::string why = json::parse(doc, text);
    // json::parse hands back a message, empty on success. A valid document whose root is an array
    // or a plain value is refused too, since the reads below look up keys on the root.
    if (!why.empty() || !doc.IsObject()) {
        log("Armature: cannot parse \"%s\" as JSON (%s)", source.c_str(), why.empty() ? "not an object" : why.c_str());
        return false;
    }
    out.name = jstr(doc, "name");
    out.frameRate = jfloat(doc, "frameRate", 60.0f);
    // Same tree and defaults as the XML reader, but lists are found only under their plural keys.
    // A field added to one reader has to be added to the other, or the two forms stop giving equal
    // records.
    jeach(doc, "armatures", [&](const JVal& an) {
        ArmatureData a;
        a.name = jstr(an, "name");
        jeach(an, "bones", [&](const JVal& bn) {
            BoneData b;
            b.name = jstr(bn, "name");
            b.parent = jstr(bn, "parent");
            b.z = jint(bn, "z", 0);
            b.x = jfloat(bn, "x", 0);
            b.y = jfloat(bn, "y", 0);
            b.rotation = jfloat(bn, "rotation", 0);
            b.scaleX = jfloat(bn, "scaleX", 1);
            b.scaleY = jfloat(bn, "scaleY", 1);
            jeach(bn, "displays", [&](const JVal& dn) {
                ArmatureDisplayData d;
                d.name = jstr(dn, "name");
                d.anchorX = jfloat(dn, "anchorX", 0.5f);
                d.anchorY = jfloat(dn, "anchorY", 0.5f);
                b.displays.push_back(std::move(d));
            });
            a.bones.push_back(std::move(b));
        });
        out.armatures.push_back(std::move(a));
    });
    jeach(doc, "animations", [&](const JVal& anm) {
        AnimationData anim;
        anim.name = jstr(anm, "name");
        jeach(anm, "movements", [&](const JVal& mn) {
            MovementData m;
            m.name = jstr(mn, "name");
            m.duration = jint(mn, "duration", 0);
            m.loop = jbool(mn, "loop", false);
            m.blendTime = jint(mn, "blendTime", 0);
            m.speed = jfloat(mn, "speed", 1.0f);
            m.tweenEasing = jint(mn, "tweenEasing", 0);
            jeach(mn, "bones", [&](const JVal& mbn) {
                MovementBoneData mb;
                mb.name = jstr(mbn, "name");
                jeach(mbn, "frames", [&](const JVal& fn) {
                    FrameData f;
                    f.index = jint(fn, "index", 0);
                    f.x = jfloat(fn, "x", 0);
                    f.y = jfloat(fn, "y", 0);
                    f.rotation = jfloat(fn, "rotation", 0);
                    f.scaleX = jfloat(fn, "scaleX", 1);
                    f.scaleY = jfloat(fn, "scaleY", 1);
                    f.opacity = jint(fn, "opacity", 255);
                    f.display = jint(fn, "display", 0);
                    f.tween = jbool(fn, "tween", true);
                    f.event = jstr(fn, "event");
                    mb.frames.push_back(std::move(f));
                });
                m.bones.push_back(std::move(mb));
            });
            anim.movements.push_back(std::move(m));
        });
        out.animations.push_back(std::move(anim));
    });
    // Ends in the same step as the XML form, so sampling can rely on the same ranges and order for
    // both.
    return finish(out, source);
}

// ---- sampling -------------------------------------------------------------

float applyTweenEasing(int easing, float t) {
    // Fractions outside 0..1 hold the end values, so no curve overshoots a keyframe.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (easing) {
    case 1: return t * t;
    // Mirror image of case 1: at t = 0.5 this gives 0.75 where ease in gives 0.25.
    case 2: return t * (2.0f - t);
    // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    case 3: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    default: return t;
    }
}

// Finds the keyframes around the frame and mixes them by the eased fraction. With x = 0 at frame 0
// and x = 20 at frame 10, frame 2.5 has fraction 0.25: linear gives x = 5, while easing 1 turns
// the fraction into 0.0625 and gives 1.25. The frames must be sorted by index.
BonePose sampleMovementBone(const MovementBoneData& bone, float frame, int tweenEasing) {
    BonePose p;
    const auto& fs = bone.frames;
    // A bone without keyframes gets the default pose, which leaves its set-up pose unchanged and
    // shows display 0.
    if (fs.empty()) return p;
    auto poseOf = [](const FrameData& f) {
        BonePose q;
        q.x = f.x;
        q.y = f.y;
        q.rotation = f.rotation;
        q.scaleX = f.scaleX;
        q.scaleY = f.scaleY;
        q.opacity = static_cast<float>(f.opacity);
        q.display = f.display;
        return q;
    };
    if (frame <= static_cast<float>(fs.front().index)) return poseOf(fs.front());
    // A single keyframe is settled by this test or the one before it, so the search below starts
    // with at least two.
    if (frame >= static_cast<float>(fs.back().index)) return poseOf(fs.back());
    // Last keyframe at or before `frame`.
    size_t k = 0;
    while (k + 1 < fs.size() && static_cast<float>(fs[k + 1].index) <= frame) ++k;
    const FrameData& a = fs[k];
    BonePose pa = poseOf(a);
    // Without tween the earlier keyframe holds until the next one is reached, then the pose jumps.
    if (k + 1 >= fs.size() || !a.tween) return pa;
    const FrameData& b = fs[k + 1];
    float span = static_cast<float>(b.index - a.index);
    // Keeps the division below from a zero span.
    if (span <= 0.0f) return pa;
    float t = applyTweenEasing(tweenEasing, (frame - static_cast<float>(a.index)) / span);
    auto mix = [t](float u, float v) { return u + (v - u) * t; };
    p.x = mix(a.x, b.x);
    p.y = mix(a.y, b.y);
    // Angles mix as plain numbers, without taking the shorter way round: 350 to 10 passes through
    // 180. This lets an export ask for full turns, such as 0 to 720.
    p.rotation = mix(a.rotation, b.rotation);
    p.scaleX = mix(a.scaleX, b.scaleX);
    p.scaleY = mix(a.scaleY, b.scaleY);
    p.opacity = mix(static_cast<float>(a.opacity), static_cast<float>(b.opacity));
    // An index cannot be mixed, so the image changes only when the next keyframe is reached.
    p.display = a.display;
    return p;
}

} // namespace kelp
