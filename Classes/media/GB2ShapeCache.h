#pragma once
// Collision shapes by body id, read from the shape editor's property list
// ("SPSprite/Physics.plist") and attached to Box2D bodies on request.
//
// Box2D copies a fixture definition when it creates a fixture, so one BodyDef
// serves any number of bodies. Filter bits, friction, density, restitution
// and the sensor flag all come from the file.
//
// Box2D 2.4 asserts on (or silently boxes) polygons it cannot use, so every
// polygon is checked here first by Box2D's own rules: 3 to 8 points, points
// closer than half a linear slop count as one, the convex hull must keep at
// least three corners and enclose a positive area. A polygon that fails, or
// has a malformed point, is skipped with a log line; so is a circle whose
// radius is not positive or whose centre is malformed.
#include <box2d/box2d.h>

#include <map>
#include <string>
#include <vector>

/// One fixture to create; a node of its body's list. Owns its shape and the
/// rest of the list.
class FixtureDef {
public:
    FixtureDef();
    ~FixtureDef();
    FixtureDef(const FixtureDef&) = delete;
    FixtureDef& operator=(const FixtureDef&) = delete;

    FixtureDef* next = nullptr;
    b2FixtureDef fixture; ///< shape owned (b2PolygonShape or b2CircleShape)
    int callbackData = 0; ///< "userdataCbValue"; kept, unused by the game
};

/// The fixtures of one body id, in file order, and its anchor point.
class BodyDef {
public:
    BodyDef() = default;
    virtual ~BodyDef();
    BodyDef(const BodyDef&) = delete;
    BodyDef& operator=(const BodyDef&) = delete;

    FixtureDef* fixtures = nullptr;
    b2Vec2 anchorPoint{0.0f, 0.0f}; ///< "anchorpoint", not scaled by the ratio

    int fixtureCount() const;
};

/// The screen's own bodies in the shapes: the outline fish and bullets meet
/// entering and leaving, and the four edges (this + 0 bottom, 1 right, 2 top,
/// 3 left) bouncing bullets turn at.
constexpr int kScreenShape = 100;
constexpr int kEdgeShapeBase = 1000;

class GB2ShapeCache {
public:
    /// The process-wide cache, created on first use.
    static GB2ShapeCache* sharedShapeCache();
    /// Deletes the cache and every BodyDef in it.
    static void destory();

    GB2ShapeCache() = default;
    virtual ~GB2ShapeCache();
    GB2ShapeCache(const GB2ShapeCache&) = delete;
    GB2ShapeCache& operator=(const GB2ShapeCache&) = delete;

    /// Reads a shape file and adds its bodies. An id already in the cache
    /// keeps its first definition. The file's "ptm_ratio" becomes the ratio
    /// (coordinates and radii are divided by it); a missing or non-positive
    /// ratio is logged and taken as 1.
    void addShapesWithFile(const std::string& plist);
    /// Creates the fixtures of `shapeId` on `body`, in list order; returns how
    /// many were created (0 for an id never loaded, or a world in its step).
    int addFixturesToBody(b2Body* body, int shapeId) const;
    /// Anchor point of a loaded id; (0, 0) for an unknown one.
    b2Vec2 anchorPointForShape(int shapeId) const;
    float ptmRatio() const { return ptmRatio_; }

    /// The definition of an id, or null.
    const BodyDef* bodyDef(int shapeId) const;
    size_t bodyCount() const { return bodies_.size(); }

    // Text helpers of the parser.
    /// Replaces every occurrence of `from` (an empty `from` changes nothing).
    static void stringReplace(std::string& text, const std::string& from, const std::string& to);
    /// Appends the pieces between delimiters, the piece after the last one included.
    static void stringSplit(const std::string& text, const std::string& delimiter, std::vector<std::string>& out);
    /// "{ x, y }" as a point; (0, 0) with a log line when malformed.
    static b2Vec2 CGPointFromString_(const std::string& text);
    /// Strict form: false unless the text holds exactly two finite numbers.
    static bool parsePoint(const std::string& text, b2Vec2& out);
    /// Box2D's own rules for b2PolygonShape::Set (see the top of this file);
    /// on failure `why` says which one broke.
    static bool isUsablePolygon(const b2Vec2* points, int count, std::string* why = nullptr);

private:
    std::map<int, BodyDef*> bodies_;
    float ptmRatio_ = 1.0f;
};
