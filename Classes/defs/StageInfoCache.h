#pragma once
// Scripted waves: a stage entry lists timed fish groups, each on one swim
// path. Loaded once from "TrackPlist/SFishStage.plist"; the battle asks for
// entries 1 and 2.
#include <map>
#include <vector>

/// One group started by a stage entry.
struct StageGroupInfo {
    int fishid = 0;    ///< id of the StageFishGroup to play (a group, not a fish kind)
    int pathid = 0;    ///< id of the FishPath every fish of the group follows
    float wait = 0.0f; ///< seconds from the entry's start to the group's first column
};

/// One stage entry. Owns its groups.
struct StageInfo {
    StageInfo() = default;
    ~StageInfo();
    StageInfo(const StageInfo&) = delete;
    StageInfo& operator=(const StageInfo&) = delete;

    int id = 0;                          ///< stage entry id (the key in the table)
    std::vector<StageGroupInfo*> groups; ///< in file order; may be empty
};

class StageInfoCache {
public:
    static StageInfoCache* sharedStageInfoCache();
    /// Deletes the cache and its entries; the next call starts empty.
    static void destory();

    ~StageInfoCache();

    /// Adds the entries of a table; an id already held keeps its first entry.
    /// An entry that is not an array of dictionaries is rejected with a log line.
    void addStageInfoWithFile(const char* file);
    /// The entry, or null. The cache keeps ownership.
    StageInfo* getStageInfoById(int id) const;
    int getStageInfoCount() const { return static_cast<int>(infos_.size()); }

private:
    StageInfoCache() = default;
    std::map<int, StageInfo*> infos_;
};
