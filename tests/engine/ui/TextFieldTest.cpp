// The text field: placeholder, input method attach and detach with their
// notifications, UTF-8 editing, length limit and delegate vetoes.
#include "kelp/ui/TextFieldTTF.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "WidgetTestSupport.h"

using namespace kelp;
using namespace kelp::testing;

namespace {

// Drives a text field through the IMEDispatcher singleton, as a platform keyboard would, and reads
// back the typed string, the label on show and the keyboard notifications. SetUp puts a fresh
// field into the running scene and points the keyboard hook and two event listeners at hook_ and
// notes_. type() and backspace() go to the dispatcher and not to field_, so a test must attach a
// field before input lands anywhere. The hook captures the fixture while the dispatcher outlives
// it, so TearDown has to clear the hook.
class TextFieldTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // GTEST_SKIP returns from here with field_ still null. The test body is then not run, but
        // TearDown is, so it must not rely on the rest of SetUp.
        if (!fontFolder().ok()) GTEST_SKIP() << "system fonts missing";
        IMEDispatcher::getInstance()->setKeyboardHook([this](bool show) { hook_.push_back(show); });
        events()->addCustomEventListener(EVENT_KEYBOARD_SHOWN, [this](EventCustom*) { notes_.push_back("shown"); });
        events()->addCustomEventListener(EVENT_KEYBOARD_HIDDEN, [this](EventCustom*) { notes_.push_back("hidden"); });
        field_ =
            TextFieldTTF::textFieldWithPlaceHolder("phone number", Size(409, 53), TextHAlignment::CENTER, "Arial", 20);
        ASSERT_TRUE(field_);
        scene()->addChild(field_);
    }
    void TearDown() override {
        IMEDispatcher::getInstance()->setKeyboardHook(nullptr);
        SceneTest::TearDown();
    }
    void type(const std::string& s) { IMEDispatcher::getInstance()->dispatchInsertText(s.c_str(), s.size()); }
    void backspace() { IMEDispatcher::getInstance()->dispatchDeleteBackward(); }

    TextFieldTTF* field_ = nullptr;
    std::vector<bool> hook_;
    std::vector<std::string> notes_;
};

// An answer of true refuses the step, so with the default flags everything goes through.
struct Veto : TextFieldDelegate {
    bool attach = false, insert = false, erase = false;
    std::vector<std::string> inserted;
    bool onTextFieldAttachWithIME(TextFieldTTF*) override { return attach; }
    bool onTextFieldInsertText(TextFieldTTF*, const char* t, size_t n) override {
        // Recorded before the answer is given, so refused text shows up in the list too.
        inserted.emplace_back(t, n);
        return insert;
    }
    bool onTextFieldDeleteBackward(TextFieldTTF*, const char*, size_t) override { return erase; }
};

TEST_F(TextFieldTest, ShowsThePlaceholderWhileEmpty) {
    EXPECT_EQ(field_->getString(), "");
    // The qualified call reads what the label displays; the field's own getString() gives only
    // what was typed, and the placeholder never counts as that.
    EXPECT_EQ(static_cast<Label*>(field_)->Label::getString(), "phone number");
    EXPECT_EQ(field_->Label::getTextColor(), field_->getColorSpaceHolder());
    EXPECT_EQ(field_->getContentSize(), Size(409, 53));
    field_->setString("123");
    EXPECT_EQ(field_->Label::getString(), "123");
    EXPECT_EQ(field_->Label::getTextColor(), Color4B::WHITE);
    field_->setString("");
    EXPECT_EQ(field_->Label::getString(), "phone number");
}

