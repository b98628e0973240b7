// The node tree: ownership, z-order, transforms and bounding boxes.
#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/sprite.h"
#include "tests/support/test_engine.h"

using namespace eng;

// Children added at z 5, -1, 5 and 0 are read back as b, d, a, c: ascending z, and of the two at 5
// the one added first stays first.
TEST(Node, ChildrenSortByZWithStableTies) {
    Node root;
    Node* a = root.addChild(std::make_unique<Node>(), 5);
    Node* b = root.addChild(std::make_unique<Node>(), -1);
    Node* c = root.addChild(std::make_unique<Node>(), 5);
    Node* d = root.addChild(std::make_unique<Node>(), 0);
    std::vector<Node*> order;
    for (auto& k : root.children()) order.push_back(k.get());
    EXPECT_EQ(order, (std::vector<Node*>{b, d, a, c}));
    // A later change of z must re-sort the parent's list too: b goes from the front at -1 to the
    // back at 10.
    b->setZOrder(10);
    EXPECT_EQ(root.children().back().get(), b);
}

// The node is 20 x 40 at (100, 200) throughout, and the box's corner is the position minus the
// anchor's share of the scaled size. With the centre as anchor and scale 2 x 0.5 the size is 40 x
// 20, so the corner is (100 - 20, 200 - 10) = (80, 190).
TEST(Node, BoundingBoxFollowsAnchorScaleAndRotation) {
    struct Case { Vec2 anchor; float sx, sy, rot; Rect box; };
    const Case cases[] = {
        {{0.5f, 0.5f}, 1, 1, 0, {{90, 180}, {20, 40}}},
        {{0, 0}, 1, 1, 0, {{100, 200}, {20, 40}}},
        {{0.5f, 0.5f}, 2, 0.5f, 0, {{80, 190}, {40, 20}}},
        {{0.5f, 0.5f}, 1, 1, 90, {{80, 190}, {40, 20}}},   // a quarter turn swaps the sides
        {{0.5f, 0.5f}, 0, 0, 0, {{100, 200}, {0, 0}}},     // scale 0 still has its box
    };
    for (const Case& c : cases) {
        Node n;
        n.setContentSize({20, 40});
        n.setPosition(100, 200);
        n.setAnchor(c.anchor);
        n.setScale(c.sx, c.sy);
        n.setRotation(c.rot);
        Rect r = n.boundingBox();
        EXPECT_NEAR(r.minX(), c.box.minX(), 1e-3);
        EXPECT_NEAR(r.minY(), c.box.minY(), 1e-3);
        EXPECT_NEAR(r.size.width, c.box.size.width, 1e-3);
        EXPECT_NEAR(r.size.height, c.box.size.height, 1e-3);
    }
}

// With y pointing up, a clockwise quarter turn takes (x, y) to (y, -x). The numbers also need a
// plain node's anchor to be its origin: turned about the centre, the corner would land on (5, -5).
TEST(Node, PositiveRotationTurnsClockwise) {
    Node n;
    n.setContentSize({10, 10});
    n.setRotation(90);
    // The content's top-right corner (10, 10) goes to the lower right under a clockwise turn.
    Vec2 p = n.nodeToParentTransform().apply({10, 10});
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.y, -10, 1e-4);
}

// The parent's transform shows only in the world box: 100 + 2 * 5 = 110 for the corner and 2 * 10
// = 20 for the sides.
TEST(Node, ChildBoxesAreInTheParentsSpace) {
    Node parent;
    parent.setPosition(100, 100);
    parent.setScale(2);
    Node* child = parent.addChild(std::make_unique<Node>());
    child->setContentSize({10, 10});
    child->setPosition(5, 5);
    EXPECT_EQ(child->boundingBox(), (Rect{{5, 5}, {10, 10}}));
    EXPECT_EQ(child->worldBoundingBox(), (Rect{{110, 110}, {20, 20}}));
}

// The rectangle spans x 10 to 20 and y 10 to 15 with both ends included, which is why one of zero
// size still contains its own corner.
TEST(Node, RectContainsIsInclusive) {
    Rect r{{10, 10}, {10, 5}};
    for (Vec2 p : {Vec2{10, 10}, Vec2{20, 15}, Vec2{10, 15}, Vec2{15, 12}}) EXPECT_TRUE(r.contains(p));
    for (Vec2 p : {Vec2{9.99f, 10}, Vec2{20.01f, 15}, Vec2{15, 15.01f}}) EXPECT_FALSE(r.contains(p));
    EXPECT_TRUE((Rect{{5, 5}, {0, 0}}).contains({5, 5}));
}

TEST(Node, HiddenAncestorHidesSubtree) {
    Node root;
    Node* mid = root.addChild(std::make_unique<Node>());
    Node* leaf = mid->addChild(std::make_unique<Node>());
    EXPECT_TRUE(leaf->isVisibleInTree());
    mid->setVisible(false);
    EXPECT_FALSE(leaf->isVisibleInTree());
    EXPECT_TRUE(leaf->isVisible());
}

// The child leaves the list at once, but the object lives on until the flush, so the raw pointer
// stays usable in between. The life token shows the destruction without touching the node.
TEST(Node, RemovalIsDeferredToTheFlush) {
    auto root = std::make_unique<Node>();
    Node* child = root->addChild(std::make_unique<Node>());
    auto life = child->lifeToken();
    child->removeFromParent();
    EXPECT_TRUE(root->children().empty());
    EXPECT_FALSE(life.expired());
    root->flushRemoved();
    EXPECT_TRUE(life.expired());
}

// A grandchild is used so that its parent and the root are different nodes, which shows which of
// them holds it.
TEST(Node, ARemovedNodeWaitsInItsOwnTreesRoot) {
    auto a = std::make_unique<Node>(), b = std::make_unique<Node>();
    Node* deep = a->addChild(std::make_unique<Node>())->addChild(std::make_unique<Node>());
    auto life = deep->lifeToken();
    deep->removeFromParent();
    b->flushRemoved();                // another tree's flush leaves it alone
    EXPECT_FALSE(life.expired());
    a->children().front()->flushRemoved();  // so does its old parent's: only the root holds it
    EXPECT_FALSE(life.expired());
    a->flushRemoved();
    EXPECT_TRUE(life.expired());
}

TEST(Sprite, NaturalSizeAndMissingImage) {
    testing_engine::TestPack te;
    te.addImage("a.png", 64, 32);
    te.addImage("b.png", 10, 20);
    Sprite s(te.textures, "a.png");
    EXPECT_EQ(s.contentSize(), (Size{64, 32}));
    EXPECT_EQ(s.anchor(), Vec2(0.5f, 0.5f));
    s.setImage("b.png");
    EXPECT_EQ(s.contentSize(), (Size{10, 20}));
    // A missing image replaces the earlier one: the sprite drops b.png's texture and size instead
    // of keeping them.
    s.setImage("missing.png");
    EXPECT_EQ(s.contentSize(), (Size{0, 0}));
    EXPECT_EQ(s.texture(), nullptr);
}
