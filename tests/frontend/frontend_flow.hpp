// A running front end for tests: a scene tree with the mech bay services and fakes of the account,
// player-data, network and tutorial services, the front end's scenes registered, stand-ins for the
// scenes other layers own (battle, sign-in, server), a window of a chosen size, and helpers that find
// controls in the current scene and press them with synthetic pointer events. The sign-in screen is the
// account layer's own; tests answer for it through its signals.
#pragma once

#include "account/auth_manager.hpp"
#include "account/credential_store.hpp"
#include "account/player_data.hpp"
#include "engine/core/audio_server.hpp"
#include "engine/core/recording_audio_backend.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/item_list.hpp"
#include "engine/core/viewport.hpp"
#include "foundation/audio_manager.hpp"
#include "frontend/frontend_scenes.hpp"
#include "frontend/mech_bay_manager.hpp"
#include "frontend/selected_loadout_manager.hpp"
#include "frontend_fakes.hpp"
#include "rules/lance_data.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace vordane::test {

// What the stand-in battle scene found handed over when it opened.
struct BattleOpened {
    std::string path;
    std::vector<MechData> player_lance;
    std::optional<int> difficulty;
    bool tutorial = false;
};

inline std::optional<BattleOpened>& last_battle() {
    static std::optional<BattleOpened> battle;
    return battle;
}

class StandInBattle : public Node {
  public:
    explicit StandInBattle(std::string path) : Node("BattleScene"), _path(std::move(path)) {}

  protected:
    void _ready() override {
        BattleOpened b;
        b.path = _path;
        b.player_lance = LanceData::load_battle_player_lance(get_tree(), nullptr);
        if (BattleHandOver* hand_over = find_battle_hand_over(get_tree()))
            b.difficulty = hand_over->chosen_ai_difficulty();
        if (MechBayManager* bay = MechBayManager::find(get_tree())) b.tutorial = bay->is_tutorial();
        last_battle() = b;
    }

  private:
    std::string _path;
};

class StandInServer : public Node {
  public:
    StandInServer() : Node("ServerMain") {}
};

inline void register_stand_in_scenes() {
    register_frontend();
    SceneRegistry::register_scene(BATTLE_SCENE_SIMPLE,
                                  [] { return std::make_unique<StandInBattle>(BATTLE_SCENE_SIMPLE); });
    SceneRegistry::register_scene(BATTLE_SCENE, [] { return std::make_unique<StandInBattle>(BATTLE_SCENE); });
    SceneRegistry::register_scene(SERVER_MAIN_SCENE, [] { return std::make_unique<StandInServer>(); });
}

// Keys for the remembered session, kept in memory so tests never touch the configuration folder.
class MemoryKeys : public CredentialStore {
  public:
    std::optional<std::vector<uint8_t>> get_key(const std::string& name) override {
        auto it = keys.find(name);
        return it == keys.end() ? std::nullopt : std::optional<std::vector<uint8_t>>(it->second);
    }
    bool store_key(const std::string& name, const std::vector<uint8_t>& key) override {
        keys[name] = key;
        return true;
    }
    std::map<std::string, std::vector<uint8_t>> keys;
};

struct FlowOptions {
    bool account = true;
    bool signed_in = true;
    bool tutorial = true;
    bool audio = false;
    // The account layer's own AuthManager (offline, keys in memory) and PlayerData instead of fakes.
    bool real_accounts = false;
    int width = 1280;
    int height = 720;
};

