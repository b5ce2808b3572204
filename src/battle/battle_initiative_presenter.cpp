// The initiative presenter: screen creation and filling, and the local and server completions.
#include "battle/battle_initiative_presenter.hpp"

#include "battlefield/mech.hpp"
#include "foundation/log.hpp"

#include <algorithm>

namespace vordane {

namespace {

// Shared empty list for the time before set_mechs. It lives as long as the program, so _players
// and _enemies can return it by reference.
const std::vector<Mech*> NO_MECHS;

// Rebuilds the four output lists in parallel: index i describes the same mech in each. Null
// entries are skipped in all four together, so the lists stay equally long. Clearing first means
// that nothing from an earlier fill remains.
void fill_side(const std::vector<Mech*>& mechs, std::vector<std::string>& names, std::vector<bool>& destroyed,
               std::vector<int>& bonuses, std::vector<int>& ids) {
    names.clear();
    destroyed.clear();
    bonuses.clear();
    ids.clear();
    for (const Mech* mech : mechs) {
        if (!mech) continue;
        names.push_back(mech->mech_name);
        destroyed.push_back(mech->is_destroyed);
        bonuses.push_back(BattleInitiativePresenter::tonnage_bonus(mech->tonnage));
        // A mech without a "network_id" is listed with id -1, which keeps its slot in the parallel
        // lists.
        ids.push_back(static_cast<int>(mech->get_meta("network_id", Value(-1)).as_int(-1)));
    }
}

// Each mech with an entry gets it; extra entries and mechs past the shorter list are left alone.
void apply_initiatives(const std::vector<Mech*>& mechs, const Array& values) {
    const size_t count = std::min(mechs.size(), values.size());
    for (size_t i = 0; i < count; ++i)
        if (mechs[i]) mechs[i]->initiative = static_cast<int>(values[i].as_int(mechs[i]->initiative));
}

} // namespace

int BattleInitiativePresenter::tonnage_bonus(int tonnage) {
    // Real division then truncation, as in the rules; over 100 tons the difference is negative and clamps.
    const double bonus = (100.0 - static_cast<double>(tonnage)) / 5.0;
    // For 72 tons the quotient 5.6 is cut to 5. 100 tons gives 0, and 120 tons gives -4, which
    // becomes 0.
    return bonus <= 0.0 ? 0 : static_cast<int>(bonus);
}

void BattleInitiativePresenter::setup(Node* p_parent_node, BattleHud* p_ui,
                                      ScreenFactory p_initiative_screen_scene,
                                      std::function<std::string()> scene_my_team) {
    _parent_node = p_parent_node;
    // The token expires when the parent is freed, and _parent() then returns null instead of a
    // dangling pointer. The HUD pointer has no such token, so it must stay valid for as long as
    // the presenter may use it.
    _parent_life = p_parent_node ? p_parent_node->life_token() : std::weak_ptr<const void>{};
    _ui = p_ui;
    _screen_scene = std::move(p_initiative_screen_scene);
    _scene_my_team = std::move(scene_my_team);
}

void BattleInitiativePresenter::set_mechs(const std::vector<Mech*>& p_player_mechs,
                                          const std::vector<Mech*>& p_enemy_mechs) {
    // Only the addresses are kept, so the next screen sees mechs added later. Never pass temporary
    // lists here.
    player_mechs = &p_player_mechs;
    enemy_mechs = &p_enemy_mechs;
}

const std::vector<Mech*>& BattleInitiativePresenter::_players() const {
    return player_mechs ? *player_mechs : NO_MECHS;
}

const std::vector<Mech*>& BattleInitiativePresenter::_enemies() const {
    return enemy_mechs ? *enemy_mechs : NO_MECHS;
}

// The returned pointer does not own the screen, since the parent node does. Each caller must check
// it for null, then set its own metadata and connect to the result.
InitiativeScreenBase*
BattleInitiativePresenter::create_initiative_screen(const std::vector<Mech*>& my_mechs,
                                                    const std::vector<Mech*>& opponent_mechs) {
    if (_ui) _ui->hide_main_ui();
    Node* parent = _parent();
    if (!parent || !_screen_scene) return nullptr;
    std::unique_ptr<InitiativeScreenBase> made = _screen_scene();
    if (!made) return nullptr;
    // Replaces the layer 1 given by the base constructor before the screen joins the tree.
    made->set_layer(SCREEN_LAYER);
    InitiativeScreenBase* screen = parent->add_child_as(std::move(made));

    // The fallback is chosen for each side separately, so one given list can be combined with one
    // stored list. Both references bind to existing lists without a copy.
    const std::vector<Mech*>& player_side = my_mechs.empty() ? _players() : my_mechs;
    const std::vector<Mech*>& enemy_side = opponent_mechs.empty() ? _enemies() : opponent_mechs;
    fill_side(player_side, screen->player_mech_names, screen->player_mech_destroyed,
              screen->player_mech_bonuses, screen->player_mech_ids);
    fill_side(enemy_side, screen->enemy_mech_names, screen->enemy_mech_destroyed, screen->enemy_mech_bonuses,
              screen->enemy_mech_ids);
    // Deferred so that the caller can finish its setup (metadata, my_team, signal connection)
    // before the labels are drawn.
    screen->call_deferred([screen] { screen->refresh_mech_display(); });
    return screen;
}

// Every call makes a fresh screen with its own one-shot connection, so one screen's result is
// handled at most once.
void BattleInitiativePresenter::show_initiative_screen(bool) {
    InitiativeScreenBase* screen = create_initiative_screen();
    if (screen)
        screen->initiative_complete.connect([this](Dict data) { _on_local_complete(data); }, this,
                                            CONNECT_ONE_SHOT);
}

void BattleInitiativePresenter::show_initiative_screen_multiplayer_new_turn() {
    log_info(LOG_CATEGORY, "Showing initiative screen for new turn (multiplayer)");
    std::vector<Mech*> mine, theirs;
    // Sorts by each mech's own is_player_controlled flag and not by the list it came from. Within
    // a side the order stays that of the stored lists, players before enemies.
    for (const std::vector<Mech*>* side : {&_players(), &_enemies()})
        for (Mech* mech : *side)
            if (mech) (mech->is_player_controlled ? mine : theirs).push_back(mech);
    InitiativeScreenBase* screen = create_initiative_screen(mine, theirs);
    if (!screen) return;
    screen->set_meta("is_multiplayer", true);
    screen->initiative_complete.connect([this](Dict data) { _on_local_complete(data); }, this,
                                        CONNECT_ONE_SHOT);
}

void BattleInitiativePresenter::show_initiative_screen_with_server_result(const Dict& server_result) {
    InitiativeScreenBase* screen = create_initiative_screen();
    if (!screen) return;
    screen->set_meta("server_mode", true);
    screen->set_meta("server_result", server_result);
    // Without the callback, my_team keeps its default "player".
    if (_scene_my_team) screen->my_team = _scene_my_team();
    // The lambda holds its own copy of the server result, because the caller's reference may be
    // gone when the screen finishes. What the screen itself emits is ignored, so the server's
    // numbers stand.
    screen->initiative_complete.connect([this, server_result](Dict) { _on_server_complete(server_result); },
                                        this, CONNECT_ONE_SHOT);
}

void BattleInitiativePresenter::_message(const std::string& text, Color color) {
    if (_ui) _ui->add_combat_message(text, color);
}

void BattleInitiativePresenter::_write_box() {
    _message("", colors::WHITE);
    _message("╔═══════════════════════════════╗", colors::GOLD);
    _message("║     INITIATIVE RESULTS        ║", colors::GOLD);
    _message("╚═══════════════════════════════╝", colors::GOLD);
}

// Stores the data and updates the mechs before emitting, so listeners already find the new totals
// in both places.
void BattleInitiativePresenter::_on_local_complete(const Dict& data) {
    if (_ui) _ui->show_main_ui();
    initiative_data_stored = data;
    // Both keys are required. If either is missing, no mech changes and nothing is logged, but the
    // signal below is still emitted so the battle can go on.
    if (data.has("player_initiatives") && data.has("enemy_initiatives")) {
        apply_initiatives(_players(), data.get("player_initiatives").array_or_empty());
        apply_initiatives(_enemies(), data.get("enemy_initiatives").array_or_empty());
        _write_box();
        _message("", colors::WHITE);
        _message("PLAYER LANCE:", colors::CYAN);
        // Prints the mech's field and not the received value, so a mech without an entry shows the
        // initiative it already had.
        for (const Mech* mech : _players())
            if (mech)
                _message("  • " + mech->mech_name + ": " + std::to_string(mech->initiative), colors::WHITE);
        _message("", colors::WHITE);
        _message("ENEMY FORCE:", colors::RED);
        for (const Mech* mech : _enemies())
            if (mech)
                _message("  • " + mech->mech_name + ": " + std::to_string(mech->initiative),
                         colors::ORANGE_RED);
        _message("", colors::WHITE);
    }
    initiative_complete.emit(data, true);
}

// Unlike the local path, this changes no mech's `initiative`: it logs the two side totals and
// passes the server's data on. Missing totals read as 0 and a missing winner as "?". A
// player_total of 8 with winner "player" logs "Player: 8 (player wins!)".
void BattleInitiativePresenter::_on_server_complete(const Dict& server_result) {
    if (_ui) _ui->show_main_ui();
    initiative_data_stored = server_result;
    _write_box();
    _message("Player: " + std::to_string(server_result.get("player_total").as_int(0)) + " (" +
                 server_result.get("winner").as_string("?") + " wins!)",
             colors::CYAN);
    _message("Enemy: " + std::to_string(server_result.get("enemy_total").as_int(0)), colors::RED);
    initiative_complete.emit(server_result, true);
}

} // namespace vordane
