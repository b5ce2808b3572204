// A battle HUD that plays the player's side the way a person does through the real HUD: it taps hexes on
// the map with synthetic pointer events at their screen positions (deployment hexes, destinations,
// targets), presses the initiative screen's buttons with pointer events, answers the dialogs and
// selectors with the calls the HUD's buttons make (movement type, ✓ of "Confirm Movement", a facing 0.1 s
// after the choice, FIRE with the weapons in range, a physical attack) and presses END in the "End"
// phase. It records every HUD call like RecordingBattleHud and makes plain stand-ins of the widgets the
// scene places (banner, end screen) so their paths run.
#pragma once

#include "battle/battle_ai.hpp"
#include "battle/battle_scene.hpp"
#include "battle/initiative_screen.hpp"
#include "battle/support/recording_battle_hud.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/viewport.hpp"
#include "rules/facing_system.hpp"
#include "rules/line_of_sight.hpp"
#include "rules/movement_system.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vordane::test {

// The banner as a plain label.
class TestBanner : public ActiveMechIndicatorBase {
  public:
    TestBanner() : ActiveMechIndicatorBase("ActiveMechIndicator") {}
    std::string shown;
    bool hidden = false;
    void show_for_unit(const std::string& unit_name, bool) override {
        shown = "► " + unit_name + " ACTIVE ◄";
        auto label = std::make_unique<Label>("Text", shown);
        label->add_theme_font_size_override("font_size", 22);
        label->add_theme_color_override("font_color", colors::GOLD);
        label->set_position({20, 200});
        label->set_size({400, 40});
        add_child(std::move(label));
    }
    void hide_indicator() override {
        hidden = true;
        hide();
    }
};

// The end screen as a dark full-view panel with the verdict.
class TestEndScreen : public BattleEndScreenBase {
  public:
    TestEndScreen() : BattleEndScreenBase("BattleEndScreen") {}
    bool won = false;
    std::string winner, loser, reason;
    std::optional<BattleStatsSummary> stats;
    int setups = 0;
    void setup(const std::optional<BattleStatsSummary>& summary, bool player_won, const std::string& w,
               const std::string& l, const std::string& r) override {
        ++setups;
        stats = summary;
        won = player_won;
        winner = w;
        loser = l;
        reason = r;
        const Vector2 view = Viewport::main().get_size();
        set_position({0, 0});
        set_size(view);
        auto tint = std::make_unique<ColorRect>("Tint", Color{0.02f, 0.03f, 0.05f, 0.82f});
        tint->set_size(view);
        add_child(std::move(tint));
        auto text = std::make_unique<Label>("Verdict",
                                            std::string(won ? "VICTORY" : "DEFEAT") + "\nWinner: " + w +
                                                "\nTurns: " + std::to_string(summary ? summary->turns : 0));
        text->add_theme_font_size_override("font_size", 40);
        text->add_theme_color_override("font_color", won ? colors::GOLD : colors::RED);
        text->set_horizontal_alignment(HorizontalAlignment::CENTER);
        text->set_position({0, view.y * 0.3f});
        text->set_size({view.x, view.y * 0.4f});
        add_child(std::move(text));
    }
};

class BattlePlayerDriver : public RecordingBattleHud {
  public:
    BattlePlayerDriver() {
        banner_factory = [] { return std::make_unique<TestBanner>(); };
        end_screen_factory = [] { return std::make_unique<TestEndScreen>(); };
    }

    // Off: the driver only records (a test then plays by hand).
    bool playing = true;
    // Off: the driver deploys and rolls initiative, and leaves the activations and END to the test.
    bool play_turns = true;
    // On: the initiative screen's START is left unpressed (the results stay on screen).
    bool hold_initiative_start = false;
    // Taps at most this often (the scene drops taps less than 150 ms apart).
    double tap_interval = 0.25;
    // An own activation with nothing left to do for this long is ended with END.
    double stuck_after = 6.0;
    int taps = 0;
    int end_presses = 0;
    int initiative_buttons_pressed = 0;
    // Facing chosen for each deployed unit (0 = north, towards the enemy's edge).
    int deployment_facing = 0;
    // Called at every own activation the driver starts on.
    std::function<void(Mech*)> on_own_activation;

    BattleScene* battle() const { return dynamic_cast<BattleScene*>(scene); }

    // A left click at a screen position, as pressed and released by a person.
    void click_at(Vector2 screen) {
        SceneTree* tree = get_tree();
        InputEvent press = InputEvent::mouse_button(MouseButton::LEFT, screen, true);
        tree->push_input(press);
        InputEvent release = InputEvent::mouse_button(MouseButton::LEFT, screen, false);
        tree->push_input(release);
        ++taps;
    }
    Vector2 screen_of(HexCoord hex) const {
        BattleScene* b = battle();
        return b->camera->world_to_screen(b->hex_grid->get_global_position() +
                                          b->hex_grid->hex_to_pixel(hex));
    }
    void tap_hex(HexCoord hex) {
        click_at(screen_of(hex));
        _wait = tap_interval;
    }
    void click_button(Button* button) {
        const Rect2 r = button->get_global_rect();
        click_at(r.position + r.size * 0.5f);
        _wait = tap_interval;
    }