class Flow {
  public:
    explicit Flow(FlowOptions options = {}) {
        for (const std::string& name : UserDir::list(UserDir::root()))
            UserDir::remove(UserDir::root() + "/" + name);
        Host::get().set_display_available(true, "x11");
        Viewport::main().set_size(options.width, options.height);
        register_stand_in_scenes();
        last_battle().reset();
        SceneTree& tree = *h.tree;
        if (options.real_accounts) {
            auth = static_cast<AuthManager*>(tree.add_service(std::make_unique<AuthManager>(keys)));
            data = static_cast<PlayerData*>(tree.add_service(std::make_unique<PlayerData>()));
        } else if (options.account) {
            account = static_cast<FakeAccount*>(tree.add_service(std::make_unique<FakeAccount>()));
            account->authenticated = options.signed_in;
            account->user =
                Dict{{"username", "Ana"}, {"elo_rating", 1200}, {"c_bills", 2500}, {"user_id", "u-1"}};
        }
        if (!options.real_accounts)
            player = static_cast<FakePlayerData*>(tree.add_service(std::make_unique<FakePlayerData>()));
        network = static_cast<FakeNetwork*>(tree.add_service(std::make_unique<FakeNetwork>()));
        if (options.audio) {
            AudioServer::get().reset();
            AudioServer::get().install_backend(std::make_unique<RecordingAudioBackend>());
            audio = static_cast<AudioManager*>(tree.add_service(std::make_unique<AudioManager>()));
        }
        if (options.tutorial)
            tutorial = static_cast<FakeTutorial*>(tree.add_service(std::make_unique<FakeTutorial>()));
        bay = static_cast<MechBayManager*>(tree.add_service(std::make_unique<MechBayManager>()));
        selection = static_cast<SelectedLoadoutManager*>(
            tree.add_service(std::make_unique<SelectedLoadoutManager>()));
    }
    ~Flow() {
        h.tree.reset();
        if (audio != nullptr) AudioServer::get().reset();
        Host::get().set_display_available(false);
        Viewport::main().set_size(1280, 720);
    }

    // Opens a scene and runs two frames, so it exists and is laid out.
    void open(const std::string& path) {
        h.tree->change_scene_to_file(path);
        frames(2);
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.advance(1.0 / 60.0);
    }
    Node* scene() const { return h.tree->current_scene(); }
    template <class T> T* scene_as() const { return dynamic_cast<T*>(scene()); }

    // A visible control of that name in the current scene (popups included).
    template <class T = Control> T* find(const std::string& name) const { return find_in<T>(scene(), name); }
    template <class T = Control> static T* find_in(Node* root, const std::string& name) {
        if (root == nullptr) return nullptr;
        Node* n = root->find_child(name, true);
        return dynamic_cast<T*>(n);
    }

    // Presses and releases the left button over the control, then runs a frame.
    void press(const Control* control, MouseButton button = MouseButton::LEFT) {
        ASSERT_NE(control, nullptr);
        click(*h.tree, *control, button);
        frames(1);
    }
    void press(const std::string& name) { press(find(name)); }
    // A row of a list, where it is drawn.
    void press_row(const ItemList* list, int row, MouseButton button = MouseButton::LEFT) {
        ASSERT_NE(list, nullptr);
        ASSERT_LT(row, list->get_item_count());
        Rect2 r = list->get_item_rect(row);
        Vector2 at = list->get_global_rect().position + r.center();
        InputEvent down = InputEvent::mouse_button(button, at, true);
        h.tree->push_input(down);
        InputEvent up = InputEvent::mouse_button(button, at, false);
        h.tree->push_input(up);
        frames(1);
    }
    void type(const std::string& text) {
        InputEvent e;
        e.type = InputEvent::Type::TEXT;
        e.text = text;
        h.tree->push_input(e);
        frames(1);
    }
    void key(int code) {
        InputEvent down = InputEvent::key(code, true);
        h.tree->push_input(down);
        InputEvent up = InputEvent::key(code, false);
        h.tree->push_input(up);
        frames(1);
    }

    TreeHarness h;
    FakeAccount* account = nullptr;
    FakePlayerData* player = nullptr;
    std::shared_ptr<MemoryKeys> keys = std::make_shared<MemoryKeys>();
    AuthManager* auth = nullptr;
    PlayerData* data = nullptr;
    FakeNetwork* network = nullptr;
    FakeTutorial* tutorial = nullptr;
    AudioManager* audio = nullptr;
    MechBayManager* bay = nullptr;
    SelectedLoadoutManager* selection = nullptr;
};

} // namespace vordane::test
