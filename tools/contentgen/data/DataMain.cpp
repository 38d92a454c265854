// The data half of the generator: swim paths, stage entries, fish groups,
// the vice-cannon skill table, the string file, the sound effects and the
// music. The tables are quick and written first; the sounds are rendered
// and encoded on worker threads, one file per job.
#include "Generators.h"
#include "data/DataUtil.h"
#include "data/Paths.h"
#include "data/Strings.h"
#include "data/Tables.h"
#include "data/audio/Encode.h"
#include "data/audio/Sounds.h"
#include <chrono>

namespace contentgen {

namespace {

bool writeTables(const Context& ctx) {
    using namespace data;
    bool ok = writeFile(ctx.outDir, "TrackPlist/FishPath.plist", pathsToPlist(buildPaths()).document());
    ok = writeFile(ctx.outDir, "TrackPlist/SFishGroup.plist", fishGroupsPlist().document()) && ok;
    ok = writeFile(ctx.outDir, "TrackPlist/SFishStage.plist", fishStagesPlist().document()) && ok;
    std::string text;
    std::vector<ViceSkill> skills;
    if (!readFile(ctx.contentDir + "/data/vice_cannon_skills.txt", text) || !parseViceSkills(text, skills))
        return false;
    return writeFile(ctx.outDir, "TrackPlist/ViceCannonSkillInfo.plist", viceSkillsPlist(skills).document()) && ok;
}

bool writeStrings(const Context& ctx) {
    using namespace data;
    std::string source, table, bytes;
    std::vector<std::string> texts;
    std::map<int, std::string> expected;
    if (!readFile(ctx.contentDir + "/strings/en.txt", source) || !parseStringSource(source, texts)) return false;
    if (!readFile(ctx.contentDir + "/strings/placeholders.txt", table) || !parsePlaceholderTable(table, expected))
        return false;
    if (!checkPlaceholders(texts, expected)) return false;
    if (!buildStringFile(texts, bytes)) return false;
    return writeFile(ctx.outDir, "lang/res_lang0.txt", bytes);
}

} // namespace

bool generateData(const Context& ctx) {
    using namespace data;
    auto t0 = std::chrono::steady_clock::now();
    bool ok = writeTables(ctx);
    ok = writeStrings(ctx) && ok;

    std::vector<std::function<bool()>> jobs;
    for (const auto& m : audio::musicDefs())
        jobs.push_back([&ctx, m] {
            audio::Stereo s = m.render();
            std::string bytes;
            return audio::encodeMp3(s, 128, bytes) && writeFile(ctx.outDir, m.file, bytes);
        });
    for (const auto& e : audio::effectDefs())
        jobs.push_back([&ctx, e] {
            audio::Mono m = e.render();
            std::string bytes;
            return audio::encodeOgg(nullptr, &m, audio::serialFor(e.file), 0.5f, bytes) &&
                   writeFile(ctx.outDir, e.file, bytes);
        });
    // Music first: the three long jobs start at once and the short ones fill in.
    ok = runParallel(jobs, ctx.threads) && ok;

    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    logLine("%s in %.1f s (%zu sound files)", ok ? "done" : "FAILED", secs, jobs.size());
    return ok;
}

} // namespace contentgen
