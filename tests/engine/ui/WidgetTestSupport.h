#pragma once
// Shared helpers for the widget and effect tests: a running scene under the
// director's null renderer, touch and frame stepping, log capture, and a
// temporary resource folder with the fonts the labels look for.
#include "kelp/app/Director.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"
#include "kelp/base/Ref.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/renderer/NullRenderer.h"
#include "kelp/scene/Scene.h"
#include "kelp/textures/SpriteFrameCache.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace kelp::testing {

/// Collects log lines while alive (and keeps stderr quiet).
struct LogCapture {
    std::vector<std::string> lines;
    LogSink previous;
    LogCapture() {
        previous = setLogSink([this](const std::string& l) { lines.push_back(l); });
        setLogToStderr(false);
    }
    ~LogCapture() {
        setLogSink(previous);
        setLogToStderr(true);
    }
    size_t countContaining(const std::string& s) const {
        size_t n = 0;
        for (const auto& l : lines)
            if (l.find(s) != std::string::npos) ++n;
        return n;
    }
};

inline std::string testData(const std::string& rel) { return std::string(DEEPSHOT_TEST_DATA) + "/engine/" + rel; }

/// A folder with fonts/Arial.ttf and fonts/DroidSansFallback.ttf copied from
/// the system fonts, put first on the search path. Empty path() when the
/// system fonts are missing.
class FontFolder {
public:
    FontFolder() {
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() / ("kelp_fonts_" + std::to_string(::getpid()));
        std::error_code ec;
        fs::create_directories(dir_ / "fonts", ec);
        const char* sans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
        const char* cjk = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
        if (!fs::exists(sans)) {
            dir_.clear();
            return;
        }
        fs::copy_file(sans, dir_ / "fonts" / "Arial.ttf", fs::copy_options::overwrite_existing, ec);
        if (fs::exists(cjk))
            fs::copy_file(cjk, dir_ / "fonts" / "DroidSansFallback.ttf", fs::copy_options::overwrite_existing, ec);
        FileUtils::getInstance().addSearchPath(dir_.string(), true);
    }
    ~FontFolder() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool ok() const { return !dir_.empty(); }
    std::string path() const { return dir_.string(); }

private:
    std::filesystem::path dir_;
};

/// One font folder per test process (search paths only grow).
inline const FontFolder& fontFolder() {
    static FontFolder folder;
    return folder;
}

/// A fresh director with a running scene; frames advance by hand.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
        frame(0); // the scene enters
    }
    void TearDown() override {
        Director::getInstance()->reset();
        SpriteFrameCache::destroyInstance();
    }
    Scene* scene() const { return scene_; }
    EventDispatcher* events() const { return Director::getInstance()->getEventDispatcher(); }
    NullRenderer* renderer() const { return Director::getInstance()->getNullRenderer(); }
    void frame(float dt = 1.0f / 60) { Director::getInstance()->drawScene(dt); }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    void touchBegan(const Vec2& p, int id = 0) { events()->dispatchTouchBegan(id, p); }
    void touchMoved(const Vec2& p, int id = 0) { events()->dispatchTouchMoved(id, p); }
    void touchEnded(const Vec2& p, int id = 0) { events()->dispatchTouchEnded(id, p); }
    void touchCancelled(const Vec2& p, int id = 0) { events()->dispatchTouchCancelled(id, p); }
    void tap(const Vec2& p) {
        touchBegan(p);
        touchEnded(p);
    }

    Scene* scene_ = nullptr;
};

} // namespace kelp::testing
