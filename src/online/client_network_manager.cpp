/*
 * Joins the network service to the battle scene and the HUD. The constructor relays the service's
 * chat, reconnection and rejoin signals into the signals those layers listen on, and reports a
 * lost link when a drop leads to no reconnection. The makers hand the battle its online components
 * through base interfaces, with a bridge that adapts the presenter of online results to whichever
 * HUD is in use. Match results go to the player data service, found through the scene tree when a
 * match is recorded.
 */
#include "online/client_network_manager.hpp"

#include "account/player_data.hpp"
#include "engine/core/scene_tree.hpp"
#include "foundation/log.hpp"
#include "hud/battle_ui.hpp"
#include "hud/combat_result_presenter.hpp"
#include "online/battle_network_handler.hpp"
#include "online/battle_scene_adapter.hpp"
#include "online/matchmaking_client.hpp"
#include "online/network_battle_client.hpp"
#include "online/reconnection_manager.hpp"
#include "online/reconnection_ui.hpp"

namespace vordane {

namespace {

// The battle's presenter interface over the HUD's own presenter of online results, or over one of its own
// that writes into a HUD of another kind.
class ResultPresenterBridge : public BattleResultPresenter {
  public:
    // Borrows the presenter of a BattleUI if there is one. The cast gives null for another kind of
    // HUD and for a null `ui`, so both go on to the fallback below. The HUD must outlive the
    // bridge: the borrowed presenter and the fallback's callback are both held by raw pointer.
    explicit ResultPresenterBridge(BattleHud* ui) {
        if (auto* battle_ui = dynamic_cast<BattleUI*>(ui))
            _presenter = battle_ui->get_combat_result_presenter();
        // Also taken when a BattleUI hands back no presenter, so `_presenter` is set on every path
        // and the forwarding methods can use it unchecked.
        if (!_presenter) {
            _own = std::make_unique<CombatResultPresenter>([ui](const std::string& text, const Color& color) {
                if (ui) ui->add_combat_message(text, color);
            });
            _presenter = _own.get();
        }
    }
    void present_weapon_fire_result(const std::string& attacker_name, const std::string& target_name,
                                    const Array& weapon_results, int total_heat, int attacker_heat,
                                    bool target_destroyed, CanvasItem* target_node) override {
        _presenter->present_weapon_fire_result(attacker_name, target_name, weapon_results, total_heat,
                                               attacker_heat, target_destroyed, target_node);
    }
    void present_physical_attack_result(const std::string& attacker_name, const std::string& target_name,
                                        const std::string& attack_type, const Dict& attack_result,
                                        bool target_destroyed, CanvasItem* target_node) override {
        _presenter->present_physical_attack_result(attacker_name, target_name, attack_type, attack_result,
                                                   target_destroyed, target_node);
    }
    void present_heat_phase_result(const std::string& mech_name, int initial_heat, int final_heat,
                                   int dissipated, bool shutdown) override {
        _presenter->present_heat_phase_result(mech_name, initial_heat, final_heat, dissipated, shutdown);
    }
    void present_heat_phase_separator() override { _presenter->present_heat_phase_separator(); }
    void present_battle_end(bool i_won, const std::string& reason) override {
        _presenter->present_battle_end(i_won, reason);
    }
    void show_destruction_effect(CanvasItem* target) override { _presenter->show_destruction_effect(target); }