    // --- The HUD's answers ---
    void attach_battle_scene(BattleHudHost& host) override {
        RecordingBattleHud::attach_battle_scene(host);
        _subscribe_later();
    }
    void show_facing_selector(Vector2 p, HexCoord hex) override {
        RecordingBattleHud::show_facing_selector(p, hex);
        if (playing) _choose_facing_later(deployment_facing);
    }
    void show_facing_selector_with_current(Vector2 p, int current, int mp, HexCoord hex) override {
        RecordingBattleHud::show_facing_selector_with_current(p, current, mp, hex);
        if (playing && play_turns) _choose_facing_later(_facing_towards_enemy(current, mp));
    }
    void show_confirmation_dialog(const std::string& title, const std::string& message,
                                  std::function<void()> ok, std::function<void()> cancel) override {
        RecordingBattleHud::show_confirmation_dialog(title, message, std::move(ok), std::move(cancel));
        if (playing && play_turns) _later(0.1, [this] { press_confirm(); });
    }
    void show_weapon_selector(Mech* attacker, Mech* target, int range) override {
        RecordingBattleHud::show_weapon_selector(attacker, target, range);
        if (!playing || !play_turns) return;
        _later(0.1, [this, attacker, target, range] {
            std::vector<int> indices = BattleAI::heat_managed_weapons(*attacker, range);
            if (indices.empty()) {
                add_combat_message("Weapon attack cancelled", colors::GRAY);
                _press_end();
                return;
            }
            scene->execute_weapon_attack(attacker, target, indices, range);
        });
    }
    void show_physical_attack_options(Mech* attacker, Mech* target) override {
        RecordingBattleHud::show_physical_attack_options(attacker, target);
        if (!playing || !play_turns) return;
        _later(0.1, [this, attacker, target] {
            scene->execute_physical_attack(attacker, target,
                                           attacker->tonnage >= 60 ? "kick" : "punch_right");
        });
    }

    // Events the HUD's own listeners on the sequencer saw, after the scene's (for the order test).
    std::vector<std::string> listener_events;
    // Hooks at the moment the HUD's listener hears an activation, and the scene refreshes the unit panel.
    std::function<void(Mech*)> on_listener_unit_activated;
    std::function<void(Mech*)> on_update_unit_info;
    void update_unit_info(Mech* unit) override {
        RecordingBattleHud::update_unit_info(unit);
        if (on_update_unit_info) on_update_unit_info(unit);
    }

  protected:
    void _process(double delta) override {
        _wait -= delta;
        _stuck += delta;
        BattleScene* b = battle();
        if (!playing || !b || b->is_battle_over()) return;
        if (_press_initiative_buttons(*b)) return;
        if (_wait > 0.0) return;
        if (b->deployment_phase) {
            _deploy(*b);
            return;
        }
        TurnManager* tm = b->turn_manager;
        if (!tm || !play_turns) return;
        if (tm->is_waiting_for_next_round()) {
            _press_end();
            return;
        }
        const uint64_t open = tm->get_open_activation();
        Mech* unit = tm->get_active_unit();
        if (open == 0 || !unit || !b->_is_player_unit(unit)) return;
        if (open != _activation) {
            _activation = open;
            _stage = 0;
            _stuck = 0.0;
            if (on_own_activation) on_own_activation(unit);
        }
        _act(*b, *tm, *unit);
    }

