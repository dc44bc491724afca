/*
 * Drives menu items directly, without a menu or a touch: selected, unselected and activate play
 * the part of the finger, and the tests read back flags, sizes, visible children and drawn pixels.
 * The plain item comes first, then the label, font, sprite and image items, and last the toggle,
 * which shows one sub-item at a time as its child. Running a frame advances the zoom actions and
 * also drops the autorelease pool's references, so some tests depend on where their frames stand.
 * The default font is state shared by all font items, and a test that changes it has to restore
 * it.
 */
#include "engine/scene2d/text/Label.h"
#include "engine/scene2d/menus/MenuItem.h"
#include "engine/scene2d/sprites/SpriteFrame.h"

#include "engine/scene2d/text/gl/LabelSupport.h"
#include "engine/scene2d/gl/SpriteTestSupport.h"
#include "support/LogCapture.h"

#include <string>
#include <vector>

namespace {

using veved2d::Color3B;
using veved2d::MenuItem;
using veved2d::MenuItemAtlasFont;
using veved2d::MenuItemFont;
using veved2d::MenuItemImage;
using veved2d::MenuItemLabel;
using veved2d::MenuItemSprite;
using veved2d::MenuItemToggle;
using veved2d::Node;
using veved2d::Ref;
using veved2d::Size;

// Records the calls of a member selector.
class SelectorTarget : public Ref {
public:
    void onItem(Ref* sender) { senders.push_back(sender); }
    std::vector<Ref*> senders;
};

class MenuItemGL : public labeltest::LabelGLFixture {
protected:
    void SetUp() override
    {
        LabelGLFixture::SetUp();
        frame();
    }

    // A PNG of one colour under the temporary folder; its path.
    std::string solidPng(const std::string& name, int w, int h, veved2d::Color4B c)
    {
        // The cast comes first so that the product is computed as size_t. Four bytes per pixel
        // make 1600 for a 20 x 20 image.
        imagetest::Bytes pixels(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = c.r;
            pixels[i + 1] = c.g;
            pixels[i + 2] = c.b;
            pixels[i + 3] = c.a;
        }
        const imagetest::Bytes png = imagetest::encodeRGBAPNG(w, h, pixels);
        return dir.write(name, std::string(png.begin(), png.end()));
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
};

TEST_F(MenuItemGL, BaseItemActivatesOnlyWhenEnabled)
{
    std::vector<Ref*> senders;
    MenuItem* item = MenuItem::create([&](Ref* sender) { senders.push_back(sender); });
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->getAnchorPoint(), veved2d::Vec2(0.5f, 0.5f));

    item->activate();
    item->setEnabled(false);
    item->activate();
    EXPECT_EQ(senders, std::vector<Ref*>{item});

    item->selected();
    EXPECT_TRUE(item->isSelected());
    item->unselected();
    EXPECT_FALSE(item->isSelected());

    // The target-and-selector form calls the member with the item.
    SelectorTarget target;
    // The cast turns a pointer to SelectorTarget's member into the general handler type, which is
    // valid only when the target really is a SelectorTarget. The target lives on the stack and has
    // to outlast the item's activation.
    MenuItem* bound = MenuItem::create(&target, static_cast<veved2d::SEL_MenuHandler>(&SelectorTarget::onItem));
    bound->activate();
    EXPECT_EQ(target.senders, std::vector<Ref*>{bound});
    MenuItem::create()->activate();  // no callback: nothing to call

