/*
 * Drives a scene tree by hand, frame by frame, and checks what happens in which order: nodes
 * entering and leaving, signals, coroutine waits, pausing, tweens and scene changes. Time moves
 * only when a test calls process_frame() or the harness's advance(), so the results don't depend
 * on the real clock. Freeing a node and changing the scene are requests that a later frame carries
 * out, which is why the tests run a frame between asking and checking. Logs are declared before
 * the harness so that they are destroyed after it.
 */
#include "engine/core/engine_output.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

using namespace vordane;
using vordane::test::TreeHarness;

namespace {

// Writes its life-cycle calls and the end of its wait into a log owned by the test, so one vector
// shows the order across several nodes. The log is a plain pointer and must outlive the node.
class Probe : public Node {
  public:
    explicit Probe(std::string name, std::vector<std::string>* log) : Node(std::move(name)), _log(log) {}
    Signal<int> pinged;

    // Runs at once up to the wait and then returns an unfinished task. The log line and the result
    // come only when the tree's clock has passed the given seconds.
    Task<int> wait_then_add(double seconds, int value) {
        co_await get_tree()->wait(seconds);
        _log->push_back(get_name() + " resumed");
        co_return value + 1;
    }

  protected:
    void _enter_tree() override { _log->push_back(get_name() + " enter"); }
    void _ready() override { _log->push_back(get_name() + " ready"); }
    void _exit_tree() override { _log->push_back(get_name() + " exit"); }

  private:
    std::vector<std::string>* _log;
};

} // namespace

TEST(NodeTree, EnterReadyExitOrderAndPaths) {
    std::vector<std::string> log; // outlives the tree, whose teardown still logs
    TreeHarness h;
    auto parent = std::make_unique<Probe>("A", &log);
    // B is attached while A is still outside the tree, so nothing is logged yet; adding A to the
    // root then brings in both.
    parent->add_child(std::make_unique<Probe>("B", &log));
    Node* a = h.tree->root()->add_child(std::move(parent));
    // Entering goes from parent to child, but ready goes from child to parent, so a node's
    // children are ready before its own _ready() runs.
    EXPECT_EQ(log, (std::vector<std::string>{"A enter", "B enter", "B ready", "A ready"}));
    EXPECT_EQ(h.tree->root()->get_node_or_null("A/B"), a->get_child(0));
    EXPECT_EQ(a->get_child(0)->get_node_or_null(".."), a);
    EXPECT_EQ(a->get_node_or_null("/root/A/B"), a->get_child(0));
    EXPECT_EQ(a->get_child(0)->get_path(), "/root/A/B");
    EXPECT_EQ(a->get_node_or_null("missing"), nullptr);
    log.clear();
    a->queue_free();
    // queue_free() only marks the node: it can still be found until the next frame has run.
    EXPECT_NE(h.tree->root()->get_node_or_null("A"), nullptr);
    h.advance(0.01);
    EXPECT_EQ(h.tree->root()->get_node_or_null("A"), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"B exit", "A exit"}));
}

TEST(NodeTree, DuplicateNamesAreMadeUnique) {
    TreeHarness h;
    Node* one = h.tree->root()->add_child(std::make_unique<Node>("Mech"));
    Node* two = h.tree->root()->add_child(std::make_unique<Node>("Mech"));
    EXPECT_EQ(one->get_name(), "Mech");
    EXPECT_EQ(two->get_name(), "Mech2");
}

TEST(NodeTree, ChildAddedWhileEnteringEntersOnceAndManyNamesakesStayUnique) {
    struct Spawner : Node {
        int child_enters = 0;
        void _enter_tree() override {
            auto child = std::make_unique<Node>("Child");
            // Connected before add_child(), because the child enters during that call and a later
            // connection would miss the signal.
            child->tree_entered.connect([this] { ++child_enters; });
            add_child(std::move(child));
        }
    };
    TreeHarness h;
    auto* s = h.tree->root()->add_child_as(std::make_unique<Spawner>());
    // The child is added while its parent is still entering. It must not enter once through
    // add_child() and again when the parent's children are visited.
    EXPECT_EQ(s->child_enters, 1);

    Node* pool = h.tree->root()->add_child(std::make_unique<Node>("Pool"));
    for (int i = 0; i < 2000; ++i)
        pool->add_child(std::make_unique<Node>("Poly"));
    EXPECT_EQ(pool->get_child(0)->get_name(), "Poly");
    // The first namesake keeps the bare name and the second gets the suffix 2, so the child at
    // index i is called Poly followed by i + 1: index 1499 is Poly1500.
    EXPECT_EQ(pool->get_child(1999)->get_name(), "Poly2000");
    EXPECT_EQ(pool->get_node_or_null("Poly1500"), pool->get_child(1499));
    pool->get_child(0)->set_name("Renamed");
    EXPECT_EQ(pool->get_node_or_null("Renamed"), pool->get_child(0));
    // Lookup by name has to follow a rename: the old name must stop finding the node.
    EXPECT_EQ(pool->get_node_or_null("Poly"), nullptr);
}

