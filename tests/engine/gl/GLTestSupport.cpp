#include "GLTestSupport.h"

namespace gltest {

namespace {
std::unique_ptr<kelp::GLView>& slot() {
    static std::unique_ptr<kelp::GLView> view;
    return view;
}
bool g_tried = false;

// Closes the window while the process is still whole (not in static destruction).
class ViewEnvironment : public ::testing::Environment {
public:
    void TearDown() override { slot().reset(); }
};
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new ViewEnvironment);
} // namespace

kelp::GLView* sharedView() {
    if (!g_tried) {
        g_tried = true;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        slot() = kelp::GLView::create("test", 960, 540);
    }
    // Another view (an Application under test) may have been current since.
    if (slot()) slot()->makeCurrent();
    return slot().get();
}

} // namespace gltest
