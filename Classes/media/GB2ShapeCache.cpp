/*
 * Loads collision shapes from a property list and attaches them to Box2D bodies by id. Loading
 * turns each body entry into a BodyDef with a linked list of fixture definitions, scaling shape
 * points from the file's units by its ptm_ratio and checking every polygon before Box2D sees it. A
 * bad shape is logged and skipped while the rest of its body is kept. Afterwards
 * addFixturesToBody() walks the list to create the real fixtures. The cache owns the definitions
 * and their shapes until it is destroyed, so files have to be loaded before bodies ask for their
 * shapes.
 */
#include "media/GB2ShapeCache.h"

#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/base/NumberText.h"
#include "kelp/base/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

GB2ShapeCache* g_cache = nullptr;

// Highest friction, density or restitution accepted; the shapes use 0 to 1.
constexpr float kMaxMaterial = 1000.0f;

// A missing key gives a reference to the shared null value, so the loader can chain lookups and
// conversions without testing each step.
const kelp::Value& lookup(const kelp::ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? kelp::Value::Null : it->second;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Locale-independent: the file always writes '.' decimals.
bool parseNumber(std::string_view s, float& out) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    // Tested after the sign is removed, so a lone "+" is refused just like blank text.
    if (s.empty()) {
        return false;
    }
    std::optional<float> v = kelp::parseFloat(s);
    // Infinity and NaN are refused here, so a parsed coordinate is always finite. On failure the
    // output is left untouched.
    if (!v || !std::isfinite(*v)) {
        return false;
    }
    out = *v;
    return true;
}

// Body ids are the dictionary's keys; only whole integers name a body.
bool parseId(const std::string& key, int& out) {
    std::string_view s = trim(key);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole trimmed key must be consumed: " 7 " and "-3" are accepted, while "12a", "+7" and a
    // number too large for int are refused.
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// The properties every fixture of one "fixtures" entry shares.
struct FixtureProps {
    uint16 categoryBits = 0;
    uint16 maskBits = 0;
    int16 groupIndex = 0;
    float friction = 0.0f;
    float density = 0.0f;
    float restitution = 0.0f;
    bool isSensor = false;
    int callbackData = 0;
};

// The new definition takes over the shape, and ~FixtureDef() deletes it. Each shape must therefore
// be passed in only once.
FixtureDef* makeFixture(const FixtureProps& p, b2Shape* shape) {
    auto* f = new FixtureDef();
    f->fixture.shape = shape;
    f->fixture.friction = p.friction;
    f->fixture.density = p.density;
    f->fixture.restitution = p.restitution;
    f->fixture.isSensor = p.isSensor;
    f->fixture.filter.categoryBits = p.categoryBits;
    f->fixture.filter.maskBits = p.maskBits;
    f->fixture.filter.groupIndex = p.groupIndex;
    f->callbackData = p.callbackData;
    return f;
}

} // namespace

// ---- FixtureDef / BodyDef ---------------------------------------------------

FixtureDef::FixtureDef() { fixture.userData.pointer = 0; }

FixtureDef::~FixtureDef() {
    delete fixture.shape;
    // Unlink and delete the rest one by one: a long list must not recurse.
    FixtureDef* n = next;
    // Each node is cut off from its successor before it is deleted, so its own destructor finds an
    // empty list and the depth stays at one nested call.
    next = nullptr;
    while (n) {
        FixtureDef* after = n->next;
        n->next = nullptr;
        delete n;
        n = after;
    }
}

// Deleting the head releases the whole chain, because ~FixtureDef() takes the following nodes with
// it.
BodyDef::~BodyDef() { delete fixtures; }

int BodyDef::fixtureCount() const {
    int n = 0;
    for (const FixtureDef* f = fixtures; f; f = f->next) {
        ++n;
    }
    return n;
}

// ---- GB2ShapeCache ----------------------------------------------------------

GB2ShapeCache* GB2ShapeCache::sharedShapeCache() {
    if (!g_cache) {
        g_cache = new GB2ShapeCache();
    }
    return g_cache;
}

void GB2ShapeCache::destory() {
    delete g_cache;
    g_cache = nullptr;
}

GB2ShapeCache::~GB2ShapeCache() {
    for (auto& [id, body] : bodies_) {
        delete body;
    }
}

void GB2ShapeCache::stringReplace(std::string& text, const std::string& from, const std::string& to) {
    // An empty search text would match at every position and the loop would never end.
    if (from.empty()) {
        return;
    }
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continues behind the inserted text, so replacing "a" by "aa" ends: "aXa" becomes "aaXaa"
        // and the new letters are not matched again.
        pos += to.size();
    }
}

