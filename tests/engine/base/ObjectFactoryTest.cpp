/*
 * Exercises the factory that creates objects by name from TInfo records. Lookups go through
 * makerOf, which creates an object and returns the number its creator stored, so the number tells
 * which record answered. The factory is shared by the whole program, so registrations last from
 * test to test until destroyInstance drops them.
 */
#include "engine/base/Director.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/Ref.h"

#include <gtest/gtest.h>

namespace object_factory_test {

using veved2d::ObjectFactory;

class FactoryProduct : public veved2d::Ref {
public:
    explicit FactoryProduct(int maker)
        : maker(maker)
    {
    }
    int maker;
};

veved2d::Ref* createFirst()
{
    return new FactoryProduct(1);
}

veved2d::Ref* createSecond()
{
    return new FactoryProduct(2);
}

// Registered during static initialisation, like the engine's own records.
const ObjectFactory::TInfo firstRecord("FactoryTestWidget", &createFirst);
// Objects at namespace scope in one file are initialised from top to bottom, so this record comes
// second and its creator must not be used.
const ObjectFactory::TInfo duplicateRecord("FactoryTestWidget", &createSecond);
const ObjectFactory::TInfo functionRecord("FactoryTestFunction",
                                          ObjectFactory::InstanceFunc([] { return new FactoryProduct(3); }));

// The maker of the object created under name; 0 for null.
int makerOf(const std::string& name)
{
    veved2d::Ref* object = ObjectFactory::getInstance()->createObject(name);
    if (!object)
        return 0;
    auto* product = dynamic_cast<FactoryProduct*>(object);
    // -1 marks an object of another class, which keeps it apart from the 0 for null.
    const int maker = product ? product->maker : -1;
    // The caller owns the created object. Its maker was copied beforehand, since this release may
    // delete it.
    object->release();
    return maker;
}

TEST(ObjectFactory, StaticRecordsAreKnownBeforeMainAndFirstWins)
{
    EXPECT_EQ(makerOf("FactoryTestWidget"), 1);
    EXPECT_EQ(makerOf("FactoryTestFunction"), 3);
}

TEST(ObjectFactory, StaticRecordsOutliveADirector)
{
    veved2d::Director* director = veved2d::Director::getInstance();
    director->end();
    director->mainLoop();
    EXPECT_EQ(makerOf("FactoryTestWidget"), 1);
    EXPECT_EQ(makerOf("FactoryTestFunction"), 3);
}

TEST(ObjectFactory, ANameLookedUpBeforeItsRegistrationWorksAfterIt)
{
    // Missed twice in a row, so that a remembered miss would show once the name is registered.
    EXPECT_EQ(makerOf("FactoryTestLate"), 0);
    EXPECT_EQ(makerOf("FactoryTestLate"), 0);
    const ObjectFactory::TInfo late("FactoryTestLate", &createSecond);
    EXPECT_EQ(makerOf("FactoryTestLate"), 2);

    const ObjectFactory::TInfo fresh("FactoryTestFresh", &createSecond);
    EXPECT_EQ(makerOf("FactoryTestFresh"), 2);
}

TEST(ObjectFactory, RecordsWithoutCreatorOrNotRegisteringGiveNull)
{
    ObjectFactory::TInfo bare;
    bare._class = "FactoryTestBare";
    ObjectFactory::getInstance()->registerType(bare);
    EXPECT_EQ(makerOf("FactoryTestBare"), 0);

    // Default construction, copies and assignment do not register.
    ObjectFactory::TInfo copy(firstRecord);
    // The copy still carries the creator of firstRecord, so only the lack of a registration can
    // make the lookup below give null.
    copy._class = "FactoryTestCopy";
    ObjectFactory::TInfo assigned;
    assigned = copy;
    EXPECT_EQ(assigned._fun, &createFirst);
    EXPECT_EQ(makerOf("FactoryTestCopy"), 0);
}

TEST(ObjectFactory, DestroyInstanceForgetsEveryRecord)
{
    ObjectFactory* before = ObjectFactory::getInstance();
    EXPECT_EQ(ObjectFactory::getInstance(), before);
    ObjectFactory::destroyInstance();
    EXPECT_EQ(makerOf("FactoryTestWidget"), 0);

    // makerOf has just made a new factory through getInstance; this drops that one too.
    ObjectFactory::destroyInstance();
    // Puts back the names the other tests look up, since static initialisation does not run a
    // second time.
    ObjectFactory::getInstance()->registerType(firstRecord);
    ObjectFactory::getInstance()->registerType(functionRecord);
    EXPECT_EQ(makerOf("FactoryTestWidget"), 1);
}

} // namespace object_factory_test
