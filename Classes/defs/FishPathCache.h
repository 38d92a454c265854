#pragma once
// Swim paths: pre-authored routes made of cubic Bezier sections that a fish
// follows one after another. Loaded once from "TrackPlist/FishPath.plist".
#include "kelp/base/Ref.h"
#include "kelp/math/Vec2.h"

#include <map>
#include <vector>

/// One section of a route. Points are in design units.
struct Bezier {
    kelp::Vec2 sp;     ///< start point
    kelp::Vec2 cp1;    ///< first control point
    kelp::Vec2 cp2;    ///< second control point
    kelp::Vec2 ep;     ///< end point
    float time = 0.0f; ///< seconds the section takes
};

/// A route. Reference counted so a swimming fish may retain the path it
/// follows; the cache holds one reference per path.
class FishPath : public kelp::Ref {
public:
    explicit FishPath(int pathId);
    ~FishPath() override;

    int getPathId() const { return pathId_; }
    /// Appends a section; the path takes ownership.
    void addBezier(Bezier* bezier);
    int getBezierSectionCount() const { return static_cast<int>(beziers_.size()); }
    /// The section, or null when i is not in 0..count-1.
    Bezier* getBezierSectionByIndex(int i) const;

private:
    int pathId_ = 0;
    std::vector<Bezier*> beziers_;
};

class FishPathCache {
public:
    static FishPathCache* sharedFishPathCache();
    /// Releases the cache's paths and deletes it; the next call starts empty.
    static void destory();

    virtual ~FishPathCache();

    /// Adds the paths of a table; an id already held keeps its first path.
    /// An entry that is not an array of dictionaries is rejected with a log line.
    void addFishPathWithFile(const char* file);
    /// The path, or null. The cache keeps its reference.
    FishPath* getFishPathById(int id) const;
    int getFishPathCount() const { return static_cast<int>(paths_.size()); }

private:
    FishPathCache() = default;
    std::map<int, FishPath*> paths_;
};