// Pieces are added to whatever the output already holds. Empty pieces are kept, so "1,,2" split at
// "," gives "1", "" and "2", one more piece than there are delimiters.
void GB2ShapeCache::stringSplit(const std::string& text, const std::string& delimiter, std::vector<std::string>& out) {
    if (delimiter.empty()) {
        out.push_back(text);
        return;
    }
    size_t start = 0;
    size_t pos;
    while ((pos = text.find(delimiter, start)) != std::string::npos) {
        out.push_back(text.substr(start, pos - start));
        start = pos + delimiter.size();
    }
    out.push_back(text.substr(start));
}

bool GB2ShapeCache::parsePoint(const std::string& text, b2Vec2& out) {
    // The editor writes "{ x, y }"; braces and blanks are dropped however they
    // are spaced, then exactly two numbers must remain.
    std::string s = text;
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '{' || c == '}'; }), s.end());
    std::vector<std::string> pieces;
    stringSplit(s, ",", pieces);
    float x, y;
    // "{ 12.5, -3 }" leaves " 12.5" and " -3 ", which parseNumber() trims; "{1,2,3}" has three
    // pieces and fails. The output is set only when both numbers are good.
    if (pieces.size() != 2 || !parseNumber(pieces[0], x) || !parseNumber(pieces[1], y)) {
        return false;
    }
    out.Set(x, y);
    return true;
}

// Replaces a bad point by the origin, which suits an anchor. Polygon and circle loading call
// parsePoint() directly, so a bad corner rejects the shape instead of pulling it to the origin.
b2Vec2 GB2ShapeCache::CGPointFromString_(const std::string& text) {
    b2Vec2 p(0.0f, 0.0f);
    if (!parsePoint(text, p)) {
        kelp::log("GB2ShapeCache: malformed point \"%s\"", text.c_str());
        return b2Vec2(0.0f, 0.0f);
    }
    return p;
}

// Repeats the steps of b2PolygonShape::Set() in advance, because Set() asserts on points that form
// no proper hull. The input may be in any order and need not be convex, since only its hull is
// judged.
bool GB2ShapeCache::isUsablePolygon(const b2Vec2* points, int count, std::string* why) {
    auto fail = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    // Also protects the fixed-size arrays below, which hold at most b2_maxPolygonVertices entries.
    if (count < 3 || count > b2_maxPolygonVertices) {
        return fail(count < 3 ? "fewer than 3 points" : "more than 8 points");
    }
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) {
            return fail("non-finite point");
        }
    }
    // Welding, as Box2D does it: points closer than half a linear slop are one.
    const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    b2Vec2 ps[b2_maxPolygonVertices];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        bool unique = true;
        for (int j = 0; j < n; ++j) {
            // Both sides are squared distances. With the usual slop of 0.005 the limit is 0.0025,
            // so points 0.002 apart merge and points 0.003 apart stay separate.
            if (b2DistanceSquared(points[i], ps[j]) < weld) {
                unique = false;
                break;
            }
        }
        if (unique) {
            ps[n++] = points[i];
        }
    }
    if (n < 3) {
        return fail("fewer than 3 distinct points");
    }
    // Gift wrapping from the rightmost point, dropping collinear points the
    // same way Box2D's hull does.
    int i0 = 0;
    for (int i = 1; i < n; ++i) {
        // The rightmost point, and the lowest one on a tie, is certain to be a hull corner, so the
        // walk can start and end there.
        if (ps[i].x > ps[i0].x || (ps[i].x == ps[i0].x && ps[i].y < ps[i0].y)) {
            i0 = i;
        }
    }
    int hull[b2_maxPolygonVertices];
    int m = 0;
    int ih = i0;
    for (;;) {
        // A hull cannot have more corners than there are points. If rounding keeps the walk from
        // returning to its start, this ends it before hull[] overflows.
        if (m >= n) {
            return fail("no convex hull");
        }
        hull[m] = ih;
        int ie = 0;
        for (int j = 1; j < n; ++j) {
            // The candidate must not be the current corner itself, so the next point takes its
            // place.
            if (ie == ih) {
                ie = j;
                continue;
            }
            b2Vec2 r = ps[ie] - ps[hull[m]];
            b2Vec2 v = ps[j] - ps[hull[m]];
            float c = b2Cross(r, v);
            // A negative cross product means that point j lies clockwise of the candidate, so the
            // walk runs counter-clockwise round the hull. On a tie the farther point wins: from
            // (2,0), with (2,1) and (2,2) in line, the squared lengths are 1 and 4, so (2,2) is
            // taken and (2,1) is dropped.
            if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared())) {
                ie = j;
            }
        }
        ++m;
        ih = ie;
        if (ie == i0) {
            break;
        }
    }
    // Points on one line give a hull of two: (0,0), (1,0), (2,0) goes from (2,0) to (0,0) and
    // straight back.
    if (m < 3) {
        return fail("collinear points");
    }
    for (int i = 0; i < m; ++i) {
        b2Vec2 edge = ps[hull[(i + 1) % m]] - ps[hull[i]];
        if (edge.LengthSquared() <= b2_epsilon * b2_epsilon) {
            return fail("zero-length edge");
        }
    }
    // Area about the first corner, as Box2D's centroid computes it; a margin
    // over Box2D's own limit keeps rounding differences on our side.
    float area = 0.0f;
    const b2Vec2 s = ps[hull[0]];
    for (int i = 1; i + 1 < m; ++i) {
        // Adds up a fan of triangles from the first corner. The hull runs counter-clockwise, so
        // they count as positive: a square of side 2 gives 2 + 2 = 4.
        area += 0.5f * b2Cross(ps[hull[i]] - s, ps[hull[i + 1]] - s);
    }
    if (!std::isfinite(area) || area <= 4.0f * b2_epsilon) {
        return fail("area too small");
    }
    return true;
}