TEST(Signals, OrderOneShotAndFreedListenerDisconnects) {
    std::vector<std::string> log; // outlives the tree, whose teardown still logs
    TreeHarness h;
    Signal<int> sig;
    auto* listener = h.tree->root()->add_child(std::make_unique<Node>("L"));
    sig.connect([&](int v) { log.push_back("first " + std::to_string(v)); });
    // The listener passed here owns the connection, so freeing that node removes it. The other two
    // connections have no owner.
    sig.connect([&](int v) { log.push_back("owned " + std::to_string(v)); }, listener);
    sig.connect([&](int v) { log.push_back("once " + std::to_string(v)); }, nullptr, CONNECT_ONE_SHOT);
    sig.emit(1);
    sig.emit(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first 1", "owned 1", "once 1", "first 2", "owned 2"}));
    // Of the three connections the one-shot went after the first emit; freeing the listener below
    // takes away one more.
    EXPECT_EQ(sig.get_connection_count(), 2u);
    listener->queue_free();
    h.advance(0.01);
    EXPECT_EQ(sig.get_connection_count(), 1u);
    log.clear();
    sig.emit(3);
    EXPECT_EQ(log, (std::vector<std::string>{"first 3"}));
}

TEST(Waiting, TimerResumesExactlyWhenTheClockPassesIt) {
    std::vector<std::string> log; // outlives the tree, whose teardown still logs
    TreeHarness h;
    auto* p = h.tree->root()->add_child_as(std::make_unique<Probe>("P", &log));
    log.clear();
    Task<int> t = p->wait_then_add(0.5, 41);
    EXPECT_FALSE(t.done());
    h.tree->process_frame(0.49);
    EXPECT_TRUE(log.empty());
    h.tree->process_frame(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"P resumed"}));
    ASSERT_TRUE(t.done());
    EXPECT_EQ(t.result(), 42);
}

TEST(Waiting, TimersRunWhilePausedAndNestedTasksReturnValues) {
    std::vector<std::string> log; // outlives the tree, whose teardown still logs
    TreeHarness h;
    auto* p = h.tree->root()->add_child_as(std::make_unique<Probe>("P", &log));
    h.tree->set_pause(true);
    int got = 0;
    // The lambda is kept in a variable because a coroutine lambda reaches its captures through the
    // closure object, which must still exist when the coroutine resumes.
    auto outer = [&]() -> Task<> {
        int v = co_await p->wait_then_add(0.2, 1);
        got = v;
    };
    // The returned task is dropped, yet the coroutine goes on: it has already started and is
    // waiting on the tree's clock.
    outer();
    h.advance(0.25);
    EXPECT_EQ(got, 2);
}

TEST(Waiting, FreedNodeCancelsItsPendingWaitWithoutResuming) {
    std::vector<std::string> log; // outlives the tree, whose teardown still logs
    TreeHarness h;
    auto* p = h.tree->root()->add_child_as(std::make_unique<Probe>("P", &log));
    log.clear();
    bool after = false;
    auto outer = [&]() -> Task<> {
        co_await p->wait_then_add(0.3, 0);
        after = true;
    };
    outer();
    p->queue_free();
    // Runs well past the 0.3 seconds, so a wait that was still pending would have resumed and
    // logged. Neither the inner task nor the outer one awaiting it continues.
    h.advance(0.5);
    EXPECT_TRUE(log == std::vector<std::string>{"P exit"});
    EXPECT_FALSE(after);
}

