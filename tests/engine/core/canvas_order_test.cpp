// Drawing order of the canvas without a renderer: layers, then effective z (relative or absolute,
// clamped), ties in tree order; hidden items hide their subtree; a plain node starts a fresh chain; a
// cached branch is one entry with its own order.
#include "engine/core/canvas_layer.hpp"
#include "engine/core/canvas_render_list.hpp"
#include "engine/core/node_2d.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

using namespace vordane;

namespace {

// Draws one dot so it takes part in the drawing order; counts how often it was re-recorded.
class Dot : public Node2D {
  public:
    explicit Dot(std::string name, int z = 0) : Node2D(std::move(name)) { set_z_index(z); }
    int draws = 0;

  protected:
    void _draw() override {
        ++draws;
        draw_circle({0, 0}, 1.0f, colors::WHITE);
    }
};

Dot* dot(Node* parent, const std::string& name, int z = 0) {
    return parent->add_child_as(std::make_unique<Dot>(name, z));
}

std::vector<std::string> order_of(SceneTree& tree) {
    std::vector<std::string> names;
    for (const auto& d : CanvasRenderList::build(*tree.root(), Viewport::main()).items)
        names.push_back(d.item->get_name());
    return names;
}

} // namespace

TEST(CanvasOrder, LayersThenZThenTreeOrder) {
    test::TreeHarness h;
    Node* root = h.tree->root();
    auto* hud = root->add_child_as(std::make_unique<CanvasLayer>("Hud", 100));
    dot(hud, "HudDot", -4000); // any z on a higher layer still draws over the default canvas
    auto* back = root->add_child_as(std::make_unique<CanvasLayer>("Back", -1));
    dot(back, "BackDot", 4000);
    dot(root, "A", 2);
    Dot* b = dot(root, "B", 1);
    dot(b, "BChild", 1); // relative: 2, ties with A, later in the tree
    Dot* abs = dot(b, "BAbsolute", 0);
    abs->set_z_as_relative(false); // 0, not 1
    dot(root, "C", 1);             // ties with B, after it in the tree
    auto* same_layer = root->add_child_as(std::make_unique<CanvasLayer>("Zero", 0));
    dot(same_layer, "ZeroLayerDot", -100); // a layer-0 canvas follows the default canvas
    EXPECT_EQ(order_of(*h.tree), (std::vector<std::string>{"BackDot", "BAbsolute", "B", "C", "A", "BChild",
                                                           "ZeroLayerDot", "HudDot"}));
}

TEST(CanvasOrder, EffectiveZIsClampedAtEveryLevel) {
    test::TreeHarness h;
    Dot* high = dot(h.tree->root(), "High", 4000);
    Dot* child = dot(high, "Child", 500);
    EXPECT_EQ(child->get_effective_z_index(), CanvasItem::Z_MAX);
    high->set_z_index(10000);
    EXPECT_EQ(high->get_z_index(), CanvasItem::Z_MAX);
    child->set_z_index(-9000);
    EXPECT_EQ(child->get_z_index(), CanvasItem::Z_MIN);
    EXPECT_EQ(child->get_effective_z_index(), 0);
    auto items = CanvasRenderList::build(*h.tree->root(), Viewport::main()).items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].z, 0);
    EXPECT_EQ(items[1].z, CanvasItem::Z_MAX);
}