void GB2ShapeCache::addShapesWithFile(const std::string& plist) {
    kelp::ValueMap dict = kelp::FileUtils::getInstance().getValueMapFromFile(plist);
    if (dict.empty()) {
        kelp::log("GB2ShapeCache: no shapes in %s", plist.c_str());
        return;
    }
    const kelp::ValueMap& metadata = lookup(dict, "metadata").asValueMap();
    (void)lookup(metadata, "format").asInt();
    float ratio = lookup(metadata, "ptm_ratio").asFloat();
    if (!std::isfinite(ratio) || ratio <= 0.0f) {
        kelp::log("GB2ShapeCache: %s has no usable ptm_ratio, using 1", plist.c_str());
        ratio = 1.0f;
    }
    // Holds the ratio of the latest file only. Shapes from earlier files were already scaled with
    // their own ratio and do not change.
    ptmRatio_ = ratio;

    const kelp::ValueMap& bodies = lookup(dict, "bodies").asValueMap();
    // In key order, so a file that spells one id twice ("7", "07") always keeps the same one.
    std::vector<std::string> keys;
    for (const auto& [key, value] : bodies) {
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());

    for (const std::string& key : keys) {
        int id = 0;
        if (!parseId(key, id)) {
            kelp::log("GB2ShapeCache: body \"%s\" in %s has no integer id, skipped", key.c_str(), plist.c_str());
            continue;
        }
        // Covers ids from earlier files as well as from this one, and comes before the BodyDef is
        // allocated so that nothing has to be freed.
        if (bodies_.count(id)) {
            continue; // the first definition of an id stays
        }
        const kelp::ValueMap& bodyData = bodies.at(key).asValueMap();
        auto* body = new BodyDef();
        std::string anchor = lookup(bodyData, "anchorpoint").asString();
        if (!anchor.empty()) {
            // Kept as written in the file: unlike the shape points, the anchor is not divided by
            // the ratio.
            body->anchorPoint = CGPointFromString_(anchor);
        }

        // Points at the link to fill next, first the list head and then the last node's next, so
        // appending keeps file order without walking the list.
        FixtureDef** tail = &body->fixtures;
        auto append = [&](FixtureDef* f) {
            *tail = f;
            tail = &f->next;
        };

        const kelp::ValueVector& fixtures = lookup(bodyData, "fixtures").asValueVector();
        for (const kelp::Value& fixtureValue : fixtures) {
            const kelp::ValueMap& fd = fixtureValue.asValueMap();
            FixtureProps props;
            // The casts keep the low 16 bits, so a mask written as -1 becomes 65535, with every
            // bit set.
            props.categoryBits = static_cast<uint16>(lookup(fd, "filter_categoryBits").asInt());
            props.maskBits = static_cast<uint16>(lookup(fd, "filter_maskBits").asInt());
            props.groupIndex = static_cast<int16>(lookup(fd, "filter_groupIndex").asInt());
            props.friction = lookup(fd, "friction").asFloat();
            props.density = lookup(fd, "density").asFloat();
            props.restitution = lookup(fd, "restitution").asFloat();
            // The physics world aborts on a material that is no finite number
            // (a negative density or friction is as meaningless).
            for (float* v : {&props.friction, &props.density, &props.restitution}) {
                // Only the offending value is replaced; the fixture is still built with its other
                // properties.
                if (std::isfinite(*v) && *v >= 0.0f && *v <= kMaxMaterial) continue;
                kelp::log("GB2ShapeCache: body %d in %s has a friction, density or restitution of %g; using 0", id,
                          plist.c_str(), static_cast<double>(*v));
                *v = 0.0f;
            }
            props.isSensor = lookup(fd, "isSensor").asInt() != 0;
            props.callbackData = lookup(fd, "userdataCbValue").asInt();
            std::string type = lookup(fd, "fixture_type").asString();

            // Each polygon of the entry becomes a fixture definition of its own, all with the same
            // properties. A type other than POLYGON or CIRCLE adds no fixture.
            if (type == "POLYGON") {
                const kelp::ValueVector& polygons = lookup(fd, "polygons").asValueVector();
                int index = 0;
                for (const kelp::Value& polygonValue : polygons) {
                    const kelp::ValueVector& pointTexts = polygonValue.asValueVector();
                    std::vector<b2Vec2> points;
                    bool malformed = false;
                    for (const kelp::Value& pt : pointTexts) {
                        b2Vec2 p;
                        if (!parsePoint(pt.asString(), p)) {
                            malformed = true;
                            break;
                        }
                        // Scaled before the check, so that Box2D's tolerances apply to world
                        // units. With a ratio of 32, "{64, 16}" becomes (2, 0.5).
                        points.emplace_back(p.x / ratio, p.y / ratio);
                    }
                    std::string why = "malformed point";
                    // After a malformed point the check is not run, so the preset reason reaches
                    // the log. An empty list fails as fewer than 3 points.
                    if (malformed || !isUsablePolygon(points.data(), static_cast<int>(points.size()), &why)) {
                        kelp::log("GB2ShapeCache: body %d polygon %d skipped (%s, %d points)", id, index, why.c_str(),
                                  static_cast<int>(pointTexts.size()));
                    } else {
                        auto* shape = new b2PolygonShape();
                        shape->Set(points.data(), static_cast<int32>(points.size()));
                        append(makeFixture(props, shape));
                    }
                    // Counts skipped polygons too, so the number in the log matches the position
                    // in the file.
                    ++index;
                }
            } else if (type == "CIRCLE") {
                const kelp::ValueMap& circle = lookup(fd, "circle").asValueMap();
                float radius = lookup(circle, "radius").asFloat();
                b2Vec2 centre;
                if (!std::isfinite(radius) || radius <= 0.0f ||
                    !parsePoint(lookup(circle, "position").asString(), centre)) {
                    kelp::log("GB2ShapeCache: body %d circle skipped (bad radius or position)", id);
                    // Leaves only this fixture entry; the body's other fixtures are still read.
                    continue;
                }
                auto* shape = new b2CircleShape();
                shape->m_radius = radius / ratio;
                shape->m_p.Set(centre.x / ratio, centre.y / ratio);
                append(makeFixture(props, shape));
            }
        }
        // Stored even if every shape was skipped. The id then counts as defined: bodyDef() finds
        // it, no fixtures are created from it, and a later file cannot supply it.
        bodies_[id] = body;
    }
    kelp::log("Load %d physics info", static_cast<int>(bodies_.size()));
}