  private:
    // Filled only in the fallback case; otherwise the presenter belongs to the HUD and must not be
    // deleted here.
    std::unique_ptr<CombatResultPresenter> _own;
    CombatResultPresenter* _presenter = nullptr;
};

} // namespace

ClientNetworkManager::ClientNetworkManager() {
    // The qualified name picks the base class's signal field; unqualified, it would find this
    // class's method of the same name.
    NetworkManager::chat_message_received.connect(
        [this](const std::string& sender, const std::string& message) { _hud_chat.emit(sender, message); },
        this);
    reconnection_started.connect([this] { _link_dropped.emit(); }, this);
    // Failure, cancellation and a refused rejoin end in one signal and differ only in the text, so
    // the battle scene needs a single handler for a match that cannot go on.
    reconnection_failed.connect([this] { _match_link_lost.emit(LINK_LOST_TEXT); }, this);
    reconnection_cancelled.connect([this] { _match_link_lost.emit(RECONNECTION_CANCELLED_TEXT); }, this);
    match_rejoined.connect([this](const Dict&) { _match_rejoined.emit(); }, this);
    // The reason is appended to the fixed text: "match ended" becomes "Could not rejoin the match:
    // match ended".
    match_rejoin_failed.connect(
        [this](const std::string& reason) { _match_link_lost.emit(REJOIN_REFUSED_TEXT + reason); }, this);
    // The reconnection manager answers the same signal; its decision is read once it has run.
    server_disconnected.connect([this] { call_deferred([this] { _check_drop_without_reconnection(); }); },
                                this);
}

// Runs deferred after a drop. While a reconnection is under way it stays silent, since the failed
// or cancelled signal reports the outcome; it also stays silent if the state has moved on from
// DISCONNECTED by then.
void ClientNetworkManager::_check_drop_without_reconnection() {
    if (!is_reconnecting() && connection_state == ConnectionState::DISCONNECTED)
        _match_link_lost.emit(LINK_LOST_TEXT);
}

std::unique_ptr<Control> ClientNetworkManager::make_reconnection_overlay() {
    return std::make_unique<ReconnectionUI>();
}

// Needs no instance, as the makers are stored through a static call. They are given by position,
// matchmaking first, so their order must follow the fields of NetworkChildFactories.
void ClientNetworkManager::install_children() {
    NetworkManager::set_child_factories(NetworkChildFactories{
        [] { return std::make_unique<MatchmakingClient>(); },
        [] { return std::make_unique<ReconnectionManager>(); },
    });
}

// Callers name a call but no peer; the destination is filled in here.
void ClientNetworkManager::send_to_server(const std::string& call, const Array& args) {
    send_call(server_peer_id, call, args);
}

std::unique_ptr<BattleNetworkClientBase> ClientNetworkManager::make_battle_client() {
    return std::make_unique<NetworkBattleClient>();
}

std::unique_ptr<BattleSceneAdapterBase> ClientNetworkManager::make_battle_adapter() {
    return std::make_unique<BattleSceneAdapter>();
}

std::unique_ptr<BattleNetworkEvents> ClientNetworkManager::make_network_handler() {
    return std::make_unique<BattleNetworkHandler>();
}

std::unique_ptr<BattleResultPresenter> ClientNetworkManager::make_result_presenter(BattleHud* ui) {
    return std::make_unique<ResultPresenterBridge>(ui);
}

// Returns false with nothing recorded when this node is outside a tree or the tree has no
// PlayerData service, so the caller can tell that the XP was not added.
bool ClientNetworkManager::record_match_result(bool won, int xp) {
    SceneTree* tree = get_tree();
    auto* data = tree ? tree->get_service_as<PlayerData>(PlayerData::SERVICE_NAME) : nullptr;
    if (!data) {
        log_warning("Combat", "No player data: the match result is not recorded");
        return false;
    }
    data->record_match_result(won);
    data->add_xp(xp);
    return true;
}

// A draw has its own path because the `won` flag of record_match_result can express only two
// outcomes. The failure rule is the same.
bool ClientNetworkManager::record_match_draw(int xp) {
    SceneTree* tree = get_tree();
    auto* data = tree ? tree->get_service_as<PlayerData>(PlayerData::SERVICE_NAME) : nullptr;
    if (!data) {
        log_warning("Combat", "No player data: the match result is not recorded");
        return false;
    }
    data->record_draw();
    data->add_xp(xp);
    return true;
}

} // namespace vordane