TEST(CanvasOrder, HiddenItemsHideTheirSubtreeAndRedrawOnlyWhenAsked) {
    test::TreeHarness h;
    Dot* parent = dot(h.tree->root(), "Parent");
    auto* plain = parent->add_child_as(std::make_unique<Node>("Plain"));
    Dot* under_plain = dot(plain, "UnderPlain");
    auto* layer = h.tree->root()->add_child_as(std::make_unique<CanvasLayer>("Layer", 5));
    Dot* on_layer = dot(layer, "OnLayer");

    EXPECT_EQ(order_of(*h.tree), (std::vector<std::string>{"Parent", "UnderPlain", "OnLayer"}));
    EXPECT_EQ(parent->draws, 1);
    order_of(*h.tree);
    EXPECT_EQ(parent->draws, 1); // recorded drawing is kept until queue_redraw
    parent->queue_redraw();
    order_of(*h.tree);
    EXPECT_EQ(parent->draws, 2);

    parent->hide();
    layer->hide();
    EXPECT_FALSE(under_plain->is_visible_in_tree());
    EXPECT_FALSE(on_layer->is_visible_in_tree());
    EXPECT_TRUE(order_of(*h.tree).empty());
    parent->show();
    EXPECT_TRUE(under_plain->is_visible_in_tree());
}

TEST(CanvasOrder, PlainNodeBreaksTransformModulateAndZInheritance) {
    test::TreeHarness h;
    Dot* parent = dot(h.tree->root(), "Parent", 50);
    parent->set_position({100, 0});
    parent->set_modulate({1, 0, 0});
    auto* plain = parent->add_child_as(std::make_unique<Node>("Plain"));
    Dot* child = dot(plain, "Child", 1);
    child->set_position({5, 5});
    auto items = CanvasRenderList::build(*h.tree->root(), Viewport::main()).items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].item, child);
    EXPECT_EQ(items[0].z, 1);
    EXPECT_EQ(items[0].transform.origin, (Vector2{5, 5}));
    EXPECT_EQ(items[0].modulate, colors::WHITE);
}

TEST(CanvasOrder, SubViewportsAreListedAndTheirItemsKeptOutOfTheWindow) {
    test::TreeHarness h;
    auto* target = h.tree->root()->add_child_as(std::make_unique<SubViewport>("Target", 64, 64));
    dot(target, "Inside");
    dot(h.tree->root(), "Outside");
    auto list = CanvasRenderList::build(*h.tree->root(), Viewport::main());
    ASSERT_EQ(list.sub_viewports.size(), 1u);
    EXPECT_EQ(list.sub_viewports[0], target);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].item->get_name(), "Outside");
    auto inner = CanvasRenderList::build(*target, *target);
    ASSERT_EQ(inner.items.size(), 1u);
    EXPECT_EQ(inner.items[0].item->get_name(), "Inside");
    EXPECT_EQ(target->get_texture()->get_width(), 64);
    EXPECT_TRUE(target->get_texture()->is_render_target());
    target->set_size(32, 16);
    EXPECT_EQ(target->get_texture()->get_height(), 16);
    // Still drawn when the branch holding it is hidden: what it shows may be used elsewhere.
    auto* hidden = h.tree->root()->add_child_as(std::make_unique<Dot>("Hidden"));
    hidden->hide();
    auto* nested = hidden->add_child_as(std::make_unique<SubViewport>("Nested", 8, 8));
    list = CanvasRenderList::build(*h.tree->root(), Viewport::main());
    ASSERT_EQ(list.sub_viewports.size(), 2u);
    EXPECT_EQ(list.sub_viewports[1], nested);
}

TEST(CanvasOrder, CachedBranchIsOneEntryWithItsOwnOrder) {
    test::TreeHarness h;
    Node* root = h.tree->root();
    dot(root, "Before", 0);
    Dot* board = dot(root, "Board", 1);
    board->set_draw_cached(true);
    dot(board, "High", 500);
    Dot* low = dot(board, "Low", 2);
    low->set_draw_cached(true); // inside another cached branch: drawn as part of it
    dot(low, "LowChild", 0);
    auto* hud = board->add_child_as(std::make_unique<CanvasLayer>("Hud", 1));
    dot(hud, "HudDot", 0); // a layer is never part of the branch around it
    dot(root, "Unit", 10); // below High by z, yet after the whole branch
    CanvasRenderList list = CanvasRenderList::build(*h.tree->root(), Viewport::main());
    std::vector<std::string> names;
    for (const auto& d : list.items)
        names.push_back(d.item->get_name() + (d.group >= 0 ? "*" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"Before", "Board*", "Unit", "HudDot"}));
    ASSERT_EQ(list.groups.size(), 1u);
    std::vector<std::string> inside;
    for (const auto& d : list.groups[0])
        inside.push_back(d.item->get_name());
    EXPECT_EQ(inside, (std::vector<std::string>{"Board", "Low", "LowChild", "High"}));
}

