#pragma once
// Fish kinds: how a kind looks (its frame animations) and how its shoals are
// spaced and how fast it swims. Loaded once by the loading scene from
// "SPSprite/FishInfo.plist", then read by id for every spawn.
#include <map>
#include <vector>

/// One frame animation of a fish kind.
struct AnimationInfo {
    int count = 0;      ///< frames
    float delay = 0.0f; ///< seconds per frame
};

/// One fish kind. Owns its animations.
class FishInfo {
public:
    FishInfo() = default;
    virtual ~FishInfo();
    FishInfo(const FishInfo&) = delete;
    FishInfo& operator=(const FishInfo&) = delete;

    int id = 0;           ///< fish kind id (the key in the table)
    float offsetx = 0.0f; ///< design points between shoal members, horizontally
    float offsety = 0.0f; ///< design points between shoal members, vertically
    float speed = 0.0f;   ///< factor on the path movement's speed (1 = as authored)
    /// In file order; the game plays the first one (the swim animation). Never
    /// empty for a loaded kind.
    std::vector<AnimationInfo*> animations;
};

class FishInfoCache {
public:
    /// Most frames one animation may name; a larger count is brought down to it.
    static constexpr int kMaxFrames = 1000;
    /// Highest speed factor accepted.
    static constexpr float kMaxSpeed = 100.0f;
    static FishInfoCache* sharedFishInfoCache();
    /// Deletes the cache and every kind; the next sharedFishInfoCache() starts empty.
    static void destory();

    virtual ~FishInfoCache();

    /// Adds the kinds of a table; an id already held keeps its first definition.
    /// Kinds without a usable "animation" list, or with a speed, spacing or
    /// frame delay that is not a finite number in range, are rejected with a
    /// log line (a few lines at most for one table).
    void addFishInfoWithFile(const char* file);
    /// The kind, or null. The cache keeps ownership.
    FishInfo* getFishInfoById(int id) const;
    int getFishInfoCount() const { return static_cast<int>(infos_.size()); }

private:
    FishInfoCache() = default;
    std::map<int, FishInfo*> infos_;
};
