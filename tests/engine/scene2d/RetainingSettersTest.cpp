// The one-object setters that the Lua bindings reach: giving the current
// object again changes no count; a new object is retained before the old
// one is released, so an object held only by the old one survives.

#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/textures/TextureAtlas.h"
#include "engine/scene2d/menus/Menu.h"
#include "engine/scene2d/sprites/SpriteBatchNode.h"
#include "engine/scene2d/actions/CompositeActions.h"
#include "engine/scene2d/actions/InstantActions.h"
#include "engine/scene2d/particles/ParticleSystem.h"
#include "engine/scene2d/tilemap/TMXLayer.h"
#include "engine/scene2d/tilemap/TMXXMLParser.h"

#include <gtest/gtest.h>

using namespace veved2d;

namespace {

// The implicit constructor of the derived struct is public, so a test can build the object with
// new and skip the create and init calls.
struct BareBatchNode : SpriteBatchNode {};
struct BareTMXLayer : TMXLayer {};

// Takes one setter through a, a again, b and null, and compares the counts with those read at the
// start. The owner must hold neither a nor b on entry, or the first +1 fails. Callers spell out
// the template arguments because a DelayTime passed as Held would clash with the getter's return
// type during deduction.
template <class Owner, class Param, class Held>
void expectRetainingSetter(Owner* owner, void (Owner::*set)(Param*), Held* (Owner::*get)() const, Held* a, Held* b,
                           const char* what)
{
    const unsigned int countA = a->getReferenceCount();
    const unsigned int countB = b->getReferenceCount();
    (owner->*set)(a);
    EXPECT_EQ(a, (owner->*get)()) << what;
    // If a came in at 2 it stands at 3 here, and must still be at 3 after the repeated call below.
    EXPECT_EQ(countA + 1, a->getReferenceCount()) << what;
    (owner->*set)((owner->*get)());
    EXPECT_EQ(countA + 1, a->getReferenceCount()) << what << ": the current object again";
    (owner->*set)(b);
    EXPECT_EQ(countA, a->getReferenceCount()) << what;
    EXPECT_EQ(countB + 1, b->getReferenceCount()) << what;
    (owner->*set)(nullptr);
    // Ending on null takes both counts back to their start, so the same a and b can go on to the
    // next owner.
    EXPECT_EQ(nullptr, (owner->*get)()) << what;
    EXPECT_EQ(countB, b->getReferenceCount()) << what;
}

// Adds a reference that the caller must release, so the object outlives the autorelease pool's own
// reference.
template <class T>
T* owned(T* autoreleased)
{
    autoreleased->retain();
    return autoreleased;
}

} // namespace

TEST(RetainingSetters, CurrentObjectAgainChangesNoCount)
{
    auto fresh = [] { return owned(DelayTime::create(1.0f)); };
    DelayTime* a = fresh();
    DelayTime* b = fresh();
    Repeat* repeat = owned(Repeat::create(DelayTime::create(1.0f), 2));
    expectRetainingSetter<Repeat, FiniteTimeAction, FiniteTimeAction>(repeat, &Repeat::setInnerAction,
                                                                      &Repeat::getInnerAction, a, b, "Repeat");
    RepeatForever* forever = owned(RepeatForever::create(DelayTime::create(1.0f)));
    expectRetainingSetter<RepeatForever, ActionInterval, ActionInterval>(
        forever, &RepeatForever::setInnerAction, &RepeatForever::getInnerAction, a, b, "RepeatForever");
    CallFunc* call = owned(CallFunc::create([] {}));
    expectRetainingSetter<CallFunc, Ref, Ref>(call, &CallFunc::setTargetCallback, &CallFunc::getTargetCallback, a, b,
                                              "CallFunc");
    auto* batch = new BareBatchNode();
    auto* atlasA = new TextureAtlas();
    auto* atlasB = new TextureAtlas();
    expectRetainingSetter<SpriteBatchNode, TextureAtlas, TextureAtlas>(
        batch, &SpriteBatchNode::setTextureAtlas, &SpriteBatchNode::getTextureAtlas, atlasA, atlasB,
        "SpriteBatchNode");
    // The list names Ref* because a bare braced list of different pointer types has no common type
    // to deduce.
    for (Ref* r : std::initializer_list<Ref*>{a, b, repeat, forever, call, batch, atlasA, atlasB})
        r->release();
}

TEST(RetainingSetters, TileSetAgainKeepsItsCount)
{
    auto* layer = new BareTMXLayer();
    auto* a = new TMXTilesetInfo();
    auto* b = new TMXTilesetInfo();
    expectRetainingSetter<TMXLayer, TMXTilesetInfo, TMXTilesetInfo>(layer, &TMXLayer::setTileSet,
                                                                    &TMXLayer::getTileSet, a, b, "TMXLayer");
    for (Ref* r : std::initializer_list<Ref*>{layer, a, b})
        r->release();
}

TEST(RetainingSetters, MenuEnabledThroughItsVirtualSetter)
{
    Menu* menu = Menu::create();
    Layer* asLayer = menu;
    EXPECT_TRUE(menu->isEnabled());
    // The downcast holds because the object behind the Layer pointer is a Menu.
    static_cast<Menu*>(asLayer)->setEnabled(false);
    EXPECT_FALSE(menu->isEnabled());
}

// Inner is down to one reference, held by old. Setting it must go 1 to 2 by the retain, then back
// to 1 when old dies and releases it; releasing old first would take it to 0 and free it before
// the retain.
TEST(RetainingSetters, NewInnerActionHeldOnlyByTheOldOneSurvives)
{
    // the new action is owned only through the old one
    struct Holder : DelayTime {
        ActionInterval* held = nullptr;
        // There is no null check, so held must be set before a Holder is destroyed.
        ~Holder() override { held->release(); }
    };
    auto* inner = DelayTime::create(1.0f);
    inner->retain(); // the old action's reference
    auto* old = new Holder();
    old->initWithDuration(1.0f);
    old->held = inner;
    RepeatForever* forever = owned(RepeatForever::create(old));
    old->release();
    // Drops the pool's reference to inner, leaving the Holder's, and that to forever, leaving the
    // one from owned().
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(1u, inner->getReferenceCount());
    forever->setInnerAction(inner); // frees the old action, and its reference
    ASSERT_EQ(inner, forever->getInnerAction());
    EXPECT_EQ(1u, inner->getReferenceCount());
    forever->release();
}

TEST(RetainingSetters, ParticleOpacityModifiesColourThroughTheNode)
{
    ParticleSystem* system = ParticleSystem::createWithTotalParticles(1);
    Node* node = system;
    node->setOpacityModifyRGB(true);
    // Written through the base pointer, then read through both types, so base and derived calls
    // must reach the same state.
    EXPECT_TRUE(node->isOpacityModifyRGB());
    node->setOpacityModifyRGB(false);
    EXPECT_FALSE(system->isOpacityModifyRGB());
}
