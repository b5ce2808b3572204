// Weapon-fire animations: classification order, salvo waves, awaited calls against the manual clock, the
// effect sprites they leave and take away, and the calls that end at once when nothing can be drawn.
#include "battlefield/combat_animation_manager.hpp"
#include "engine/core/random.hpp"
#include "engine/core/sprite_2d.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vordane {
namespace {

using Manager = CombatAnimationManager;

TEST(CombatAnimationClassification, FirstMatchInOrder) {
    struct Case {
        Dict weapon;
        Manager::ProjectileType expected;
    };
    // The rules are tried in the order laser, PPC, Gauss, missile, with ballistic as the fallback
    // that also takes an empty Dict. MRM-10 and Rocket Launcher 10 match none of the earlier rules
    // and so count as ballistic.
    const std::vector<Case> cases = {
        {Dict{{"name", "ER Large Laser"}}, Manager::LASER},
        {Dict{{"name", "Medium Pulse Laser"}}, Manager::LASER},
        {Dict{{"name", "ER PPC"}}, Manager::PPC},
        {Dict{{"name", "Particle Cannon"}}, Manager::PPC},
        {Dict{{"name", "Gauss Rifle"}}, Manager::GAUSS},
        {Dict{{"name", "Streak SRM-4"}}, Manager::MISSILE},
        {Dict{{"name", "LRM 20"}}, Manager::MISSILE},
        {Dict{{"name", "MML-7"}}, Manager::MISSILE},
        {Dict{{"name", "Narc Missile Beacon"}}, Manager::MISSILE},
        {Dict{{"name", "AC/20"}}, Manager::BALLISTIC},
        {Dict{{"name", "Flamer"}}, Manager::BALLISTIC},
        {Dict{{"name", "MRM-10"}}, Manager::BALLISTIC},
        {Dict{{"name", "Rocket Launcher 10"}}, Manager::BALLISTIC},
        {Dict{}, Manager::BALLISTIC},
        // The text type counts for lasers only; a numeric type (catalogue copies) is ignored.
        {Dict{{"name", "Thing"}, {"type", "LASER"}}, Manager::LASER},
        {Dict{{"name", "LRM-5"}, {"type", "energy"}}, Manager::MISSILE},
        {Dict{{"name", "Medium Laser"}, {"type", 1}}, Manager::LASER},
        {Dict{{"name", "Heavy Rifle"}, {"type", 0}}, Manager::BALLISTIC},
        // Earlier rules win over later ones.
        {Dict{{"name", "Laser-guided Missile"}}, Manager::LASER},
        {Dict{{"name", "PPC Gauss hybrid"}}, Manager::PPC},
        {Dict{{"name", "Gauss SRM"}}, Manager::GAUSS},
        {Dict{{"name", "AC/5"}, {"type", "missile"}}, Manager::BALLISTIC},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Manager::get_projectile_type_for_weapon(c.weapon), c.expected)
            << c.weapon.get_string("name", "");
}

TEST(CombatAnimationSalvo, WavesOfFourWithTheFirstHitsHitting) {
    using Waves = std::vector<std::vector<bool>>;
    const bool H = true, M = false;
    struct Case {
        int missiles;
        int hits;
        Waves expected;
    };
    // Missiles fill waves of four in order, and the first ones get the hits. Ten missiles with 7
    // hits make waves of 4, 4 and 2, in which the last of the second wave and both of the third
    // miss. A hit count out of range is clamped: 9 of 4 gives four hits, -2 gives none.
    const std::vector<Case> cases = {
        {10, 7, {{H, H, H, H}, {H, H, H, M}, {M, M}}},
        {3, 3, {{H, H, H}}},
        {3, 1, {{H, M, M}}},
        {4, 9, {{H, H, H, H}}},
        {5, 0, {{M, M, M, M}, {M}}},
        {1, -2, {{M}}},
        // No missiles: no waves, and no wave size to divide by.
        {0, 0, {}},
        {-3, 2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Manager::plan_missile_waves(c.missiles, c.hits), c.expected) << c.missiles << "/" << c.hits;
}

// Attacker and target stand 400 px apart on one horizontal line, so flight times can be worked out
// by hand. The manager adds its sprites under parent, where effects() looks for them.
class CombatAnimationScene : public ::testing::Test {
  protected:
    void SetUp() override {
        Node* root = harness.tree->root();
        parent = root->add_child_as(std::make_unique<Node2D>("Effects"));
        attacker = root->add_child_as(std::make_unique<Node2D>("Attacker"));
        target = root->add_child_as(std::make_unique<Node2D>("Target"));
        attacker->set_position({100.0f, 100.0f});
        target->set_position({500.0f, 100.0f});
        manager = std::make_shared<Manager>();
        manager->set_scene_tree(harness.tree.get());
        manager->set_parent_node(parent);
        manager->animation_completed.connect([this](bool hit) { completed.push_back(hit); });
    }
    // The generator is global, so a script left over from the salvo test would fix the random
    // values of the tests after it.
    void TearDown() override { Random::global().clear_script(); }

    std::vector<Sprite2D*> effects(const std::string& file = "") const {
        std::vector<Sprite2D*> out;
        for (Node* child : parent->get_children()) {
            auto* sprite = dynamic_cast<Sprite2D*>(child);
            // A sprite queued for deletion can stay in the child list until the queue is worked
            // off. Counting it would report an effect that has already ended.
            if (sprite == nullptr || sprite->is_queued_for_deletion()) continue;
            const std::string path = sprite->get_texture() ? sprite->get_texture()->get_path() : "";
            if (file.empty() || path.find(file) != std::string::npos) out.push_back(sprite);
        }
        return out;
    }
    // Advances in 10 ms frames until the task is done; the time it took.
    double run_until_done(Task<>& task, double limit = 5.0) {
        double t = 0.0;
        // The limit stops the loop for a task that never ends. The caller then gets about 5 s,
        // which none of the time checks accepts.
        while (!task.done() && t < limit) {
            harness.advance(0.01, 0.01);
            t += 0.01;
        }
        return t;
    }

    test::TreeHarness harness;
    Node2D* parent = nullptr;
    Node2D* attacker = nullptr;
    Node2D* target = nullptr;
    std::shared_ptr<Manager> manager;
    std::vector<bool> completed;
};

TEST_F(CombatAnimationScene, AssetsOfEveryEffectLoad) {
    for (auto type : {Manager::LASER, Manager::PPC, Manager::BALLISTIC, Manager::MISSILE, Manager::GAUSS})
        EXPECT_TRUE(manager->has_projectile_texture(type)) << type;
    for (const char* kind : {"hit", "miss", "critical"})
        EXPECT_TRUE(manager->has_impact_texture(kind)) << kind;
    EXPECT_TRUE(manager->has_muzzle_flash_texture());
}

TEST_F(CombatAnimationScene, AwaitedAttackEndsWhenTheClockPassesItsEnd) {
    struct Case {
        const char* weapon;
        double seconds; // travel (beam 0.3, else 400 px at the type's speed) + 0.5 s after the impact
    };
    // Over 400 px, AC/20 at 800 px/s flies 0.5 s, a Gauss shot at 1200 px/s 0.333 s and LRM 20 at
    // 400 px/s 1 s; the beams take 0.3 s. Adding 0.5 s gives the expected totals.
    for (const Case& c : {Case{"Medium Laser", 0.8}, Case{"ER PPC", 0.8}, Case{"AC/20", 1.0},
                          Case{"Gauss Rifle", 400.0 / 1200.0 + 0.5}, Case{"LRM 20", 1.5}}) {
        completed.clear();
        Task<> task = manager->play_attack_animation(attacker, target, Dict{{"name", c.weapon}}, true);
        EXPECT_FALSE(task.done());
        const double took = run_until_done(task);
        // Waits end on frame boundaries, so the tolerance leaves room for about three 10 ms
        // frames.
        EXPECT_NEAR(took, c.seconds, 0.035) << c.weapon;
        EXPECT_EQ(completed, std::vector<bool>{true}) << c.weapon;
        // An impact can outlast the task: a missile's stays 0.6 s, while the task ends 0.5 s after
        // it. The extra time lets such sprites go before leftovers are counted.
        harness.advance(1.5);
        EXPECT_TRUE(effects().empty()) << c.weapon << ": every effect sprite removes itself";
    }
}

TEST_F(CombatAnimationScene, AnimationRunsWhileThePauseHoldsTheGame) {
    harness.tree->set_pause(true);
    Task<> task = manager->play_attack_animation(attacker, target, Dict{{"name", "Large Laser"}}, false);
    EXPECT_NEAR(run_until_done(task), 0.8, 0.035);
    EXPECT_EQ(completed, std::vector<bool>{false});
    harness.advance(1.0);
    EXPECT_TRUE(effects().empty());
}

TEST_F(CombatAnimationScene, BeamSpansTheShotAndFlashGrows) {
    Task<> task = manager->play_attack_animation(attacker, target, Dict{{"name", "Large Laser"}}, true);
    std::vector<Sprite2D*> beams = effects("projectile_laser");
    ASSERT_EQ(beams.size(), 1u);
    Sprite2D* beam = beams[0];
    // The beam is one sprite centred on the shot, (100 + 500) / 2 = 300, and its texture width is
    // scaled to cover the 400 px.
    EXPECT_EQ(beam->get_global_position(), Vector2(300.0f, 100.0f));
    EXPECT_NEAR(beam->get_scale().x, 400.0f / beam->get_texture()->get_width(), 1e-4);
    EXPECT_EQ(beam->get_scale().y, 4.0f);
    // An absolute z index does not add the parent's, so the beam stays at 4000 whatever layer its
    // parent is on.
    EXPECT_FALSE(beam->is_z_relative());
    EXPECT_EQ(beam->get_z_index(), 4000);
    EXPECT_EQ(beam->get_process_mode(), Node::ProcessMode::ALWAYS);

    std::vector<Sprite2D*> flashes = effects("muzzle_flash");
    ASSERT_EQ(flashes.size(), 1u);
    Sprite2D* flash = flashes[0];
    EXPECT_EQ(flash->get_global_position(), Vector2(100.0f, 100.0f));
    EXPECT_EQ(flash->get_scale(), Vector2(3.0f, 3.0f));
    // A single frame of 0.045 s lands on the end of the growth from 3 to 4, with the fade not yet
    // begun. Default steps might sample a different moment.
    harness.advance(0.045, 0.045);
    EXPECT_NEAR(flash->get_scale().x, 4.0f, 1e-4);
    EXPECT_NEAR(flash->get_modulate().a, 1.0f, 1e-4);
    harness.advance(0.0525, 0.0525);
    EXPECT_NEAR(flash->get_modulate().a, 0.5f, 1e-3);
    // The beam holds until 0.18 s, then fades over 0.12 s.
    harness.advance(0.1425, 0.1425); // 0.24 s
    // The fade is (0.24 - 0.18) / 0.12 = 0.5 done, so half of the alpha is left.
    EXPECT_NEAR(beam->get_modulate().a, 0.5f, 1e-3);
    EXPECT_TRUE(effects("muzzle_flash").empty());

    // At 0.31 s the beam's 0.3 s are over. The beam and flash pointers must not be used from here
    // on, as their sprites have been removed; the checks search the tree again.
    harness.advance(0.07, 0.07);
    EXPECT_TRUE(effects("projectile_laser").empty());
    EXPECT_EQ(effects("impact_hit").size(), 1u);
    run_until_done(task);
}

TEST_F(CombatAnimationScene, CriticalHitAndMissImpacts) {
    Task<> critical = manager->play_attack_animation(attacker, target, Dict{{"name", "AC/10"}}, true, true);
    harness.advance(0.51);
    ASSERT_EQ(effects("impact_critical").size(), 1u);
    EXPECT_EQ(effects("impact_critical")[0]->get_global_position(), Vector2(500.0f, 100.0f));
    run_until_done(critical);
    harness.advance(1.0);

    // The offset of a miss is random, so the limit of 30 px on each axis is tried 20 times.
    for (int i = 0; i < 20; ++i) {
        Task<> miss = manager->play_attack_animation(attacker, target, Dict{{"name", "Small Laser"}}, false);
        harness.advance(0.32, 0.01);
        std::vector<Sprite2D*> impacts = effects("impact_miss");
        ASSERT_EQ(impacts.size(), 1u);
        const Vector2 at = impacts[0]->get_global_position();
        EXPECT_LE(std::fabs(at.x - 500.0f), 30.0f);
        EXPECT_LE(std::fabs(at.y - 100.0f), 30.0f);
        run_until_done(miss);
        // Lets the impact disappear; otherwise the next round could find two where it expects one.
        harness.advance(0.5);
    }
}

TEST_F(CombatAnimationScene, SalvoOfTenWithSevenHitsLaunchesThreeWaves) {
    // Every random value at the low end of its range: no launch delays, aim 20 px and launch 10 px up-left.
    Random::global().push_script(std::vector<uint32_t>(400, 0u));
    std::vector<std::string> labels;
    manager->animation_started.connect(
        [&](Node2D*, Node2D*, std::string label) { labels.push_back(std::move(label)); });

    Task<> salvo = manager->play_multi_missile_animation(attacker, target, 10, 7);
    // The label is there as soon as the call returns: animation_started is emitted before the
    // first wait, and once for the whole salvo.
    EXPECT_EQ(labels, std::vector<std::string>{"Missile Salvo"});
    // The counts rise by wave to 4, 8 and 10 at 0.1, 0.25 and 0.45 s. No missile has landed by
    // then, so the number in flight equals the number launched.
    harness.advance(0.1, 0.01);
    EXPECT_EQ(effects("projectile_missile").size(), 4u);
    harness.advance(0.15, 0.01);
    EXPECT_EQ(effects("projectile_missile").size(), 8u);
    harness.advance(0.2, 0.01);
    EXPECT_EQ(effects("projectile_missile").size(), 10u);

    // A missile covers its ~390 px in under a second and leaves its impact for 0.6 s.
    harness.advance(0.65, 0.01); // t = 1.1: the first wave has landed
    EXPECT_EQ(effects("impact_hit").size(), 4u);
    EXPECT_EQ(effects("impact_miss").size(), 0u);
    harness.advance(0.3, 0.01); // t = 1.4: all have landed
    // The first wave's impacts appear near 0.98 s and last 0.6 s, so at 1.4 s they are still shown
    // and all ten missiles can be counted.
    EXPECT_EQ(effects("impact_hit").size(), 7u);
    EXPECT_EQ(effects("impact_miss").size(), 3u);
    // With the lowest random values a hit lands 20 px up and left of (500, 100), at (480, 80). A
    // miss is off by another 15 px on each axis, at (465, 65).
    for (Sprite2D* hit : effects("impact_hit"))
        EXPECT_EQ(hit->get_global_position(), Vector2(480.0f, 80.0f));
    for (Sprite2D* miss : effects("impact_miss"))
        EXPECT_EQ(miss->get_global_position(), Vector2(465.0f, 65.0f));

    // Ends 1.3 s (400 px at 400 px/s + 0.3 s) after the last launch.
    EXPECT_FALSE(salvo.done());
    run_until_done(salvo);
    // The salvo reports once, not per missile, and true means that at least one missile hit.
    EXPECT_EQ(completed, std::vector<bool>{true});
    harness.advance(1.0);
    EXPECT_TRUE(effects().empty());
}

TEST_F(CombatAnimationScene, EmptySalvoStillWaitsForTheFlight) {
    Task<> salvo = manager->play_multi_missile_animation(attacker, target, 0, 0);
    // The wait does not depend on the missile count: 400 px at 400 px/s plus 0.3 s is 1.3 s. With
    // no hits the result is false.
    EXPECT_NEAR(run_until_done(salvo), 1.3, 0.035);
    EXPECT_TRUE(effects("projectile_missile").empty());
    EXPECT_EQ(completed, std::vector<bool>{false});
}

TEST_F(CombatAnimationScene, PlayCallsEndAtOnceWithoutTreeOrParent) {
    struct Setup {
        bool tree;
        bool parent;
    };
    // Each setup lacks the tree, the parent or both. The calls have to finish without suspending
    // and still emit animation_completed, so that a listener waiting for it is not left hanging.
    for (const Setup& s : {Setup{false, false}, Setup{true, false}, Setup{false, true}}) {
        auto bare = std::make_shared<Manager>();
        if (s.tree) bare->set_scene_tree(harness.tree.get());
        if (s.parent) bare->set_parent_node(parent);
        std::vector<bool> ends;
        bare->animation_completed.connect([&](bool hit) { ends.push_back(hit); });
        Task<> one = bare->play_attack_animation(attacker, target, Dict{{"name", "AC/20"}}, true);
        Task<> salvo_hit = bare->play_multi_missile_animation(attacker, target, 6, 2);
        Task<> salvo_miss = bare->play_multi_missile_animation(attacker, target, 6, 0);
        EXPECT_TRUE(one.done() && salvo_hit.done() && salvo_miss.done());
        // One signal per call, in call order: the attack passes on its hit flag, 2 hits of 6 give
        // true and 0 hits give false.
        EXPECT_EQ(ends, (std::vector<bool>{true, true, false}));
    }
    EXPECT_TRUE(effects().empty());

    // A parent freed since it was set counts as none.
    auto orphan = std::make_shared<Manager>();
    orphan->set_scene_tree(harness.tree.get());
    auto doomed = std::make_unique<Node2D>("Doomed");
    orphan->set_parent_node(doomed.get());
    // The node is destroyed while the manager still refers to it. The manager has to notice this
    // and answer with null, not with a dangling pointer.
    doomed.reset();
    EXPECT_EQ(orphan->get_parent_node(), nullptr);
    EXPECT_TRUE(orphan->play_attack_animation(attacker, target, Dict{}, false).done());
}

} // namespace
} // namespace vordane