    bound->setTag(7);
    EXPECT_EQ(bound->getDescription(), "<MenuItem | tag = 7>");
    bound->setContentSize(Size(40, 20));
    bound->setPosition(100, 50);
    bound->setAnchorPoint(veved2d::Vec2(0.25f, 0.5f));
    // The rectangle is in the parent's space, its corner being the position less the anchor's
    // share of the size: 100 - 0.25 * 40 = 90 and 50 - 0.5 * 20 = 40.
    EXPECT_EQ(bound->rect(), veved2d::Rect(90, 40, 40, 20));
}

TEST_F(MenuItemGL, LabelItemZoomsToTheRestingScaleOfTheFirstSelection)
{
    // The test reads the label again after setLabel has removed it from the item, so it needs a
    // hold on the node beyond the item's own.
    Node* label = keep(Node::create());
    label->setContentSize(Size(30, 10));
    label->setAnchorPoint(veved2d::Vec2(0.5f, 0.5f));
    MenuItemLabel* item = MenuItemLabel::create(label);
    EXPECT_EQ(item->getLabel(), label);
    EXPECT_EQ(label->getParent(), item);
    EXPECT_EQ(label->getAnchorPoint(), veved2d::Vec2(0, 0));
    EXPECT_EQ(item->getContentSize(), Size(30, 10));
    scene->addChild(item);

    item->selected();
    // Three frames must leave the zoom unfinished and ten must finish it, so these counts depend
    // on the fixture's frame step.
    frames(3);  // part way up
    EXPECT_GT(item->getScale(), 1.0f);
    EXPECT_LT(item->getScale(), 1.2f);
    item->selected();  // the running zoom is stopped, the scale not re-read
    frames(10);
    // Had the second selection taken the current scale as the resting one, say 1.1, the zoom would
    // have ended at 1.32, and unselecting would have returned to 1.1 instead of 1.
    EXPECT_FLOAT_EQ(item->getScale(), 1.2f);
    EXPECT_TRUE(item->isSelected());

    item->unselected();
    frames(10);
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    EXPECT_FALSE(item->isSelected());

    // Activation stops the zoom and snaps back to the resting scale.
    item->selected();
    frames(2);
    // This starts the zoom back, so activate meets a running action. Stopping it matters as much
    // as setting the scale, because an action left alive would go on changing the scale in later
    // frames.
    item->unselected();
    item->activate();
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    EXPECT_EQ(item->getNumberOfRunningActions(), 0);

    // A disabled item does not zoom.
    item->setEnabled(false);
    item->selected();
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->getNumberOfRunningActions(), 0);

    // A new label replaces the old one, which is removed.
    Node* other = Node::create();
    other->setContentSize(Size(5, 6));
    item->setLabel(other);
    EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_EQ(item->getContentSize(), Size(5, 6));
    // Old and new label are the same node here. A setter that added the new one and then removed
    // the old one would leave the item with no label child.
    item->setLabel(other);  // the current label again: it stays
    EXPECT_EQ(item->getLabel(), other);
    EXPECT_EQ(other->getParent(), item);
}

TEST_F(MenuItemGL, AtlasFontItemGreysOutAndRestoresItsOwnColour)
{
    MenuItemAtlasFont* item = MenuItemAtlasFont::create("0101", charmapImage(), 10, 16, '0');
    ASSERT_NE(item, nullptr);
    // Each character takes one cell of 10 x 16, so four make a width of 40, and the shorter string
    // below makes 20.
    EXPECT_EQ(item->getContentSize(), Size(40, 16));
    EXPECT_EQ(item->getString(), "0101");
    item->setString("01");
    EXPECT_EQ(item->getContentSize(), Size(20, 16));
    item->setPosition(80, 60);
    scene->addChild(item);

    item->setColor(Color3B(200, 100, 50));
    frame();
    EXPECT_TRUE(near(pixel(80, 60), 200, 100, 50, 2));

    item->setEnabled(false);
    EXPECT_EQ(item->getColor(), Color3B(126, 126, 126));
    frame();
    EXPECT_TRUE(near(pixel(80, 60), 126, 126, 126, 2));

    item->setEnabled(false);  // no change: the backup stays
    // The item's own colour is saved when it goes from enabled to disabled. Had the repeated call
    // saved again, it would have stored the grey 126, and the item would come back grey here.
    item->setEnabled(true);
    EXPECT_EQ(item->getColor(), Color3B(200, 100, 50));
    frame();
    EXPECT_TRUE(near(pixel(80, 60), 200, 100, 50, 2));

    item->setDisabledColor(Color3B(0, 0, 255));
    item->setEnabled(false);
    frame();
    EXPECT_TRUE(near(pixel(80, 60), 0, 0, 255, 2));

    // A label without a string: setString logs and keeps the size.
    MenuItemLabel* plain = MenuItemLabel::create(Node::create());
    const std::string log = testsupport::logOf([&] { plain->setString("x"); });
    EXPECT_EQ(testsupport::lineCount(log), 1);
    EXPECT_EQ(plain->getString(), "");
}

