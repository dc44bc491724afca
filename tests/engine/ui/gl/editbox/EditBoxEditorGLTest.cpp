/*
 * Drives an edit box through an editing session and compares the observer's log with the exact
 * order of events. Clicks and keys go through the fixture's helpers, and the last test sends real
 * input through the X server. A session logs "began", one "changed" per accepted edit, then
 * "action", "ended" and "return". The log is shared by a whole test, so tests clear it between
 * sessions. Mode, flag and limit calls build on each other, so their order is part of what is
 * tested.
 */
#include "engine/base/events/IMEDispatcher.h"
#include "engine/scene2d/text/Label.h"
#include "engine/ui/editbox/EditBox.h"
#include "engine/ui/platform/EditBoxImplLinux.h"

#include "engine/ui/gl/EditBoxTyping.h"
#include "support/Xdotool.h"

#include <cctype>
#include <chrono>
#include <thread>

#include <string>
#include <vector>

namespace editboxeditortest {

using Log = std::vector<std::string>;
using veved2d::ui::EditBox;
using veved2d::ui::EditBoxImplLinux;

class EditBoxEditorGL : public editboxtyping::EditorGLFixture {};

TEST_F(EditBoxEditorGL, TypingReportsEachChangeAndEnterEndsASingleLineEditing)
{
    EditBox* box = placeBox();
    // Mode 6 gives a single line, so Enter ends the editing here where it would break the line in
    // the box's default mode.
    box->setInputMode(6);
    box->setReturnType(1);
    click(kInside);
    EXPECT_TRUE(editor(box)->isEditing());
    EXPECT_TRUE(editor(box)->getEditorLabel()->isVisible());
    // The box has one label for editing and one for idle display; opening and closing swap which
    // is visible.
    EXPECT_FALSE(editor(box)->getIdleLabel()->isVisible());
    EXPECT_EQ(box->getBrightStyle(), veved2d::ui::Widget::BrightStyle::HIGHLIGHT);
    type(U"ab");
    backspace();
    backspace();
    backspace(); // nothing left: no report
    // U+00E9 is one key but two bytes in UTF-8, C3 A9. It must arrive as one change and not as two
    // halves.
    type(U"\u00e9!");
    EXPECT_EQ(editor(box)->getEditorLabel()->getString(), "\xC3\xA9!");
    enter();
    // Emptying the text is reported as "changed " with nothing after it. The action comes before
    // "ended", and "return" is last.
    EXPECT_EQ(log, (Log{"began", "changed a", "changed ab", "changed a", "changed ", "changed \xC3\xA9",
                        "changed \xC3\xA9!", "action 3", "ended", "return"}));
    EXPECT_STREQ(box->getText(), "\xC3\xA9!");
    EXPECT_FALSE(editor(box)->isEditing());
    EXPECT_FALSE(editor(box)->getEditorLabel()->isVisible());
    EXPECT_TRUE(editor(box)->getIdleLabel()->isVisible());
    EXPECT_EQ(editor(box)->getIdleLabel()->getString(), "\xC3\xA9!");
    EXPECT_EQ(box->getBrightStyle(), veved2d::ui::Widget::BrightStyle::NORMAL);
    // Closing has to detach the editor from the input method, or later typing would still reach
    // it.
    EXPECT_FALSE(veved2d::IMEDispatcher::getInstance()->isAnyDelegateAttachedWithIME());

    // Closed: typing reaches nobody.
    log.clear();
    type(U"x");
    enter();
    EXPECT_TRUE(log.empty());
}

TEST_F(EditBoxEditorGL, EnterBreaksTheLineOfASeveralLineEditor)
{
    EditBox* box = placeBox();
    // A new box takes several lines without any mode being set.
    ASSERT_TRUE(editor(box)->isMultiLine());
    click(kInside);
    type(U"a");
    enter();
    // The keypad's Enter breaks the line just as the main one does.
    key(GLFW_KEY_KP_ENTER);
    type(U"b");
    EXPECT_TRUE(editor(box)->isEditing());
    click(kOutside);
    // Clicking outside gives action 0, whatever line breaks were typed before.
    EXPECT_EQ(log, (Log{"began", "changed a", "changed a\n", "changed a\n\n", "changed a\n\nb", "action 0", "ended",
                        "return"}));
}

TEST_F(EditBoxEditorGL, ReturnTypesGiveTheirEndActions)
{
    EditBox* box = placeBox();
    box->setInputMode(1);
    // The end action for each return type, by index: 0 gives 0, 1 to 4 give 3, and 5 gives 1.
    const int expected[] = {0, 3, 3, 3, 3, 1};
    for (int returnType = 0; returnType <= 5; ++returnType) {
        SCOPED_TRACE(returnType);
        box->setReturnType(returnType);
        log.clear();
        click(kInside);
        // The last type is ended from the keypad, which covers that key as an end key too.
        if (returnType == 5)
            key(GLFW_KEY_KP_ENTER);
        else
            enter();
        // Nothing is typed, so no "changed" stands between the two ends of the session.
        EXPECT_EQ(log, (Log{"began", "action " + std::to_string(expected[returnType]), "ended", "return"}));
    }
    // An earlier Enter's action does not leak into a click outside.
    log.clear();
    // The box still has return type 5, whose Enter gave action 1. This session must start from 0
    // again.
    click(kInside);
    click(kOutside);
    EXPECT_EQ(log, (Log{"began", "action 0", "ended", "return"}));
}

TEST_F(EditBoxEditorGL, ClicksInsideBelongToTheOpenEditorAndOutsideEndIt)
{
    EditBox* box = placeBox();
    box->setInputMode(6);
    click(kInside);
    click(kInside);
    // The box spans x 30 to 130 and y 45 to 75, so this is one unit in from the right and bottom
    // edges.
    click(veved2d::Vec2(129, 46)); // just inside the corner
    EXPECT_EQ(log, Log{"began"});
    EXPECT_TRUE(editor(box)->isEditing());
    EXPECT_EQ(editor(box)->getNativeRect(), veved2d::Rect(30, 45, 100, 30));
    // The editor follows the box when it is drawn moved.
    box->setPosition(veved2d::Vec2(70, 60));
    // The editor's rectangle is brought up to date when the box is drawn, so a frame has to pass
    // before it is read.
    frames(1);
    EXPECT_EQ(editor(box)->getNativeRect(), veved2d::Rect(20, 45, 100, 30));
    // Inside the old rectangle, which reached x 130, but outside the moved one, which ends at 120.
    // A stale rectangle would keep the editor open.
    click(veved2d::Vec2(122, 60));
    EXPECT_EQ(log, (Log{"began", "action 0", "ended", "return"}));
    EXPECT_FALSE(editor(box)->isEditing());

    // Opened by the program, the editor also attaches and ends outside.
    log.clear();
    box->openKeyboard();
    // Opening an editor that is already open adds no second "began".
    box->openKeyboard();
    type(U"q");
    click(kOutside);
    EXPECT_EQ(log, (Log{"began", "changed q", "action 0", "ended", "return"}));
}

TEST_F(EditBoxEditorGL, InputRulesOfModeFlagAndLimit)
{
    // Each setting rebuilds the control as the last one leaves it.
    struct Step {
        char what; // 'm' mode, 'f' flag, 'l' limit
        int value;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::u32string typed;
        // The text the editor holds, as UTF-8. `shown` is what its label displays, which differs
        // when masked.
        std::string text;
        std::string shown;
        // Number of "changed" reports expected. A key refused by a rule or by the limit gives
        // none.
        int changes;
    };
    const std::vector<Case> cases = {
        {"digits in mode 2", {{'m', 2}}, U"a1 b2", "12", "12", 2},
        {"digits in mode 3", {{'m', 3}}, U"x9", "9", "9", 1},
        {"digits in mode 5", {{'m', 5}}, U"-5.", "5", "5", 1},
        {"a later flag rebuilds without the digit rule", {{'m', 2}, {'f', 1}}, U"a1", "a1", "a1", 2},
        {"upper case after a single-line mode", {{'m', 6}, {'f', 4}}, U"ab\u00e9", "AB\xC3\x89", "AB\xC3\x89", 3},
        {"a later mode rebuilds without upper case", {{'m', 6}, {'f', 4}, {'m', 1}}, U"ab", "ab", "ab", 2},
        {"no upper case with several lines", {{'f', 4}}, U"ab", "ab", "ab", 2},
        {"masked", {{'m', 6}, {'f', 0}}, U"p\u00e9", "p\xC3\xA9", "**", 2},
        {"flag 0 makes one masked line of mode 0", {{'f', 0}}, U"p", "p", "*", 1},
        {"a mode after flag 0 keeps the mask", {{'f', 0}, {'m', 6}}, U"p", "p", "*", 1},
        {"several lines never mask", {{'f', 0}, {'m', 0}}, U"p", "p", "p", 1},
        {"limit in characters", {{'m', 1}, {'l', 3}}, U"\u00e9bcde", "\xC3\xA9" "bc", "\xC3\xA9" "bc", 3},
        {"no limit for 0", {{'m', 1}, {'l', 0}}, U"abcd", "abcd", "abcd", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box for each case, as the settings of one would carry over to the next.
        EditBox* box = placeBox();
        for (const Step& step : c.steps) {
            if (step.what == 'm')
                box->setInputMode(step.value);
            else if (step.what == 'f')
                box->setInputFlag(step.value);
            else
                box->setMaxLength(step.value);
        }
        log.clear();
        click(kInside);
        type(c.typed);
        EXPECT_EQ(editor(box)->getNativeText(), c.text);
        EXPECT_EQ(editor(box)->getEditorLabel()->getString(), c.shown);
        click(kOutside);
        EXPECT_STREQ(box->getText(), c.text.c_str());
        // One "began", the changes, then "action", "ended" and "return". The first case gives 1 +
        // 2 + 3 = 6.
        EXPECT_EQ(static_cast<int>(log.size()), 1 + c.changes + 3);
        box->removeFromParent();
    }
}

TEST_F(EditBoxEditorGL, TextSetByTheProgramIsNotReportedAndTypingAfterItReportsTheWholeText)
{
    EditBox* box = placeBox();
    box->setInputMode(6);
    box->setText("hi");
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(editor(box)->getIdleLabel()->isVisible());
    EXPECT_FALSE(editor(box)->getPlaceholderLabel()->isVisible());

    click(kInside);
    type(U"!");
    // Replaces "hi!" in the open editor without a report; the next key is added to the new text,
    // giving "xy".
    box->setText("x");
    type(U"y");
    click(kOutside);
    EXPECT_EQ(log, (Log{"began", "changed hi!", "changed xy", "action 0", "ended", "return"}));
    EXPECT_STREQ(box->getText(), "xy");

    log.clear();
    click(kInside);
    // A new session starts from the text the last one left.
    type(U"z");
    EXPECT_EQ(log, (Log{"began", "changed xyz"}));

    // A mode set while open rebuilds the control around what was typed.
    log.clear();
    box->setInputMode(1);
    type(U"w");
    // The rebuild neither ends nor restarts the session, so the one entry is the next key's
    // change.
    EXPECT_EQ(log, Log{"changed xyzw"});
}

// A "changed" handler that upper-cases what it gets: each key is reported
// with the text the handler left, plus the key.
class UpperCasing : public editboxtyping::LoggingObserver {
public:
    using LoggingObserver::LoggingObserver;
    void textChanged(EditBox* box, const std::string& text) override
    {
        // Logged before the text is replaced, so the log shows what the editor reported and not
        // what the handler made of it.
        LoggingObserver::textChanged(box, text);
        std::string upper = text;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Relies on setText not reporting: if it did, this call would lead straight back into
        // textChanged without end.
        box->setText(upper.c_str());
    }
};

TEST_F(EditBoxEditorGL, AHandlerSettingTheTextHearsEveryKeyTypedAfter)
{
    EditBox* box = placeBox();
    box->setInputMode(6);
    UpperCasing upper(&log);
    box->setObserver(&upper);
    click(kInside);
    type(U"abcd");
    EXPECT_STREQ(box->getText(), "ABCD");
    click(kOutside);
    // Each entry is the upper-cased text so far plus the new key as typed: after "A" the key b
    // gives "changed Ab".
    EXPECT_EQ(log, (Log{"began", "changed a", "changed Ab", "changed ABc", "changed ABCd", "action 0", "ended",
                        "return"}));
    EXPECT_STREQ(box->getText(), "ABCD");
    // The local observer dies with this function while the box is still in the scene, so the
    // fixture's one is put back.
    box->setObserver(&observer);
}

TEST_F(EditBoxEditorGL, BrokenTextFromTheProgramIsKeptAndTypedAfter)
{
    EditBox* box = placeBox();
    box->setInputMode(6);
    box->setInputFlag(0);
    box->setMaxLength(3);
    // The first byte of a two-byte character with the second one missing.
    box->setText("\xC3");
    click(kInside);
    type(U"bcd");
    // The broken byte counts as one character towards the limit of 3, so b and c fit and d is
    // refused. The literal is split because b and c would otherwise be read as part of the hex
    // escape.
    EXPECT_EQ(editor(box)->getNativeText(), "\xC3" "bc");
    EXPECT_EQ(editor(box)->getEditorLabel()->getString(), "***");
}

TEST_F(EditBoxEditorGL, ABoxDestroyedWhileEditingClosesItsEditorFirst)
{
    auto* box = EditBox::create(veved2d::Size(100, 30), png("box.png", 4, 4, veved2d::Color4B(1, 2, 3, 255)));
    // The box is never put in the scene. This reference keeps it alive until the release below,
    // after which the frame drops the pool's and destroys it.
    box->retain();
    box->setObserver(&observer);
    box->openKeyboard();
    EXPECT_TRUE(veved2d::IMEDispatcher::getInstance()->isAnyDelegateAttachedWithIME());
    box->release();
    frames(1);
    EXPECT_FALSE(veved2d::IMEDispatcher::getInstance()->isAnyDelegateAttachedWithIME());
    type(U"a");
    enter();
    click(kOutside);
    // Destruction closes the editor without telling the observer: no "ended" or "return", unlike a
    // box that merely leaves the scene.
    EXPECT_EQ(log, Log{"began"});
}

TEST_F(EditBoxEditorGL, LeavingTheSceneOrAnotherEditorEndsTheEditing)
{
    EditBox* first = placeBox();
    first->setInputMode(6);
    EditBox* second = placeBox();
    second->setInputMode(6);
    second->setPosition(veved2d::Vec2(80, 20));
    frames(1);
    first->openKeyboard();
    // One editor is open at a time. Opening the second first ends the first, so its three closing
    // entries come before the second "began".
    second->openKeyboard();
    EXPECT_FALSE(editor(first)->isEditing());
    EXPECT_TRUE(editor(second)->isEditing());
    type(U"k");
    EXPECT_STREQ(first->getText(), "");
    // Leaving the scene ends the editing with action 0, as a click outside does.
    second->removeFromParent();
    EXPECT_EQ(log, (Log{"began", "action 0", "ended", "return", "began", "changed k", "action 0", "ended", "return"}));
    EXPECT_FALSE(veved2d::IMEDispatcher::getInstance()->isAnyDelegateAttachedWithIME());
}

TEST_F(EditBoxEditorGL, RealClickTypingAndReturnThroughTheXServer)
{
    EditBox* box = placeBox();
    box->setInputMode(6);
    box->setReturnType(1);
    // Let the window be mapped and focused.
    for (int i = 0; i < 50; ++i) {
        // About half a second in all. Events must be polled meanwhile, or the window would not
        // take notice of being mapped.
        view->pollEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string windowId = std::to_string(reinterpret_cast<uintptr_t>(view->getWin32Window()));
    ASSERT_TRUE(testsupport::runXdotool({"windowfocus", "--sync", windowId, "mousemove", "--window", windowId,
                                         "--sync", "80", "60", "click", "1", "type", "--delay", "20", "a1"}))
        << "xdotool failed";
    // "type" takes the rest of its command line as text.
    ASSERT_TRUE(testsupport::runXdotool({"key", "Return"})) << "xdotool failed";
    // The input arrives through the X server some time after xdotool returns, so the loop polls
    // until the session's last entry is there or five seconds are over.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline && (log.empty() || log.back() != "return")) {
        view->pollEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Same sequence as with simulated keys; return type 1 again ends with action 3.
    EXPECT_EQ(log, (Log{"began", "changed a", "changed a1", "action 3", "ended", "return"}));
    EXPECT_STREQ(box->getText(), "a1");
}

} // namespace editboxeditortest
