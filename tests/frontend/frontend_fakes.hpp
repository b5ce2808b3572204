// Stand-ins for the services the front end reaches by name (account, player data, network, tutorial),
// recording what the screens asked of them, and a small helper that clicks a control where it is drawn.
#pragma once

#include "engine/core/input_event.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/control.hpp"
#include "engine/core/user_dir.hpp"
#include "frontend/frontend_services.hpp"

#include <string>
#include <vector>

namespace vordane::test {

class FakeAccount : public Node, public AccountService {
  public:
    FakeAccount() : Node("AuthManager") {}
    bool is_authenticated() const override { return authenticated; }
    Dict get_current_user() const override { return user; }
    void login_as_guest() override { calls.push_back("login_as_guest"); }
    void logout() override {
        calls.push_back("logout");
        authenticated = false;
    }
    bool authenticated = false;
    Dict user;
    std::vector<std::string> calls;
};

class FakePlayerData : public Node, public PlayerDataService {
  public:
    FakePlayerData() : Node("PlayerData") {}
    void load_offline_data() override {
        calls.push_back("load_offline_data");
        loaded = true;
    }
    void load_player_data(const std::string& user_id) override {
        calls.push_back("load_player_data:" + user_id);
        loaded = true;
    }
    bool on_logout() override {
        calls.push_back("on_logout");
        loaded = false;
        progress.reset();
        return logout_saves;
    }
    std::optional<ProgressSummary> progress_summary() const override { return progress; }
    Dict* saved_loadouts_mirror() override { return loaded ? &mirror : nullptr; }
    void save_loadout(const std::string& mech_key, const Dict& entry, int slot) override {
        calls.push_back("save_loadout:" + mech_key + ":" + std::to_string(slot));
        Array& list =
            mirror[mech_key].is_array() ? mirror[mech_key].array() : (mirror[mech_key] = Array{}).array();
        while (static_cast<int>(list.size()) <= slot)
            list.push_back(Dict{});
        list[static_cast<size_t>(slot)] = entry;
        ++dirty_marks;
    }
    void mark_dirty_mech_bay() override { ++dirty_marks; }
    bool loaded = false;
    // What on_logout reports: whether the save on the way out was written.
    bool logout_saves = true;
    std::optional<ProgressSummary> progress;
    Dict mirror;
    int dirty_marks = 0;
    std::vector<std::string> calls;
};

class FakeNetwork : public Node, public MatchConnectionService {
  public:
    FakeNetwork() : Node("NetworkManager") {}
    bool is_in_match() const override { return in_match; }
    void disconnect_from_server() override {
        calls.push_back("disconnect_from_server");
        in_match = false;
    }
    bool in_match = false;
    std::vector<std::string> calls;
};

class FakeTutorial : public Node, public FrontendTutorialService {
  public:
    FakeTutorial() : Node("TutorialManager") {}
    void skip_tutorial() override { ++skips; }
    int skips = 0;
};

// A left click (press and release) at the centre of the control as it is laid out on screen.
inline void click(SceneTree& tree, const Control& control, MouseButton button = MouseButton::LEFT) {
    Vector2 at = control.get_global_rect().center();
    InputEvent down = InputEvent::mouse_button(button, at, true);
    tree.push_input(down);
    InputEvent up = InputEvent::mouse_button(button, at, false);
    tree.push_input(up);
}

// Every integer of a value turned into a real, as a JSON round trip of the player save leaves it.
inline void whole_numbers_as_reals(Value& v) {
    if (v.is_int()) {
        v = Value(static_cast<double>(v.as_int()));
    } else if (v.is_array()) {
        for (Value& item : v.array())
            whole_numbers_as_reals(item);
    } else if (v.is_dict()) {
        for (auto& [key, item] : v.dict()) {
            (void)key;
            whole_numbers_as_reals(item);
        }
    }
}
inline void whole_numbers_as_reals(Dict& d) {
    Value v(d);
    whole_numbers_as_reals(v);
    d = v.dict();
}

} // namespace vordane::test
