#pragma once
// The list of everything the picture half writes. Each topic adds its atlas
// frames and files as painters (functions that draw one picture); the
// driver runs the painters on worker threads, then packs and writes.
#include "art/Atlas.h"
#include "art/Fish.h"
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace contentgen::art {

using Painter = std::function<Image()>;

struct AtlasDef {
    std::string plist, page;
    int maxSide = 2048;
    PageFormat format = PageFormat::Png;
    struct FrameDef {
        std::string name;
        Painter paint;
        double density = 1; ///< pixels per design unit of what `paint` draws
    };
    std::vector<FrameDef> frames;
    void add(const std::string& name, Painter p, double density = 1) {
        frames.push_back({name, std::move(p), density});
    }
};

struct FileDef {
    std::string path;                                       ///< relative to Resources/
    std::function<bool(const std::string& fullPath)> write; ///< writes the file at fullPath
};

struct Catalog {
    std::string contentDir;
    std::map<int, FishSpec> fish;
    std::vector<AtlasDef> atlases;
    std::vector<FileDef> files;

    /// A new atlas "<base>.plist" with page "<base>.png".
    AtlasDef& atlas(const std::string& base, int maxSide = 2048) {
        atlases.push_back({base + ".plist", base + ".png", maxSide, PageFormat::Png, {}});
        return atlases.back();
    }
    void file(const std::string& path, std::function<bool(const std::string&)> w) {
        files.push_back({path, std::move(w)});
    }
    /// A stand-alone picture; PNG or JPEG by the name's extension.
    void picture(const std::string& path, Painter p);
    void text(const std::string& path, std::function<std::string()> make);
};

// The topics.
void addFishArt(Catalog& c);
void addFishTables(Catalog& c);
void addBattleObjects(Catalog& c);
void addHud(Catalog& c);
void addPanels(Catalog& c);
void addIcons(Catalog& c);
void addScenes(Catalog& c);
void addFonts(Catalog& c);
void addEffects(Catalog& c);
void addAnimations(Catalog& c);

/// Pictures more than one topic uses.
Image paintTitleLogo();
/// A cannon barrel, pointing up, pivot at 36 % of its height from the bottom.
Image paintCannon(int id, bool grey);

/// The backgrounds, gift cards and busy frames on one sheet.
Image scenesSheet();

/// Contact sheets of every atlas and a sheet of every kind in its four
/// directions of travel, as the game turns them.
void writeSheets(const std::string& dir, const std::vector<Atlas>& atlases, const std::map<int, FishSpec>& fish,
                 int threads);

} // namespace contentgen::art
