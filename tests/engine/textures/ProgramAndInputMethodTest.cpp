// GLProgram as a renderer-agnostic holder, and the text-input dispatcher.
#include "kelp/app/Director.h"
#include "kelp/base/Log.h"
#include "engine/scene/EngineTestSupport.h"
#include "kelp/input/Event.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/IMEDispatcher.h"
#include "kelp/renderer/GLProgram.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/Texture2D.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kelp {
namespace {

namespace fs = std::filesystem;
using testing::EngineTest;

// Exercises shader programs and text input through the same engine fixture. The program test loads
// sources from temporary files, sets uniforms and follows the program through a sprite into the
// recorded quads, then checks how failed creation is reported. The input tests attach delegates to
// the shared dispatcher and compare text, keyboard hook calls, events and notifications. As the
// dispatcher and the log settings outlive a test, hooks and sinks that capture locals are reset
// before the test ends.
class ProgramTest : public EngineTest {};

TEST_F(ProgramTest, FromFilesWithUniformsAndBuiltins) {
    // The process id in the name keeps test processes running side by side from sharing a
    // directory.
    fs::path dir = fs::temp_directory_path() / ("kelp_shader_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the program reads the file.
    std::ofstream((dir / "w.vsh").string()) << "attribute vec4 a_position; void main() { gl_Position = a_position; }";
    std::ofstream((dir / "w.fsh").string()) << "void main() { gl_FragColor = vec4(1.0); }";
    GLProgram* p = GLProgram::createWithFilenames((dir / "w.vsh").string(), (dir / "w.fsh").string());
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->getVertexSource().find("a_position"), std::string::npos);
    EXPECT_FALSE(p->wantsBuiltins());
    p->use();
    p->setUniformsForBuiltins();
    // Built-in uniforms are opt-in: the flag is off after creation and is turned on by the call
    // above. They do not appear among the stored uniforms, which number exactly the four set
    // below.
    EXPECT_TRUE(p->wantsBuiltins());
    uint32_t v0 = p->getUniformsVersion();
    p->setUniformFloat("u_strength", 0.5f);
    p->setUniformVec2("u_center", Vec2(1, 2));
    p->setUniformVec4("u_tint", 1, 2, 3, 4);
    p->setUniformInt("u_mode", 3);
    // The version must grow when uniforms are set, which lets a reader notice changes without
    // comparing values.
    EXPECT_GT(p->getUniformsVersion(), v0);
    const auto& u = p->getUniforms();
    ASSERT_EQ(u.size(), 4u);
    EXPECT_EQ(u.at("u_center").type, GLProgram::Uniform::Type::VEC2);
    EXPECT_FLOAT_EQ(u.at("u_center").f[1], 2);
    EXPECT_EQ(u.at("u_mode").i, 3);

    // A sprite carries it to the renderer.
    std::vector<uint8_t> px(16, 255);
    Sprite* s = Sprite::createWithTexture(Texture2D::createWithData(px.data(), 2, 2, true));
    s->setGLProgram(p);
    scene->addChild(s);
    renderer->setRecording(true);
    frames(1);
    auto quads = renderer->opsOfKind(NullRenderer::OpKind::QUADS);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0]->program, p);

    std::vector<std::string> logged;
    // The failures below are expected, so their messages go to the sink and not to the test
    // output. Both settings are global and must be restored, the sink above all, because it refers
    // to a local vector.
    setLogToStderr(false);
    setLogSink([&](const std::string& l) { logged.push_back(l); });
    EXPECT_EQ(GLProgram::createWithFilenames("shader/Nope.vsh", (dir / "w.fsh").string()), nullptr);
    EXPECT_EQ(GLProgram::createWithByteArrays("", "x"), nullptr);
    setLogSink(nullptr);
    setLogToStderr(true);
    // One message per failed creation, and the first must name the missing file.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("shader/Nope.vsh"), std::string::npos);
    fs::remove_all(dir);
}

// A minimal text field that counts attach and detach calls and can refuse to give up the keyboard.
struct Field : IMEDelegate {
    std::string text;
    bool refuseDetach = false;
    int attached = 0, detached = 0;
    void didAttachWithIME() override { ++attached; }
    void didDetachWithIME() override { ++detached; }
    bool canDetachWithIME() override { return !refuseDetach; }
    // The length is passed on explicitly, so the text need not end in a null character.
    void insertText(const char* t, size_t n) override { text.append(t, n); }
    void deleteBackward() override {
        // Calling pop_back on an empty string is undefined, so deleting in an empty field does
        // nothing.
        if (!text.empty()) text.pop_back();
    }
};

