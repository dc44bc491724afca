/*
 * Checks an edit box made by its constructor alone, without a platform implementation, and the
 * bookkeeping of its script handler id. The first test calls setters and keyboard events and then
 * reads the fallbacks; the second follows which ids are released, and in which order.
 */
#include "engine/base/events/IMEDelegate.h"
#include "engine/ui/editbox/EditBox.h"

#include "engine/base/RefTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace editboxunit {

using veved2d::Color4B;
using veved2d::ui::EditBox;

// A box whose initialiser has not run has no implementation.
TEST(EditBoxWithoutImpl, SettersDoNothingAndGettersGiveTheFallbacks)
{
    auto* box = new EditBox();
    box->setText("typed");
    box->setFont("Arial", 12);
    box->setFontColor(Color4B(1, 2, 3, 4));
    box->setPlaceHolder("name");
    box->setInputMode(1);
    box->setInputFlag(0);
    box->setReturnType(3);
    box->setMaxLength(4);
    box->setTextHorizontalAlignment(2);
    box->openKeyboard();
    veved2d::IMEKeyboardNotificationInfo info;
    // The rectangle runs from -100 to 900 on both axes, so it covers a box at the origin.
    info.end = veved2d::Rect(-100, -100, 1000, 1000);
    box->keyboardWillShow(info);
    box->keyboardWillHide(info);

    // Nothing set above comes back: input mode 1 reads as 6, and maximum length 4 as -1.
    EXPECT_EQ(box->getImpl(), nullptr);
    EXPECT_STREQ(box->getText(), "");
    EXPECT_STREQ(box->getFontName(), "");
    EXPECT_EQ(box->getFontSize(), -1);
    EXPECT_EQ(box->getFontColor(), Color4B(255, 255, 255, 255));
    EXPECT_STREQ(box->getPlaceholderFontName(), "");
    EXPECT_EQ(box->getPlaceholderFontSize(), -1);
    EXPECT_EQ(box->getPlaceholderFontColor(), Color4B(166, 166, 166, 255));
    EXPECT_STREQ(box->getPlaceHolder(), "");
    EXPECT_EQ(box->getInputMode(), 6);
    EXPECT_EQ(box->getInputFlag(), 5);
    EXPECT_EQ(box->getReturnType(), 0);
    EXPECT_EQ(box->getTextHorizontalAlignment(), 0);
    EXPECT_EQ(box->getMaxLength(), -1);
    EXPECT_EQ(box->getDescription(), "EditBox");
    box->release();
}

class EditBoxHandler : public reftest::ScriptEngineFixture {};

TEST_F(EditBoxHandler, RegisteringAgainReleasesTheOldIdAndDestructionTheLast)
{
    install();
    auto* box = new EditBox();
    // With no handler registered there is no id to release.
    box->unregisterScriptEditBoxHandler();
    EXPECT_TRUE(record.releasedHandlers.empty());

    box->registerScriptEditBoxHandler(5);
    box->registerScriptEditBoxHandler(7);
    // Registering 7 releases 5 first, so one box holds one id at a time.
    EXPECT_EQ(record.releasedHandlers, std::vector<int>{5});
    EXPECT_EQ(box->getScriptEditBoxHandler(), 7);
    box->unregisterScriptEditBoxHandler();
    EXPECT_EQ(record.releasedHandlers, (std::vector<int>{5, 7}));
    EXPECT_EQ(box->getScriptEditBoxHandler(), 0);

    box->registerScriptEditBoxHandler(9);
    // This drops the only reference, and the destructor releases the id still registered.
    box->release();
    EXPECT_EQ(record.releasedHandlers, (std::vector<int>{5, 7, 9}));
}

} // namespace editboxunit
