/*
 * Checks the player's message box, file dialog and edit box services, and the player object that
 * owns the services. Instead of showing dialogs, the tests install a function that answers for the
 * user. Those functions are static and so shared by every instance, which means each test that
 * sets one must clear it again.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/simulator/PlayerEditBoxServiceWin.h"
#include "app/simulator/PlayerFileDialogServiceWin.h"
#include "app/simulator/PlayerMessageBoxServiceWin.h"
#include "app/simulator/PlayerWin.h"

using namespace player;

TEST(PlayerMessageBox, AnswersOfEachButtonSet)
{
    PlayerMessageBoxServiceWin box(nullptr);
    // No answer function is set yet, so these are the defaults. They depend on the button set: set
    // 2 gives 3, while set 3 gives 1.
    EXPECT_EQ(box.showMessageBox("t", "m", 0), 0);
    EXPECT_EQ(box.showMessageBox("t", "m", 1), 1);
    EXPECT_EQ(box.showMessageBox("t", "m", 2), 3);
    EXPECT_EQ(box.showMessageBox("t", "m", 3), 1);

    PlayerMessageBoxServiceWin::setAnswerProvider([](const std::string&, const std::string&, int) { return 2; });
    EXPECT_EQ(box.showMessageBox("t", "m", 2), 2);
    PlayerMessageBoxServiceWin::setAnswerProvider([](const std::string&, const std::string&, int) { return 42; });
    EXPECT_EQ(box.showMessageBox("t", "m", 3), 0);  // anything else reads as OK
    PlayerMessageBoxServiceWin::setAnswerProvider(nullptr);
}

TEST(PlayerFileDialog, FiltersAndChoices)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // A semicolon parts the filters, a bar parts the name from its patterns, and commas between
    // patterns turn into semicolons. A filter without a name uses its pattern as the name, and
    // empty text gives the filter for all files.
    EXPECT_EQ(PlayerFileDialogServiceWin::buildFilters(""), (Pairs{{"All Files (*.*)", "*.*"}}));
    EXPECT_EQ(PlayerFileDialogServiceWin::buildFilters("Text|*.txt"), (Pairs{{"Text (*.txt)", "*.txt"}}));
    EXPECT_EQ(PlayerFileDialogServiceWin::buildFilters("*.lua"), (Pairs{{"*.lua (*.lua)", "*.lua"}}));
    EXPECT_EQ(PlayerFileDialogServiceWin::buildFilters("Images|*.png,*.jpg;Scripts|*.lua"),
              (Pairs{{"Images (*.png;*.jpg)", "*.png;*.jpg"}, {"Scripts (*.lua)", "*.lua"}}));

    PlayerFileDialogServiceWin dialogs(nullptr);
    EXPECT_EQ(dialogs.openFile("t", "/tmp", ""), "");  // no chooser: cancelled
    EXPECT_TRUE(dialogs.openMultiple("t", "/tmp", "").empty());

    PlayerFileDialogServiceWin::Request seen{};
    // The function refers to a local variable, so it has to be cleared before this test returns.
    PlayerFileDialogServiceWin::setChooser([&seen](const PlayerFileDialogServiceWin::Request& r) {
        seen = r;
        return std::vector<std::string>{"/img/a.png", "/img/b.png"};
    });
    // The chooser returns two paths; opening or saving one file takes the first, and openMultiple
    // passes on both.
    EXPECT_EQ(dialogs.openFile("Pick", "", "Images|*.png"), "/img/a.png");
    EXPECT_FALSE(seen.directory.empty());  // the current directory stands in
    EXPECT_EQ(seen.filters.size(), 1u);
    EXPECT_EQ(dialogs.openMultiple("Pick", "/img", ""), (std::vector<std::string>{"/img/a.png", "/img/b.png"}));
    EXPECT_EQ(dialogs.saveFile("Save", "/img/out.png"), "/img/a.png");
    EXPECT_EQ(seen.directory, "/img/out.png");
    PlayerFileDialogServiceWin::setChooser(nullptr);
}

TEST(PlayerEditBox, PlacementAndFontSize)
{
    PlayerEditBoxServiceWin edit(nullptr, 96);
    // Fractions are cut off, not rounded: 10.7 becomes 10 and 100.9 becomes 100.
    edit.showSingleLineEditBox(veved2d::Rect(10.7f, 20.2f, 100.9f, 30.0f));
    EXPECT_TRUE(edit.singleLine().visible);
    EXPECT_EQ(edit.singleLine().x, 10);
    EXPECT_EQ(edit.singleLine().width, 100);
    // Showing one box takes the focus from the other.
    edit.showMultiLineEditBox(veved2d::Rect(0, 0, 50, 50));
    EXPECT_TRUE(edit.multiLine().focused);
    EXPECT_FALSE(edit.singleLine().focused);
    edit.setFont("DejaVu Sans", 12);
    // A point is 1/72 inch, so 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels.
    EXPECT_EQ(edit.fontPixels(), 16);
}

TEST(PlayerWin, OwnsItsServicesAndIsTheInstance)
{
    // create registers the new player as the instance, and destroyInstance ends it, so p is not
    // deleted here.
    PlayerWin* p = PlayerWin::create(nullptr);
    EXPECT_EQ(PlayerProtocol::getInstance(), p);
    EXPECT_NE(p->getMenuService(), nullptr);
    EXPECT_NE(p->getTaskService(), nullptr);
    EXPECT_NE(p->getEditBoxService(), nullptr);
    PlayerProtocol::destroyInstance();
    EXPECT_EQ(PlayerProtocol::getInstance(), nullptr);
}