TEST_F(TextFieldTest, AttachTypeAndDetachWithNotifications) {
    type("ignored"); // nothing attached yet
    EXPECT_EQ(field_->getString(), "");
    ASSERT_TRUE(field_->attachWithIME());
    EXPECT_TRUE(field_->isAttachedWithIME());
    EXPECT_EQ(hook_, std::vector<bool>{true});
    EXPECT_EQ(notes_, std::vector<std::string>{"shown"});
    struct Step {
        const char* typed; // nullptr: backspace
        const char* result;
    };
    // The steps build on each other. The first backspace removes all three bytes of the CJK
    // character at once, the fourth empties the field, and the fifth finds nothing to delete and
    // must leave it empty.
    const Step steps[] = {
        {"13", "13"},          {"8", "138"},    {"\xE4\xB8\x96", "138\xE4\xB8\x96"},
        {nullptr, "138"},      {nullptr, "13"}, {nullptr, "1"},
        {nullptr, ""},         {nullptr, ""},   {"\xC3\xA9x", "\xC3\xA9x"},
        {nullptr, "\xC3\xA9"}, {nullptr, ""},
    };
    for (const auto& s : steps) {
        if (s.typed)
            type(s.typed);
        else
            backspace();
        EXPECT_EQ(field_->getString(), s.result) << (s.typed ? s.typed : "<bs>");
    }
    type("55\n"); // Enter: typed up to the break, then the keyboard closes
    EXPECT_EQ(field_->getString(), "55");
    EXPECT_FALSE(field_->isAttachedWithIME());
    // Comparing the whole history also catches a repeated call, not just a wrong final state.
    EXPECT_EQ(hook_, (std::vector<bool>{true, false}));
    EXPECT_EQ(notes_, (std::vector<std::string>{"shown", "hidden"}));
}

TEST_F(TextFieldTest, MaxLengthCountsCodePoints) {
    field_->setMaxLength(4);
    field_->attachWithIME();
    type("12");
    type("\xE4\xB8\x96\xE7\x95\x8C\xE4\xBD\xA0"); // three CJK characters, two fit
    // The limit trims an insert instead of refusing it: 2 digits plus 2 of the 3 characters make 4
    // code points, though they take 2 + 6 = 8 bytes.
    EXPECT_EQ(field_->getCharCount(), 4u);
    EXPECT_EQ(field_->getString(), "12\xE4\xB8\x96\xE7\x95\x8C");
    type("x");
    EXPECT_EQ(field_->getCharCount(), 4u);
}

TEST_F(TextFieldTest, TheDelegateMayRefuseEachStep) {
    Veto veto;
    field_->setDelegate(&veto);
    veto.attach = true;
    EXPECT_FALSE(field_->attachWithIME());
    veto.attach = false;
    EXPECT_TRUE(field_->attachWithIME());
    veto.insert = true;
    type("9");
    EXPECT_EQ(field_->getString(), "");
    veto.insert = false;
    type("9");
    EXPECT_EQ(veto.inserted, (std::vector<std::string>{"9", "9"}));
    veto.erase = true;
    backspace();
    EXPECT_EQ(field_->getString(), "9");
    field_->setDelegate(nullptr); // the veto dies with this scope
}

TEST_F(TextFieldTest, AnotherFieldOrLeavingTheSceneDetaches) {
    TextFieldTTF* other = TextFieldTTF::textFieldWithPlaceHolder("name", "Arial", 20);
    scene()->addChild(other);
    field_->attachWithIME();
    other->attachWithIME();
    // Attaching a second field takes the input away from the first without an explicit detach.
    EXPECT_FALSE(field_->isAttachedWithIME());
    EXPECT_TRUE(other->isAttachedWithIME());
    type("a");
    EXPECT_EQ(other->getString(), "a");
    EXPECT_EQ(field_->getString(), "");
    other->removeFromParent();
    // Asks the dispatcher, because removal may have released the last reference to the other
    // field.
    EXPECT_FALSE(IMEDispatcher::getInstance()->isAnyDelegateAttached());
    EXPECT_EQ(hook_.back(), false);
}

TEST_F(TextFieldTest, SecureEntryShowsStars) {
    field_->setSecureTextEntry(true);
    // The literal is split because a and b are hex digits and would otherwise be read as part of
    // the \xA9 escape.
    field_->setString("\xC3\xA9"
                      "ab");
    // One star per code point: four bytes, three stars.
    EXPECT_EQ(field_->Label::getString(), "***");
    EXPECT_EQ(field_->getString(), "\xC3\xA9"
                                   "ab");
}

} // namespace
