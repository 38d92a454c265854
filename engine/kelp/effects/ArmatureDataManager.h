#pragma once
// The registry of armature exports: each export is a page image, its atlas
// plist (the display frames, added to the SpriteFrameCache) and a
// description file (.xml or .ExportJson, docs/formats.md). Armatures are
// created by name from what is registered here.
#include "kelp/effects/ArmatureData.h"
#include <map>
#include <memory>
#include <string>

namespace kelp {

class ArmatureDataManager {
public:
    static ArmatureDataManager* getInstance();
    /// Forgets every export (their frames leave the SpriteFrameCache too).
    static void destroyInstance();

    /// Registers an export. The description is read as XML for ".xml" and
    /// as JSON otherwise. Registering the same description again does
    /// nothing. False (logged) when the description is missing or
    /// malformed; a missing atlas is logged by the frame cache and the
    /// armatures then show no images.
    bool addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                             const std::string& configFilePath);
    /// Drops the armatures and animations of that description and the frames of its atlas.
    void removeArmatureFileInfo(const std::string& configFilePath);

    /// One armature with its animation, kept alive by whoever holds it.
    struct Entry {
        std::shared_ptr<const SkeletonData> skeleton;
        const ArmatureData* armature = nullptr;
        const AnimationData* animation = nullptr; ///< null when the export has none for it
    };
    /// Null armature when no export defines that name.
    Entry getArmature(const std::string& name) const;
    bool hasArmature(const std::string& name) const { return armatures_.count(name) != 0; }
    size_t getArmatureCount() const { return armatures_.size(); }

private:
    ArmatureDataManager() = default;
    struct FileInfo {
        std::string plist;
        std::shared_ptr<const SkeletonData> skeleton;
    };
    std::map<std::string, FileInfo> files_; ///< by resolved description path
    std::map<std::string, Entry> armatures_;
};

} // namespace kelp
