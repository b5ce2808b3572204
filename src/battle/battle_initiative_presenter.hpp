// Stands between the battle scene and the initiative roll screen: each round it hides the battle's main
// interface, puts a fresh screen on top of the battle with the mechs' names, destroyed flags, tonnage
// bonuses and server ids, and on the screen's result shows the interface again, keeps the result, writes
// every mech's total into its `initiative`, logs the results and reports through initiative_complete.
//
// The screen itself is built elsewhere; the presenter sees it through InitiativeScreenBase and creates it
// with a factory (the screen "scene"). Without a HUD nothing is hidden, shown or logged.
#pragma once

#include "battle/battle_hud.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/math_types.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vordane {

class Mech;

// What the presenter writes into and hears from an initiative roll screen.
class InitiativeScreenBase : public CanvasLayer {
  public:
    explicit InitiativeScreenBase(std::string name = "InitiativeScreen") : CanvasLayer(std::move(name), 1) {}

    std::vector<std::string> player_mech_names, enemy_mech_names;
    std::vector<bool> player_mech_destroyed, enemy_mech_destroyed;
    std::vector<int> player_mech_bonuses, enemy_mech_bonuses;
    std::vector<int> player_mech_ids, enemy_mech_ids;
    std::string my_team = "player";

    // The roll's result (an initiative screen result dictionary).
    Signal<Dict> initiative_complete;

    // Labels the slots from the inputs.
    virtual void refresh_mech_display() {}
};

class BattleInitiativePresenter : public Object {
  public:
    static constexpr int SCREEN_LAYER = 100;
    static constexpr const char* LOG_CATEGORY = "Match";

    using ScreenFactory = std::function<std::unique_ptr<InitiativeScreenBase>()>;

    BattleInitiativePresenter() = default;
    ~BattleInitiativePresenter() override = default;

    // (data, is_first_battle): always true.
    Signal<Dict, bool> initiative_complete;

    // The battle scene's lists, shared; empty until set_mechs.
    const std::vector<Mech*>* player_mechs = nullptr;
    const std::vector<Mech*>* enemy_mechs = nullptr;
    Dict initiative_data_stored;

    // `scene_my_team`: the battle scene's my_team, for the server-result path; empty slot: the scene has
    // no such field. The parent must outlive the presenter's use of it (it is watched for freeing).
    void setup(Node* p_parent_node, BattleHud* p_ui, ScreenFactory p_initiative_screen_scene,
               std::function<std::string()> scene_my_team = {});
    void set_mechs(const std::vector<Mech*>& p_player_mechs, const std::vector<Mech*>& p_enemy_mechs);

    // Null without a parent or a screen factory. Empty lists stand for the stored ones.
    InitiativeScreenBase* create_initiative_screen(const std::vector<Mech*>& my_mechs = {},
                                                   const std::vector<Mech*>& opponent_mechs = {});
    void show_initiative_screen(bool is_multiplayer = false);
    void show_initiative_screen_multiplayer_new_turn();
    void show_initiative_screen_with_server_result(const Dict& server_result);

    const Dict& get_stored_initiative() const { return initiative_data_stored; }
    void clear_initiative_data() { initiative_data_stored = Dict{}; }

    // max(0, int((100 - tonnage) / 5)).
    static int tonnage_bonus(int tonnage);

  private:
    Node* _parent() const { return _parent_life.expired() ? nullptr : _parent_node; }
    void _message(const std::string& text, Color color);
    void _write_box();
    void _on_local_complete(const Dict& data);
    void _on_server_complete(const Dict& server_result);
    const std::vector<Mech*>& _players() const;
    const std::vector<Mech*>& _enemies() const;

    Node* _parent_node = nullptr;
    std::weak_ptr<const void> _parent_life;
    BattleHud* _ui = nullptr;
    ScreenFactory _screen_scene;
    std::function<std::string()> _scene_my_team;
};

} // namespace vordane
