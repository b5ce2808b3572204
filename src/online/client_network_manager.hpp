// The network service as the whole game runs it: NetworkManager with the faces the lower layers ask of it
// (the board's match seed, the HUD's chat and leave, the account layer's token hand-over, the main menu's
// match check and leave, the battle scene's match and its online components), and the makers of its two
// client-role children, the matchmaking client and the automatic reconnection. The program registers this
// class under the service name "NetworkManager".
//
// The HUD asks for its chat signal by the name chat_message_received(), which here hides the service's
// field of that name: code holding a NetworkManager uses the field, the HUD its own relay of it.
#pragma once

#include "account/network_token_receiver.hpp"
#include "battle/battle_online.hpp"
#include "battlefield/board_services.hpp"
#include "frontend/frontend_services.hpp"
#include "hud/hud_services.hpp"
#include "online/network_manager.hpp"

namespace vordane {

class ClientNetworkManager : public NetworkManager,
                             public MatchSeedSource,
                             public HudNetworkService,
                             public BattleMatchService {
  public:
    ClientNetworkManager();
    ~ClientNetworkManager() override = default;

    // Registers the makers of the matchmaking client and the reconnection manager.
    static void install_children();

    // MatchSeedSource and HudNetworkService (NetworkManager answers the main menu and the account layer).
    bool is_in_match() const override { return NetworkManager::is_in_match(); }
    int64_t get_current_map_seed() const override { return current_map_seed; }
    void disconnect_from_server() override { NetworkManager::disconnect_from_server(); }
    std::string get_local_player_name() const override { return NetworkManager::get_local_player_name(); }
    void send_chat_message(const std::string& text) override { NetworkManager::send_chat_message(text); }
    Signal<std::string, std::string>& chat_message_received() override { return _hud_chat; }

    // BattleMatchService.
    bool match_in_progress() const override { return NetworkManager::is_in_match(); }
    std::string match_team() const override { return get_current_team(); }
    int64_t match_id() const override { return get_current_match_id(); }
    std::string match_opponent_name() const override { return get_opponent_name(); }
    int match_local_peer_id() const override { return get_my_peer_id(); }
    void send_to_server(const std::string& call, const Array& args) override;
    void leave_match() override { NetworkManager::disconnect_from_server(); }
    Signal<>& all_deployed_signal() override { return battle_all_deployed; }
    Signal<int64_t, int64_t, const std::string&>& initiative_waiting_signal() override {
        return initiative_waiting_update;
    }
    Signal<const Dict&>& initiative_result_signal() override { return battle_initiative_result; }
    std::unique_ptr<BattleNetworkClientBase> make_battle_client() override;
    std::unique_ptr<BattleSceneAdapterBase> make_battle_adapter() override;
    std::unique_ptr<BattleNetworkEvents> make_network_handler() override;
    std::unique_ptr<BattleResultPresenter> make_result_presenter(BattleHud* ui) override;
    bool record_match_result(bool won, int xp) override;
    bool record_match_draw(int xp) override;
    std::unique_ptr<Control> make_reconnection_overlay() override;
    Signal<>& link_dropped_signal() override { return _link_dropped; }
    Signal<>& match_rejoined_signal() override { return _match_rejoined; }
    Signal<const std::string&>& match_link_lost_signal() override { return _match_link_lost; }

    // The texts of match_link_lost_signal.
    static constexpr const char* LINK_LOST_TEXT = "Connection to the server lost";
    static constexpr const char* RECONNECTION_CANCELLED_TEXT = "Reconnection cancelled";
    static constexpr const char* REJOIN_REFUSED_TEXT = "Could not rejoin the match: ";

  private:
    // A drop that starts no reconnection (none offered, or one given up earlier that a later drop does
    // not restart) leaves nothing to wait for.
    void _check_drop_without_reconnection();

    Signal<std::string, std::string> _hud_chat;
    Signal<> _link_dropped;
    Signal<> _match_rejoined;
    Signal<const std::string&> _match_link_lost;
};

} // namespace vordane