// Inside a cached branch each item also carries its frame relative to the branch's root: the same
// whatever the camera does, and the root's final transform times it is the item's own.
TEST(CanvasOrder, CachedBranchItemsKeepTheirFrameInTheRoot) {
    test::TreeHarness h;
    Dot* board = dot(h.tree->root(), "Board");
    board->set_position({50, 20});
    board->set_scale({2, 2});
    board->set_draw_cached(true);
    Dot* hex = dot(board, "Hex");
    hex->set_position({10, 5});
    Node* plain = board->add_child(std::make_unique<Node>("Plain"));
    dot(plain, "AtCanvasOrigin")->set_position({4, 0}); // a plain node starts again at the canvas frame
    std::vector<Transform2D> seen;
    for (Vector2 pan : {Vector2{0, 0}, Vector2{-37.5f, 12}}) {
        Viewport::main().set_canvas_transform(Transform2D::from_trs(pan, 0.0f, {0.8f, 0.8f}));
        CanvasRenderList list = CanvasRenderList::build(*h.tree->root(), Viewport::main());
        ASSERT_EQ(list.groups.size(), 1u);
        ASSERT_EQ(list.groups[0].size(), 3u);
        const Transform2D& root = list.items[0].transform;
        for (const CanvasDrawItem& d : list.groups[0]) {
            Transform2D rebuilt = root * d.branch_transform;
            for (Vector2 p : {Vector2{0, 0}, Vector2{3, 7}}) {
                EXPECT_NEAR(rebuilt.xform(p).x, d.transform.xform(p).x, 1e-3f) << d.item->get_name();
                EXPECT_NEAR(rebuilt.xform(p).y, d.transform.xform(p).y, 1e-3f) << d.item->get_name();
            }
            seen.push_back(d.branch_transform);
        }
    }
    Viewport::main().set_canvas_transform(Transform2D::identity());
    EXPECT_EQ(seen[0], Transform2D::identity()); // the root itself
    EXPECT_EQ(seen[1], Transform2D::translation({10, 5}));
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(seen[k], seen[k + 3]) << "the camera changed item " << k << "'s frame in the branch";
}

// An item that sets its clip while it draws (a scrolled text keeps to its own rectangle) is clipped from
// the first frame it is drawn in, and its children inside that clip.
TEST(CanvasOrder, ClipSetWhileDrawingAppliesToTheSameFrame) {
    class SelfClipping : public Node2D {
      public:
        SelfClipping() : Node2D("Text") {}

      protected:
        void _draw() override {
            set_clip_rect(Rect2{{0, 0}, {100, 40}});
            draw_rect({{0, -30}, {100, 100}}, colors::WHITE);
        }
    };
    test::TreeHarness h;
    auto* layer = h.tree->root()->add_child_as(std::make_unique<CanvasLayer>("Hud", 1));
    auto* text = layer->add_child_as(std::make_unique<SelfClipping>());
    text->set_position({20, 500});
    Dot* inner = dot(text, "Inner");
    CanvasRenderList list = CanvasRenderList::build(*h.tree->root(), Viewport::main());
    ASSERT_EQ(list.items.size(), 2u);
    for (const CanvasDrawItem& d : list.items) {
        EXPECT_TRUE(d.clipped) << d.item->get_name();
        EXPECT_EQ(d.clip, (Rect2{{20, 500}, {100, 40}})) << d.item->get_name();
    }
    EXPECT_EQ(list.items[1].item, inner);
}