TEST_F(MenuItemGL, FontItemsTakeTheSharedDefaultsWhenMade)
{
    // These checks need the untouched defaults. They are static and outlive a test, so a change
    // made elsewhere and not undone would fail here.
    EXPECT_EQ(MenuItemFont::getFontSize(), 32u);
    EXPECT_EQ(MenuItemFont::getFontName(), "Marker Felt");

    // The default face is not here: the system font's default stands in.
    MenuItemFont* big = nullptr;
    const std::string log = testsupport::logOf([&] { big = MenuItemFont::create("Play"); });
    EXPECT_NE(log.find("Marker Felt"), std::string::npos) << log;
    EXPECT_EQ(big->getFontSizeObj(), 32u);
    EXPECT_EQ(big->getFontNameObj(), "Marker Felt");
    const Size bigSize = big->getContentSize();
    EXPECT_GT(bigSize.width, 0);
    EXPECT_GT(bigSize.height, 0);
    EXPECT_EQ(bigSize, big->getLabel()->getContentSize());

    MenuItemFont::setFontSize(16);
    MenuItemFont* small = MenuItemFont::create("Play");
    // Put back at once, both for other tests and to show that neither existing item follows the
    // shared default: big keeps its size and small stays at 16.
    MenuItemFont::setFontSize(32);
    EXPECT_EQ(big->getContentSize(), bigSize);  // made before: unchanged
    EXPECT_EQ(small->getFontSizeObj(), 16u);
    EXPECT_LT(small->getContentSize().height, bigSize.height);

    // Per-item changes resize the item to its label.
    small->setFontSizeObj(32);
    // Same text, face and size as big, so the two items must now measure the same.
    EXPECT_EQ(small->getContentSize(), bigSize);
    small->setFontNameObj("DejaVu Sans");
    EXPECT_EQ(small->getFontNameObj(), "DejaVu Sans");
    EXPECT_EQ(static_cast<veved2d::Label*>(small->getLabel())->getSystemFontName(), "DejaVu Sans");
    EXPECT_EQ(small->getContentSize(), small->getLabel()->getContentSize());
    small->setString("Play again");
    EXPECT_GT(small->getContentSize().width, bigSize.width);
}

TEST_F(MenuItemGL, SpriteItemShowsTheImageOfItsState)
{
    struct Case {
        bool withDisabled;
        bool enabled;
        bool selected;
        bool normal, selectedShown, disabledShown;
    };
    const Case cases[] = {
        {true, true, false, true, false, false},
        {true, true, true, false, true, false},
        {true, false, false, false, false, true},
        {false, false, false, true, false, false},  // no disabled image: the normal one
        {false, true, true, false, true, false},
    };
    for (const Case& c : cases) {
        Node* normal = Node::create();
        normal->setContentSize(Size(20, 10));
        Node* selected = Node::create();
        Node* disabled = c.withDisabled ? Node::create() : nullptr;
        MenuItemSprite* item = MenuItemSprite::create(normal, selected, disabled);
        EXPECT_EQ(item->getContentSize(), Size(20, 10));
        EXPECT_EQ(normal->getAnchorPoint(), veved2d::Vec2(0, 0));
        // The enabled flag is set before the selection, and the table never selects a disabled
        // item, so each row tests one state at a time.
        item->setEnabled(c.enabled);
        if (c.selected)
            item->selected();
        EXPECT_EQ(normal->isVisible(), c.normal);
        EXPECT_EQ(selected->isVisible(), c.selectedShown);
        if (disabled) {
            EXPECT_EQ(disabled->isVisible(), c.disabledShown);
        }
        item->unselected();
        // After unselecting, the normal image is hidden only when the item is disabled and has a
        // disabled image to show. The third case gives false || false, so it stays hidden; the
        // fourth has no such image and gives false || true.
        EXPECT_EQ(normal->isVisible(), c.enabled || !disabled);
        EXPECT_FALSE(selected->isVisible());
    }

    // Selecting without a selected image keeps the normal one shown.
    Node* normal = keep(Node::create());
    MenuItemSprite* single = MenuItemSprite::create(normal, nullptr);
    single->selected();
    EXPECT_TRUE(normal->isVisible());

    // Replacing the normal image removes the old one and resizes the item.
    Node* bigger = Node::create();
    bigger->setContentSize(Size(50, 40));
    single->setNormalImage(bigger);
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(single->getContentSize(), Size(50, 40));
    Node* other = Node::create();
    other->setContentSize(Size(1, 1));
    single->setSelectedImage(other);
    // Only the normal image determines the item's size, so a selected image of 1 x 1 leaves it
    // alone.
    EXPECT_EQ(single->getContentSize(), Size(50, 40));
    EXPECT_FALSE(other->isVisible());
}

