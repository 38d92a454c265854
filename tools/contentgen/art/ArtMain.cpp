// The picture half of the content generator: builds the catalog of every
// atlas and picture file, paints them on worker threads, packs and writes.
#include "Generators.h"
#include "art/Catalog.h"
#include "art/Output.h"
#include <atomic>
#include <chrono>
#include <cstdio>

namespace contentgen {

namespace art {

// The painter moves into the closure and runs only when the file is written, so the picture exists
// for just one write call. A lower-case ".jpg" after at least one other character picks JPEG;
// ".JPG" and ".jpeg" come out as PNG.
void Catalog::picture(const std::string& path, Painter p) {
    bool jpg = path.size() > 4 && path.substr(path.size() - 4) == ".jpg";
    file(path, [p = std::move(p), jpg](const std::string& full) {
        Image img = p();
        return jpg ? writeJpeg(full, img, 90) : writePng(full, img);
    });
}

void Catalog::text(const std::string& path, std::function<std::string()> make) {
    file(path, [make = std::move(make)](const std::string& full) { return writeText(full, make()); });
}

} // namespace art

bool generateArt(const Context& ctx) {
    using namespace art;
    auto t0 = std::chrono::steady_clock::now();
    Catalog cat;
    cat.contentDir = ctx.contentDir;
    cat.fish = loadFishBook(ctx.contentDir + "/art/fish.txt");
    if (cat.fish.empty()) {
        std::fprintf(stderr, "contentgen: no fish kinds in %s/art/fish.txt\n", ctx.contentDir.c_str());
        return false;
    }
    // Registration stays on one thread and ends before the workers start, because these calls grow
    // the catalog's vectors, which the workers later index without a lock.
    addFishArt(cat);
    addFishTables(cat);
    addBattleObjects(cat);
    addHud(cat);
    addPanels(cat);
    addIcons(cat);
    addScenes(cat);
    addFonts(cat);
    addEffects(cat);
    addAnimations(cat);

    // Paint every frame of every atlas, spread over the workers.
    std::vector<std::vector<Frame>> frames(cat.atlases.size());
    // A job is an (atlas, frame) pair, so a large atlas is spread over several workers. Atlases of
    // 2 and 3 frames give (0,0), (0,1), (1,0), (1,1), (1,2). The frame vectors get their full size
    // in this loop, since growing one while workers write would move its slots.
    std::vector<std::pair<size_t, size_t>> jobs;
    for (size_t a = 0; a < cat.atlases.size(); ++a) {
        frames[a].resize(cat.atlases[a].frames.size());
        for (size_t f = 0; f < frames[a].size(); ++f) jobs.push_back({a, f});
    }
    parallelFor(ctx.threads, jobs.size(), [&](size_t j) {
        auto [a, f] = jobs[j];
        const auto& def = cat.atlases[a].frames[f];
        frames[a][f].name = def.name;
        frames[a][f].img = def.paint();
        frames[a][f].density = def.density;
    });

    // Workers only ever set this to false, so a later success cannot hide a failure, and the
    // remaining atlases and files are still attempted.
    std::atomic<bool> ok{true};
    std::vector<Atlas> atlases(cat.atlases.size());
    parallelFor(ctx.threads, cat.atlases.size(), [&](size_t a) {
        const AtlasDef& def = cat.atlases[a];
        if (!packAtlas(def.plist, def.page, frames[a], def.maxSide, atlases[a]) ||
            !writeAtlas(ctx.outDir, atlases[a], def.format))
            ok = false;
    });
    parallelFor(ctx.threads, cat.files.size(), [&](size_t i) {
        std::string full = ctx.outDir + "/" + cat.files[i].path;
        if (!makeParentDirs(full) || !cat.files[i].write(full)) {
            std::fprintf(stderr, "contentgen: could not write %s\n", cat.files[i].path.c_str());
            ok = false;
        }
    });
    if (!ctx.sheetsDir.empty()) writeSheets(ctx.sheetsDir, atlases, cat.fish, ctx.threads);

    // Counts packed frames, so an atlas that did not fit adds none.
    size_t nframes = 0;
    for (auto& a : atlases) nframes += a.frames.size();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    std::printf("contentgen: pictures: %zu atlases, %zu frames, %zu files in %lld ms\n", atlases.size(), nframes,
                cat.files.size(), (long long)ms);
    return ok;
}

} // namespace contentgen