TEST(Waiting, AwaitSignalGivesItsArgument) {
    std::vector<std::string> log; // outlives the tree, whose teardown still logs
    TreeHarness h;
    auto* p = h.tree->root()->add_child_as(std::make_unique<Probe>("P", &log));
    int got = 0;
    auto waiter = [&]() -> Task<> { got = co_await p->pinged; };
    waiter();
    // The waiter must already be suspended on the signal here, since an emit is not kept for those
    // who start waiting later.
    p->pinged.emit(7);
    EXPECT_EQ(got, 7);
}

TEST(Waiting, DestroyedTreeUnwindsPendingWaits) {
    bool resumed = false;
    {
        TreeHarness h;
        auto waiter = [&](SceneTree* tree) -> Task<> {
            co_await tree->wait(10.0);
            resumed = true;
        };
        waiter(h.tree.get());
    }
    // The block ended with most of the 10 seconds still to wait. The tree's destruction drops the
    // suspended coroutine without running the rest of its body.
    EXPECT_FALSE(resumed);
}

TEST(Pausing, PausableNodesStopAlwaysNodesRun) {
    struct Counter : Node {
        int frames = 0;
        void _process(double) override { ++frames; }
    };
    TreeHarness h;
    auto* pausable = h.tree->root()->add_child_as(std::make_unique<Counter>());
    auto* always = h.tree->root()->add_child_as(std::make_unique<Counter>());
    always->set_process_mode(Node::ProcessMode::ALWAYS);
    h.tree->set_pause(true);
    h.tree->process_frame(0.016);
    // A node stops with the pause unless told otherwise; only the one set to ALWAYS counted the
    // frame.
    EXPECT_EQ(pausable->frames, 0);
    EXPECT_EQ(always->frames, 1);
}

TEST(Tweens, PropertyCurvesSequencesAndBinding) {
    TreeHarness h;
    auto* n = h.tree->root()->add_child(std::make_unique<Node>("N"));
    double x = 0.0;
    std::vector<std::string> log;
    auto tw = n->create_tween();
    // Starts from what the getter returns and is linear by default, so half of the one second
    // gives 5. The callback is queued behind it and runs in the same frame in which the value
    // reaches 10.
    tw->tween_property<double>([&] { return x; }, [&](const double& v) { x = v; }, 10.0, 1.0);
    tw->tween_callback([&] { log.push_back("done"); });
    h.tree->process_frame(0.5);
    EXPECT_NEAR(x, 5.0, 1e-9);
    h.tree->process_frame(0.5);
    EXPECT_NEAR(x, 10.0, 1e-9);
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
    EXPECT_FALSE(tw->is_running());

    // Cubic out is 1 - (1 - 0.5)^3 = 0.875; quadratic in is 0.5^2 = 0.25.
    EXPECT_NEAR(ease_value(TransitionType::CUBIC, EaseType::OUT, 0.5), 0.875, 1e-9);
    EXPECT_NEAR(ease_value(TransitionType::QUAD, EaseType::IN, 0.5), 0.25, 1e-9);

    double y = 0.0;
    auto bound = n->create_tween();
    bound->tween_property<double>([&] { return y; }, [&](const double& v) { y = v; }, 1.0, 1.0);
    h.tree->process_frame(0.25);
    n->queue_free();
    // A frame of zero length carries out the free without moving the tween. The tween is bound to
    // the node and ends with it, so the half second that follows leaves y at 0.25.
    h.tree->process_frame(0.0);
    h.tree->process_frame(0.5);
    EXPECT_NEAR(y, 0.25, 1e-9);
}

TEST(Scenes, ChangeSceneReplacesAtFrameEnd) {
    TreeHarness h;
    SceneRegistry::register_scene("scenes/test_a", [] { return std::make_unique<Node>("SceneA"); });
    // The scene was registered without prefix or extension; both are stripped from the path before
    // the lookup.
    EXPECT_TRUE(h.tree->change_scene_to_file("res://scenes/test_a.tscn"));
    // The request is accepted at once, but the new scene is only put in place by the next frame.
    EXPECT_EQ(h.tree->current_scene(), nullptr);
    h.tree->process_frame(0.0);
    ASSERT_NE(h.tree->current_scene(), nullptr);
    EXPECT_EQ(h.tree->current_scene()->get_name(), "SceneA");
    OutputCapture capture;
    EXPECT_FALSE(h.tree->change_scene_to_file("scenes/nope"));
    EXPECT_EQ(capture.errors.size(), 1u);
}
