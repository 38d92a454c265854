#pragma once
// A hidden GL window whose frames a test writes as PNGs for a person to look
// at, under build/shots/<folder>/ (DEEPSHOT_SHOTS_DIR overrides the whole
// path). The scene is drawn by the director's null renderer except for the
// frame of a shot: the software rasteriser is slow.
#include "kelp/app/Director.h"
#include "kelp/app/GLView.h"
#include "kelp/app/PngWriter.h"
#include "kelp/renderer/gl/GLRenderer.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class ShotWindow {
public:
    explicit ShotWindow(std::string folder) : folder_(std::move(folder)) {}

    /// Opens the window (once) or gives it the new size; false without GL.
    bool open(const char* title, int width, int height) {
        if (!view_) view_ = kelp::GLView::create(title, width, height);
        if (!view_) return false;
        view_->setWindowSize(width, height);
        view_->getRenderer()->setOffscreen(true);
        return true;
    }
    kelp::GLView* view() const { return view_.get(); }

    std::string dir() const {
        const char* env = std::getenv("DEEPSHOT_SHOTS_DIR");
        const std::string d = env ? env : std::string(DEEPSHOT_BINARY_DIR) + "/shots/" + folder_;
        std::filesystem::create_directories(d);
        return d;
    }

    /// Runs `frame` with the GL renderer and writes what it drew as
    /// <name>.png; false when the file could not be written.
    bool shoot(const std::string& name, const std::function<void()>& frame) {
        kelp::Director::getInstance()->setRenderer(view_->getRenderer());
        frame();
        kelp::Director::getInstance()->setRenderer(nullptr);
        view_->getRenderer()->readPixels(pixels_, width_, height_);
        return kelp::writePng(dir() + "/" + name + ".png", width_, height_, pixels_);
    }
    /// The last shot, RGBA rows from the top.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    std::string folder_;
    std::unique_ptr<kelp::GLView> view_;
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
};

} // namespace testsupport
