#pragma once
// Sprite frames by name, filled from atlas property lists (docs/formats.md).
// When two atlases define the same name the first one loaded keeps it (a
// log line names the duplicate); removing an atlas removes only the frames it
// added.
#include "kelp/base/Ref.h"
#include "kelp/base/Value.h"
#include <map>
#include <set>
#include <string>
#include <unordered_map>

namespace kelp {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    /// Drops every frame and the singleton (tests; the director's reset).
    static void destroyInstance();

    /// Loads an atlas; the page is `metadata.textureFileName` resolved
    /// relative to the plist's folder (or the plist's name with ".png" when
    /// absent). A missing atlas or page logs one line and adds nothing; a
    /// malformed plist logs and adds nothing. Returns the number of frames added.
    int addSpriteFramesWithFile(const std::string& plist);
    /// Same with an explicit page (a file name resolved through FileUtils).
    int addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    int addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    /// From an already parsed dictionary; `key` names the group for removal.
    int addSpriteFramesWithDictionary(const ValueMap& dict, Texture2D* texture, const std::string& key);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    /// Null when absent (no log; callers test the result and log themselves).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    /// Removes every frame whose texture is `texture`.
    void removeSpriteFramesFromTexture(Texture2D* texture);
    void removeSpriteFrames();
    /// Frames only the cache still holds.
    void removeUnusedSpriteFrames();
    size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    std::string keyFor(const std::string& plist) const;

    std::unordered_map<std::string, SpriteFrame*> frames_;
    std::map<std::string, std::set<std::string>> framesByFile_;
};

} // namespace kelp
