#include "online/client_network_manager.hpp"

#include "account/auth_manager.hpp"
#include "engine/core/scene_tree.hpp"
#include "online/battle_network_handler.hpp"
#include "online/battle_scene_adapter.hpp"
#include "online/matchmaking_client.hpp"
#include "online/network_battle_client.hpp"
#include "online/reconnection_manager.hpp"

namespace vordane {

ClientNetworkManager::ClientNetworkManager() {
    NetworkManager::chat_message_received.connect(
        [this](const std::string& sender, const std::string& message) { _hud_chat.emit(sender, message); },
        this);
    // The sign-in service takes the backend's refusal of its token and signs out.
    api_session_expired.connect(
        [this] {
            SceneTree* tree = get_tree();
            Node* auth = tree ? tree->get_service(AuthManager::SERVICE_NAME) : nullptr;
            if (auth && !dynamic_cast<NetworkSessionListener*>(auth))
                if (auto* manager = dynamic_cast<AuthManager*>(auth)) manager->_on_network_session_expired();
        },
        this);
}

void ClientNetworkManager::install_children() {
    NetworkManager::set_child_factories(NetworkChildFactories{
        [] { return std::make_unique<MatchmakingClient>(); },
        [] { return std::make_unique<ReconnectionManager>(); },
    });
}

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

} // namespace vordane