TEST_F(MenuItemGL, ImageItemDrawsItsFiles)
{
    const std::string red = solidPng("red.png", 20, 20, veved2d::Color4B(255, 0, 0, 255));
    const std::string green = solidPng("green.png", 20, 20, veved2d::Color4B(0, 255, 0, 255));
    const std::string blue = solidPng("blue.png", 20, 20, veved2d::Color4B(0, 0, 255, 255));
    MenuItemImage* item = MenuItemImage::create(red, green, blue);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(20, 20));
    item->setPosition(40, 60);
    scene->addChild(item);

    frame();
    EXPECT_TRUE(near(pixel(40, 60), 255, 0, 0));
    // The item is 20 wide and centred on x = 40, so it covers the columns 30 to 50, and column 55
    // still shows the background.
    EXPECT_TRUE(near(pixel(55, 60), 0, 0, 0));
    item->selected();
    frame();
    EXPECT_TRUE(near(pixel(40, 60), 0, 255, 0));
    item->unselected();
    item->setEnabled(false);
    frame();
    EXPECT_TRUE(near(pixel(40, 60), 0, 0, 255));

    // Without a disabled file there is no disabled image.
    MenuItemImage* two = MenuItemImage::create(red, green);
    EXPECT_EQ(two->getDisabledImage(), nullptr);
    EXPECT_NE(two->getSelectedImage(), nullptr);

    // An empty item, then sprite frames.
    MenuItemImage* empty = MenuItemImage::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getNormalImage(), nullptr);
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    auto* texture = spritetest::twoColourTexture("menu-item-frame", 16, 8, veved2d::Color4B(255, 255, 0, 255),
                                                 veved2d::Color4B(0, 255, 255, 255));
    // The frame takes the left 8 x 8 of a 16 x 8 texture, so only the first of the two colours may
    // appear. The item had no size until now and takes the frame's.
    empty->setNormalSpriteFrame(veved2d::SpriteFrame::createWithTexture(texture, veved2d::Rect(0, 0, 8, 8)));
    ASSERT_NE(empty->getNormalImage(), nullptr);
    EXPECT_EQ(empty->getContentSize(), Size(8, 8));
    empty->setPosition(100, 60);
    scene->addChild(empty);
    frame();
    EXPECT_TRUE(near(pixel(100, 60), 255, 255, 0));
}

TEST_F(MenuItemGL, ToggleCyclesItsSubItems)
{
    std::vector<MenuItem*> items;
    for (int i = 0; i < 3; ++i) {
        MenuItem* sub = MenuItem::create();
        sub->setContentSize(Size(10.0f * (i + 1), 10));
        items.push_back(sub);
    }
    std::vector<std::uint32_t> seen;
    // Declared before the creation because the callback captures the variable by reference. It is
    // assigned only when create returns, so the callback must not run during the creation.
    MenuItemToggle* toggle = nullptr;
    toggle = MenuItemToggle::create([&](Ref*) { seen.push_back(toggle->getSelectedIndex()); }, items[0], items[1],
                                    items[2], nullptr);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getSubItems().size(), 3);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getSelectedItem(), items[0]);
    EXPECT_EQ(items[0]->getParent(), toggle);
    EXPECT_EQ(toggle->getContentSize(), Size(10, 10));
    EXPECT_EQ(items[0]->getPosition(), veved2d::Vec2(5, 5));
    EXPECT_FALSE(toggle->isCascadeColorEnabled());  // the list form leaves cascading off

    // The toggle moves on before it calls back, so the callback already reads the new index: 1, 2,
    // then 0 after the wrap. The sub-item that leaves the screen loses its parent but stays in the
    // list.
    toggle->activate();
    toggle->activate();
    EXPECT_EQ(items[0]->getParent(), nullptr);
    EXPECT_EQ(items[2]->getParent(), toggle);
    EXPECT_EQ(toggle->getContentSize(), Size(30, 10));
    toggle->activate();  // from the last back to the first
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 0}));

    // The current index, or one past the sub-items, changes nothing.
    toggle->setSelectedIndex(0);
    // Three sub-items allow the indices 0 to 2, so 3 is the first one refused, with one logged
    // line. The single child afterwards also shows that setting the current index did not add the
    // item twice.
    const std::string log = testsupport::logOf([&] { toggle->setSelectedIndex(3); });
    EXPECT_EQ(testsupport::lineCount(log), 1);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getChildrenCount(), 1);

    // Selection goes to the shown sub-item, the enabled flag to all.
    toggle->selected();
    EXPECT_TRUE(items[0]->isSelected());
    toggle->unselected();
    EXPECT_FALSE(items[0]->isSelected());
    toggle->setEnabled(false);
    for (MenuItem* sub : items)
        EXPECT_FALSE(sub->isEnabled());
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(seen.size(), 3u);

    // Replacing the sub-items keeps the selection.
    veved2d::Vector<MenuItem*> two;
    two.pushBack(items[1]);
    two.pushBack(items[2]);
    toggle->setSubItems(two);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    // The index is kept, not the item: 0 named items[0] before and names items[1] in the new list.
    EXPECT_EQ(toggle->getSelectedItem(), items[1]);
}