  private:
    void _later(double seconds, std::function<void()> fn) {
        std::weak_ptr<const void> life = life_token();
        get_tree()->create_timer(seconds)->timeout.connect([life, fn = std::move(fn)] {
            if (!life.expired()) fn();
        });
    }
    void _subscribe_later() {
        // The real HUD subscribes to the sequencer one frame after it enters the tree.
        std::weak_ptr<const void> life = life_token();
        get_tree()->process_frame_signal.connect(
            [this, life] {
                if (life.expired() || !scene) return;
                TurnManager* tm = scene->get_turn_manager();
                if (!tm) return;
                tm->unit_activated.connect(
                    [this](Mech* m) {
                        listener_events.push_back("unit_activated " + m->mech_name);
                        if (on_listener_unit_activated) on_listener_unit_activated(m);
                    },
                    this);
                tm->phase_changed.connect([this](std::string p) { listener_events.push_back("phase " + p); },
                                          this);
            },
            this, CONNECT_ONE_SHOT);
    }
    void _choose_facing_later(int facing) {
        // As the HUD does it: the ignore timer, the selector hidden, 0.1 s, then the scene.
        scene->start_ignore_click_timer(200);
        facing_selector_visible = false;
        _later(0.1, [this, facing] { scene->on_facing_selected(facing); });
    }
    void _press_end() {
        if (!scene || !scene->can_end_current_activation()) return;
        ++end_presses;
        _wait = tap_interval;
        scene->end_current_activation();
    }
    bool _press_initiative_buttons(BattleScene& b) {
        auto* screen = dynamic_cast<InitiativeScreen*>(b.get_node_or_null("InitiativeScreen"));
        if (!screen) return false;
        if (_wait > 0.0) return true;
        if (screen->roll_button && screen->roll_button->is_visible() && !screen->roll_button->is_disabled()) {
            click_button(screen->roll_button);
            ++initiative_buttons_pressed;
        } else if (!hold_initiative_start && screen->continue_button &&
                   screen->continue_button->is_visible() && !screen->continue_button->is_disabled() &&
                   !screen->is_rolling && screen->continue_button->get_modulate().a > 0.99f) {
            click_button(screen->continue_button);
            ++initiative_buttons_pressed;
        }
        return true;
    }
    void _deploy(BattleScene& b) {
        Mech* current = b.state().current_deploying_mech;
        if (!current || current->get_team() != "player" || facing_selector_visible) return;
        const std::vector<HexCoord>& hexes = b.state().valid_deployment_hexes;
        // Spread along the zone: every third free hex from the middle.
        std::vector<HexCoord> free;
        for (HexCoord h : hexes)
            if (!b.hex_grid->get_unit(h)) free.push_back(h);
        if (free.empty()) return;
        tap_hex(free[(free.size() / 2 + 3 * b.player_mechs.size()) % free.size()]);
    }
    Mech* _nearest_enemy(const BattleScene& b, HexCoord from) const {
        Mech* best = nullptr;
        int best_d = std::numeric_limits<int>::max();
        for (Mech* e : b.enemy_mechs) {
            if (!e || e->is_destroyed) continue;
            const int d = hex_distance(from, e->hex_position);
            if (d < best_d) {
                best = e;
                best_d = d;
            }
        }
        return best;
    }
    int _facing_towards_enemy(int current, int mp) const {
        BattleScene* b = battle();
        Mech* unit = b ? b->selected_unit() : nullptr;
        Mech* enemy = unit ? _nearest_enemy(*b, unit->hex_position) : nullptr;
        if (!enemy || current < 0) return current < 0 ? 0 : current;
        int best = current;
        int best_d = std::numeric_limits<int>::max();
        for (int f = 0; f < 6; ++f) {
            if (MovementSystem::get_rotation_cost(current, f) > mp) continue;
            const HexCoord ahead =
                unit->hex_position + FacingSystem::FACING_DIRECTIONS[static_cast<size_t>(f)];
            const int d = hex_distance(ahead, enemy->hex_position);
            if (d < best_d) {
                best = f;
                best_d = d;
            }
        }
        return best;
    }
    void _act(BattleScene& b, TurnManager& tm, Mech& unit) {
        if (_stuck > stuck_after) {
            _stuck = 0.0;
            _press_end();
            return;
        }
        switch (tm.current_phase) {
        case GameEnums::TurnPhase::MOVEMENT:
            if (_stage == 0 && movement_selector_unit == &unit) {
                const int type = unit.jump_mp > 0 && (_activation % 3 == 0) ? 3 : 2;
                movement_selector_unit = nullptr;
                scene->select_movement_type(type);
                _stage = 1;
                _wait = tap_interval;
            } else if (_stage == 1 && !b.state().reachable_hexes.empty()) {
                // Somewhere an enemy can be shot from, closest first; failing that, closer to the nearest.
                // Distances walk around water and cliffs: the board's path to a hex next to an enemy.
                auto score = [&](HexCoord h) {
                    int best = 100000;
                    bool sees = false;
                    for (Mech* e : b.enemy_mechs) {
                        if (!e || e->is_destroyed) continue;
                        if (LineOfSight::can_shoot(*b.hex_grid, h, e->hex_position)) sees = true;
                        if (hex_distance(h, e->hex_position) <= 1) {
                            best = std::min(best, 1);
                            continue;
                        }
                        for (HexCoord n : b.hex_grid->get_neighbors(e->hex_position)) {
                            if (b.hex_grid->get_unit(n) && n != unit.hex_position) continue;
                            const std::vector<HexCoord> path = b.hex_grid->find_path(h, n);
                            if (!path.empty()) best = std::min(best, static_cast<int>(path.size()));
                        }
                    }
                    return (sees ? 0 : 1000) + best;
                };
                HexCoord best = unit.hex_position;
                int best_score = score(best);
                for (HexCoord h : b.state().reachable_hexes) {
                    if (b.hex_grid->get_unit(h)) continue;
                    const int sc = score(h);
                    if (sc < best_score) {
                        best = h;
                        best_score = sc;
                    }
                }
                if (best == unit.hex_position) {
                    _press_end();
                } else {
                    tap_hex(best);
                }
                _stage = 2;
            }
            break;
        case GameEnums::TurnPhase::WEAPON_ATTACK:
            if (_stage == 0 && !b.target_hexes().empty()) {
                tap_hex(b.target_hexes().front());
                _stage = 1;
            }
            break;
        case GameEnums::TurnPhase::PHYSICAL_ATTACK:
            if (_stage == 0 && !b.physical_target_hexes().empty()) {
                tap_hex(b.physical_target_hexes().front());
                _stage = 1;
            }
            break;
        default:
            break;
        }
    }

    double _wait = 0.0;
    double _stuck = 0.0;
    uint64_t _activation = 0;
    int _stage = 0;
};

} // namespace vordane::test
