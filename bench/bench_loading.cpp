// The forty loading steps from a cold start, against the generated content:
// the loading scene runs one per frame and the first 39 decide the
// fast-device flag (2 s), so the whole table has to stay far below that.
#include "app/LoadingSteps.h"
#include "SpriteCache/SpriteCache.h"
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "defs/StageFishGroupInfoCache.h"
#include "defs/StageInfoCache.h"
#include "defs/ViceCannonSkillInfoCache.h"
#include "media/GB2ShapeCache.h"
#include "media/SoundManager.h"

#include "kelp/app/Director.h"
#include "kelp/audio/AudioEngine.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/effects/ArmatureDataManager.h"
#include "kelp/textures/SpriteFrameCache.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void forgetEverythingLoaded() {
    SoundManager::destory();
    SpriteCache::destory();
    GB2ShapeCache::destory();
    FishInfoCache::destory();
    FishPathCache::destory();
    StageInfoCache::destory();
    StageFishGroupInfoCache::destory();
    ViceCannonSkillInfoCache::destory();
    kelp::ArmatureDataManager::destroyInstance();
    kelp::Director::getInstance()->reset(); // also empties the texture and frame caches
}

// $DEEPSHOT_RESOURCES, else the content beside the build's executables
// (benchmarks live in <build>/bench/).
void setUp() {
    const char* env = std::getenv("DEEPSHOT_RESOURCES");
    std::string root;
    if (env && *env) {
        root = env;
    } else {
        std::error_code ec;
        root = (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "Resources").string();
    }
    kelp::FileUtils::getInstance().setResourceRoot(root + "/");
    kelp::setLogToStderr(false);
}

void BM_AllLoadingSteps(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        state.PauseTiming();
        forgetEverythingLoaded();
        kelp::AudioEngine::useSilentBackend();
        state.ResumeTiming();
        for (int step = 0; step < kLoadingStepCount; ++step) runLoadingStep(step);
    }
    forgetEverythingLoaded();
}
BENCHMARK(BM_AllLoadingSteps)->Unit(benchmark::kMillisecond);

// The slowest single step bounds the hitch the logo animation can show.
void BM_LoadingStep(benchmark::State& state) {
    setUp();
    const int step = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        forgetEverythingLoaded();
        kelp::AudioEngine::useSilentBackend();
        for (int s = 0; s < step; ++s) runLoadingStep(s);
        state.ResumeTiming();
        runLoadingStep(step);
    }
    forgetEverythingLoaded();
}
BENCHMARK(BM_LoadingStep)->DenseRange(0, kLoadingStepCount - 1)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