// The shown item may go while the toggle still names it: new sub-items
// drop the old list, and the toggle's children are removed.
TEST_F(MenuItemGL, ToggleOutlivesItsShownItem)
{
    MenuItemToggle* toggle =
        MenuItemToggle::create(veved2d::ccMenuCallback(), MenuItem::create(), MenuItem::create(), nullptr);
    scene->addChild(toggle);
    frame(); // the pool's references are gone
    veved2d::Vector<MenuItem*> fresh;
    MenuItem* c = MenuItem::create();
    MenuItem* d = MenuItem::create();
    d->setContentSize(Size(20, 10));
    fresh.pushBack(c);
    fresh.pushBack(d);
    // From here the old shown item is held only as the toggle's child. Clearing fresh and running
    // a frame leave c and d to the toggle's list, and removeAllChildren then destroys the old
    // item. The activation must move from index 0 to 1 without touching it.
    toggle->setSubItems(fresh);
    fresh.clear();
    frame();
    toggle->removeAllChildren(); // the old shown item's last owner
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(d->getParent(), toggle);
    EXPECT_EQ(toggle->getChildrenCount(), 1);
    EXPECT_EQ(toggle->getContentSize(), Size(20, 10));

    // A shown item moved elsewhere stays there.
    Node* elsewhere = Node::create();
    scene->addChild(elsewhere);
    // The toggle's list still holds d, so leaving its parent does not destroy it. The next
    // activation wraps from 1 to 0 and hides d, but may detach it only if the toggle is still its
    // parent.
    d->removeFromParent();
    elsewhere->addChild(d);
    toggle->activate();
    EXPECT_EQ(d->getParent(), elsewhere);
    EXPECT_EQ(c->getParent(), toggle);
}

TEST_F(MenuItemGL, ToggleWithoutSubItemsOnlyActivatesItself)
{
    MenuItemToggle* toggle = MenuItemToggle::create();
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isCascadeColorEnabled());
    EXPECT_EQ(toggle->getSelectedIndex(), MenuItemToggle::kNoSelection);
    EXPECT_EQ(toggle->getSelectedItem(), nullptr);
    int calls = 0;
    toggle->setCallback([&](Ref*) { ++calls; });
    toggle->activate();
    EXPECT_EQ(calls, 1);
    toggle->selected();
    EXPECT_TRUE(toggle->isSelected());
    toggle->unselected();
    EXPECT_FALSE(toggle->isSelected());

    // A sub-item added later is shown at the next activation.
    MenuItem* sub = MenuItem::create();
    toggle->addSubItem(sub);
    // Adding to the list neither selects nor shows the item. With nothing selected yet, the next
    // activation starts at index 0.
    EXPECT_EQ(sub->getParent(), nullptr);
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(sub->getParent(), toggle);

    // A sub-item not shown survives in the toggle and is cleaned up with it.
    veved2d::Vector<MenuItem*> items;
    MenuItemLabel* hidden = MenuItemLabel::create(Node::create());
    items.pushBack(MenuItem::create());
    items.pushBack(hidden);
    MenuItemToggle* pair = MenuItemToggle::create(veved2d::ccMenuCallback(), items);
    scene->addChild(pair);
    // hidden is second in the list, so it has no parent, and removing pair cannot reach it through
    // the children. Its action stops only if the toggle passes the cleanup on to its whole list.
    // The items vector keeps hidden alive for the final check.
    hidden->selected();  // a zoom action on the hidden sub-item
    EXPECT_EQ(hidden->getNumberOfRunningActions(), 1);
    pair->removeFromParentAndCleanup(true);
    EXPECT_EQ(hidden->getNumberOfRunningActions(), 0);
}

} // namespace
