/*
 * Loads armature descriptions and keeps them in two maps: by resolved path, to spot repeats and
 * undo a registration, and by armature name, for lookups. A description is parsed before anything
 * is registered, so a bad one leaves the maps and the frame cache as they were. Entries hold raw
 * pointers into a skeleton together with a shared pointer to it, so an entry copied out stays
 * usable after its export is removed.
 */
#include "kelp/effects/ArmatureDataManager.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/textures/SpriteFrameCache.h"
#include <cctype>

namespace kelp {

namespace {
// Returns the pointer by reference so that getInstance can fill it and destroyInstance can clear
// it. After a destroy, the next getInstance starts an empty registry.
ArmatureDataManager*& slot() {
    static ArmatureDataManager* instance = nullptr;
    return instance;
}

// The extension decides, in any letter case. The length tests come first because size() is
// unsigned and the subtraction would wrap on a short path.
bool looksLikeXml(const std::string& path, const std::string& text) {
    std::string lower;
    for (char c : path) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".xml") == 0) return true;
    if (lower.size() >= 5 && lower.compare(lower.size() - 5, 5, ".json") == 0) return false;
    if (lower.size() >= 11 && lower.compare(lower.size() - 11, 11, ".exportjson") == 0) return false;
    // Neither extension: look at the first character.
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) return c == '<';
    // Empty or blank text goes to the JSON reader, which rejects it with a log line.
    return false;
}
} // namespace

ArmatureDataManager* ArmatureDataManager::getInstance() {
    if (!slot()) slot() = new ArmatureDataManager();
    return slot();
}

void ArmatureDataManager::destroyInstance() {
    ArmatureDataManager* m = slot();
    if (!m) return;
    // Must run before the delete, since the plist names live in the manager.
    for (const auto& [path, info] : m->files_)
        if (!info.plist.empty()) SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(info.plist);
    delete m;
    slot() = nullptr;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& configFilePath) {
    FileUtils& fu = FileUtils::getInstance();
    std::string full = fu.fullPathForFilename(configFilePath);
    if (full.empty()) {
        log("Armature: description \"%s\" not found", configFilePath.c_str());
        return false;
    }
    // Keyed by resolved path, so two spellings of one file count as the same export. To read a
    // changed file again, remove it first.
    if (files_.count(full)) return true;
    auto data = fu.getDataFromFile(full);
    if (!data) {
        log("Armature: cannot read \"%s\"", full.c_str());
        return false;
    }
    std::string text(data->begin(), data->end());
    auto skeleton = std::make_shared<SkeletonData>();
    bool ok = looksLikeXml(full, text) ? parseArmatureXml(text, *skeleton, configFilePath)
                                       : parseArmatureJson(text, *skeleton, configFilePath);
    if (!ok) return false;

    if (!plistPath.empty()) {
        if (imagePath.empty())
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath);
        else
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, imagePath);
    }
    FileInfo info{plistPath, skeleton};
    for (const ArmatureData& a : skeleton->armatures) {
        Entry e;
        e.skeleton = skeleton;
        e.armature = &a;
        // There is no break, so the last animation of that name wins.
        for (const AnimationData& anim : skeleton->animations)
            if (anim.name == a.name) e.animation = &anim;
        // A lone animation belongs to a lone armature whatever its name.
        if (!e.animation && skeleton->armatures.size() == 1 && skeleton->animations.size() == 1)
            e.animation = &skeleton->animations[0];
        if (armatures_.count(a.name))
            log("Armature: \"%s\" redefined by \"%s\"", a.name.c_str(), configFilePath.c_str());
        // The newer definition replaces the older one under this name; the older file stays listed
        // in files_.
        armatures_[a.name] = e;
    }
    files_[full] = std::move(info);
    return true;
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath) {
    std::string full = FileUtils::getInstance().fullPathForFilename(configFilePath);
    auto it = files_.find(full);
    if (it == files_.end()) return;
    for (auto a = armatures_.begin(); a != armatures_.end();) {
        // Compares skeletons and not names, so an armature that another export has since redefined
        // stays registered.
        if (a->second.skeleton == it->second.skeleton)
            a = armatures_.erase(a);
        else
            ++a;
    }
    if (!it->second.plist.empty()) SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(it->second.plist);
    files_.erase(it);
}

ArmatureDataManager::Entry ArmatureDataManager::getArmature(const std::string& name) const {
    auto it = armatures_.find(name);
    return it == armatures_.end() ? Entry() : it->second;
}

} // namespace kelp
