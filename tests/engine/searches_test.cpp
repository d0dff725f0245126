// Searches by name, path, tag and component kind: active objects only, in a fixed order.
#include <gtest/gtest.h>

#include "engine/engine.h"

using namespace engine;

namespace {
class Marker : public Component {
public:
    // In id(id) the outer name is the member and the inner one the parameter. Different numbers
    // let a test tell which marker a search returned.
    explicit Marker(int id = 0) : id(id) {}
    int id;
};
// No object ever gets this component, so a lookup for it has to come back empty.
class Other : public Component {};
} // namespace

TEST(Searches, ByNameAndPathFindActiveObjectsOnly) {
    World world;
    auto& car = world.createObject("Car");
    auto& wheel = world.createObject("Wheel", &car);
    auto& spare = world.createObject("Spare");
    // Shares its name with the wheel under Car but is created later, so a plain name search and a
    // path search give different answers.
    world.createObject("Wheel", &spare);

    EXPECT_EQ(world.find("Wheel").raw(), &wheel) << "first in creation order";
    EXPECT_EQ(world.find("Spare/Wheel").raw(), spare.children()[0]);
    EXPECT_EQ(world.find("/Car").raw(), &car);
    EXPECT_FALSE(world.find("/Wheel")) << "an anchored path starts at a root";
    // Only Car is switched off, yet its wheel drops out of the searches with it, which leaves the
    // wheel under Spare as the first match.
    car.setActive(false);
    EXPECT_EQ(world.find("Wheel").raw(), spare.children()[0]) << "a child of an inactive parent is not found";
    EXPECT_FALSE(world.find("Car"));
    EXPECT_EQ(world.findIncludingInactive("Car/Wheel"), &wheel);
}

TEST(Searches, ByTagKeepCreationOrderAndSkipInactive) {
    World world;
    auto& a = world.createObject("A");
    auto& b = world.createObject("B");
    auto& c = world.createObject("C");
    // The tags are set in the order C, A, B, so a result of A, B, C can come only from creation
    // order and not from tagging order.
    c.setTag("Mision");
    a.setTag("Mision");
    b.setTag("Mision");
    auto all = world.findAllWithTag("Mision");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].raw(), &a);
    EXPECT_EQ(all[1].raw(), &b);
    EXPECT_EQ(all[2].raw(), &c);
    a.setActive(false);
    EXPECT_EQ(world.findWithTag("Mision").raw(), &b);
    // A is still inactive and B now loses the tag, so C is the one match left.
    b.setTag("Untagged");
    EXPECT_EQ(world.findWithTag("Mision").raw(), &c);
    EXPECT_FALSE(world.findWithTag("Player"));
}

TEST(Searches, ComponentInChildrenLooksAtTheObjectThenActiveDescendantsDepthFirst) {
    World world;
    auto& root = world.createObject("Root");
    auto& first = world.createObject("First", &root);
    auto& deep = world.createObject("Deep", &first);
    auto& second = world.createObject("Second", &root);
    // The markers sit at different depths on purpose: a breadth-first search would reach Second,
    // with id 2, before Deep, with id 1.
    deep.addComponent<Marker>(1);
    second.addComponent<Marker>(2);

    EXPECT_EQ(root.getComponentInChildren<Marker>()->id, 1) << "depth first: First/Deep before Second";
    first.setActive(false);
    EXPECT_EQ(root.getComponentInChildren<Marker>()->id, 2) << "inactive descendants are skipped";
    // Added last but found first, so position in the tree decides and not the order in which
    // components were added.
    root.addComponent<Marker>(0);
    EXPECT_EQ(root.getComponentInChildren<Marker>()->id, 0) << "the object itself comes first";
    EXPECT_FALSE(root.getComponent<Other>());
}

TEST(Searches, ByComponentKindSkipInactiveObjects) {
    World world;
    auto& a = world.createObject("A");
    a.addComponent<Marker>(1);
    world.createObject("B").addComponent<Marker>(2);
    a.setActive(false);
    EXPECT_EQ(world.findObjectOfType<Marker>()->id, 2);
    std::vector<Handle<Marker>> found;
    world.findObjectsOfType(found);
    ASSERT_EQ(found.size(), 1u);
    a.setActive(true);
    // Emptied so that the count of 2 comes from the second search alone.
    found.clear();
    world.findObjectsOfType(found);
    ASSERT_EQ(found.size(), 2u);
    // A was switched off and on again but still comes before B.
    EXPECT_EQ(found[0]->id, 1);
}
