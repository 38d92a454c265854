#pragma once
// Fish groups: a sequence of columns released one after another, each a set
// of fish kinds placed around one path. Loaded once from
// "TrackPlist/SFishGroup.plist".
#include <map>
#include <vector>

/// One fish of a column.
struct StageFishInfo {
    int actorname = 0;    ///< fish kind id (FishInfo id)
    float offsetx = 0.0f; ///< design points from the path, horizontally
    float offsety = 0.0f; ///< design points from the path, vertically
};

/// One column. Owns its fish.
struct StageFishCol {
    StageFishCol() = default;
    ~StageFishCol();
    StageFishCol(const StageFishCol&) = delete;
    StageFishCol& operator=(const StageFishCol&) = delete;

    /// Seconds after the previous column of the group; the first column leaves
    /// when the group starts and its own wait is not read.
    float wait = 0.0f;
    std::vector<StageFishInfo*> fish; ///< released together, in file order
};

/// One fish group. Owns its columns; a loaded group has at least one.
struct StageFishGroup {
    StageFishGroup() = default;
    ~StageFishGroup();
    StageFishGroup(const StageFishGroup&) = delete;
    StageFishGroup& operator=(const StageFishGroup&) = delete;

    int id = 0;                      ///< fish group id (the key in the table)
    std::vector<StageFishCol*> cols; ///< released in this order
};

class StageFishGroupInfoCache {
public:
    static StageFishGroupInfoCache* sharedStageFishGroupInfoCache();
    /// Deletes the cache and its groups; the next call starts empty.
    static void destory();

    virtual ~StageFishGroupInfoCache();

    /// Adds the groups of a table; an id already held keeps its first group.
    /// A group without columns, or whose value, columns or "fish" lists are not
    /// arrays of dictionaries, is rejected whole with a log line.
    void addStageFishGroupInfoWithFile(const char* file);
    /// The group, or null. The cache keeps ownership.
    StageFishGroup* getStageFishGroupById(int id) const;
    int getStageFishGroupCount() const { return static_cast<int>(groups_.size()); }

private:
    StageFishGroupInfoCache() = default;
    std::map<int, StageFishGroup*> groups_;
};