int GB2ShapeCache::addFixturesToBody(b2Body* body, int shapeId) const {
    auto it = bodies_.find(shapeId);
    if (!body || it == bodies_.end()) {
        return 0;
    }
    if (body->GetWorld()->IsLocked()) {
        // Box2D refuses (and in checked builds asserts) inside a world step.
        kelp::log("GB2ShapeCache: body %d cannot get fixtures during a world step", shapeId);
        return 0;
    }
    int created = 0;
    for (const FixtureDef* f = it->second->fixtures; f; f = f->next) {
        // Box2D copies the definition and clones its shape, so one cached entry can serve many
        // bodies and the cache still owns its own shape.
        if (body->CreateFixture(&f->fixture)) {
            ++created;
        }
    }
    return created;
}

b2Vec2 GB2ShapeCache::anchorPointForShape(int shapeId) const {
    auto it = bodies_.find(shapeId);
    // An unknown id looks the same as an anchor at the origin; bodyDef() tells them apart by
    // returning null.
    return it == bodies_.end() ? b2Vec2(0.0f, 0.0f) : it->second->anchorPoint;
}

// The pointer stays owned by the cache and is valid until destory(). Later loads do not replace
// it, since an id already held is skipped.
const BodyDef* GB2ShapeCache::bodyDef(int shapeId) const {
    auto it = bodies_.find(shapeId);
    return it == bodies_.end() ? nullptr : it->second;
}