// Follows the keyboard through a takeover, a refusal and a delegate's death. Typing "ab", deleting
// once and typing "c" leaves "ac".
TEST_F(ProgramTest, InputMethodAttachTypeDetach) {
    IMEDispatcher* ime = IMEDispatcher::getInstance();
    std::vector<bool> hook;
    ime->setKeyboardHook([&](bool show) { hook.push_back(show); });
    std::vector<std::string> events;
    auto* ed = director->getEventDispatcher();
    ed->addCustomEventListener(EVENT_KEYBOARD_SHOWN, [&](EventCustom*) { events.push_back("shown"); });
    ed->addCustomEventListener(EVENT_KEYBOARD_HIDDEN, [&](EventCustom*) { events.push_back("hidden"); });
    {
        // The inner scope ends while a is still attached, which makes its destructor detach it.
        Field a, b;
        EXPECT_TRUE(ime->attachDelegateWithIME(&a));
        ime->dispatchInsertText("ab", 2);
        ime->dispatchDeleteBackward();
        ime->dispatchInsertText("c", 1);
        EXPECT_EQ(a.text, "ac");
        EXPECT_TRUE(ime->attachDelegateWithIME(&b)); // takes over
        EXPECT_EQ(a.detached, 1);
        ime->dispatchInsertText("x", 1);
        EXPECT_EQ(b.text, "x");
        b.refuseDetach = true;
        EXPECT_FALSE(ime->detachDelegateWithIME(&b));
        EXPECT_FALSE(ime->detachDelegateWithIME(&a)); // not attached
        b.refuseDetach = false;
        EXPECT_TRUE(ime->detachDelegateWithIME(&b));
        EXPECT_FALSE(ime->isAnyDelegateAttached());
        EXPECT_TRUE(ime->attachDelegateWithIME(&a));
    } // `a` dies attached: the dispatcher forgets it
    EXPECT_FALSE(ime->isAnyDelegateAttached());
    ime->dispatchInsertText("y", 1); // no delegate: ignored
    // The takeover by b gives a second true with no false between, and refused detaches add
    // nothing. The last false comes from a's destruction.
    EXPECT_EQ(hook, (std::vector<bool>{true, true, false, true, false}));
    // One entry shorter than the hook list: destroying the attached field calls the hook but sends
    // no hidden event.
    EXPECT_EQ(events, (std::vector<std::string>{"shown", "shown", "hidden", "shown"}));
    ime->setKeyboardHook(nullptr);
}

// Every live delegate hears the on-screen keyboard open and close, with the
// rectangle it covers; a physical keyboard (no area) sends nothing.
struct KeyboardWatcher : IMEDelegate {
    std::vector<std::string> heard;
    // When opening, the covered rectangle is where the keyboard ends up; when closing, it is where
    // the keyboard begins. Hence end is used here and begin in the hide call-backs.
    void keyboardWillShow(IMEKeyboardNotificationInfo& i) override { heard.push_back("willShow " + text(i.end)); }
    void keyboardDidShow(IMEKeyboardNotificationInfo& i) override { heard.push_back("didShow " + text(i.end)); }
    void keyboardWillHide(IMEKeyboardNotificationInfo& i) override { heard.push_back("willHide " + text(i.begin)); }
    void keyboardDidHide(IMEKeyboardNotificationInfo& i) override { heard.push_back("didHide " + text(i.begin)); }
    static std::string text(const Rect& r) {
        char b[64];
        std::snprintf(b, sizeof b, "%g,%g %gx%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
        return b;
    }
};

// Runs the same attach, takeover and detach with and without a covered area. The watcher is never
// attached, so whatever it hears was sent to it merely for being alive.
TEST_F(ProgramTest, ScreenKeyboardIsAnnouncedToEveryDelegate) {
    IMEDispatcher* ime = IMEDispatcher::getInstance();
    std::vector<float> shownHeights; // the named event carries the keyboard's rectangle
    director->getEventDispatcher()->addCustomEventListener(EVENT_KEYBOARD_SHOWN, [&](EventCustom* e) {
        const auto* info = static_cast<const IMEKeyboardNotificationInfo*>(e->getUserData());
        // The -1 marks an event without data, which keeps it apart from a keyboard of height 0.
        shownHeights.push_back(info ? info->end.size.height : -1.0f);
    });

    struct Case {
        Rect area;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {Rect(), {}}, // a desktop: typing covers nothing
        {Rect(0, 0, 960, 270),
         {"willShow 0,0 960x270", "didShow 0,0 960x270", "willHide 0,0 960x270", "didHide 0,0 960x270"}},
    };
    for (const Case& c : cases) {
        ime->setScreenKeyboardArea([&] { return c.area; });
        KeyboardWatcher watcher; // not the attached one: still told
        Field a, b;
        ASSERT_TRUE(ime->attachDelegateWithIME(&a));
        EXPECT_EQ(ime->getKeyboardRect().size.height, c.area.size.height);
        ASSERT_TRUE(ime->attachDelegateWithIME(&b)); // the keyboard stays open: no second show
        ASSERT_TRUE(ime->detachDelegateWithIME(&b));
        EXPECT_EQ(watcher.heard, c.heard);
        // Once the keyboard is closed the stored rectangle must be empty again, or layouts would
        // keep room for it.
        EXPECT_EQ(ime->getKeyboardRect().size.height, 0.0f);
    }
    // Two entries per case, as the named event is sent on every attach, including the takeover.
    // The delegates' show calls come only when the keyboard actually opens.
    EXPECT_EQ(shownHeights, (std::vector<float>{0, 0, 270, 270}));
    {
        // A field that dies attached closes the keyboard for the others.
        ime->setScreenKeyboardArea([] { return Rect(0, 0, 960, 270); });
        // Declared outside the field's scope so that it is still alive to hear the closing. The
        // attach fills the list, so back() has an element to return.
        KeyboardWatcher watcher;
        {
            Field a;
            ime->attachDelegateWithIME(&a);
        }
        EXPECT_EQ(watcher.heard.back(), "didHide 0,0 960x270");
        EXPECT_FALSE(ime->isAnyDelegateAttached());
    }
    ime->setScreenKeyboardArea(nullptr);
}

} // namespace
} // namespace kelp
