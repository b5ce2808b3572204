// The weapon-fire dialog: one row per weapon of the attacker with its damage, heat and to-hit number
// against the target (the same to-hit call the local combat executor makes when the weapon fires), a
// switch per row, FIRE and CANCEL, and an information popup per weapon (range bands and the terms of its
// target number) opened by a press on the row's text.
//
// Only weapons that can fire can be switched on: one out of range, destroyed or out of ammunition is
// listed with its reason and a dimmed switch that ignores presses. The chosen weapons are handed over in
// the order they were switched on, as the listener's own copy, so the panel emptying its selection when
// it hides does not touch an attack that resolves its weapons one by one afterwards.
//
// The rows are scaled with the HUD and kept between the title and FIRE: they get shorter when many
// weapons have to fit, and scroll beyond that, so the list never runs under the buttons.
#pragma once

#include "hud/hud_widgets.hpp"
#include "hud/vordane_styles.hpp"
#include "rules/weapon_attack_system.hpp"

#include <string>
#include <vector>

namespace vordane {

class Button;
class Label;
class Panel;
class RichTextLabel;
class ScrollContainer;

// The on/off switch of one weapon row: a track and a knob that moves to the right when on.
class WeaponSwitch : public Control {
  public:
    WeaponSwitch(std::string name, bool enabled, float scale);

    bool is_toggled() const { return _toggled; }
    bool is_enabled() const { return _enabled; }
    // The knob's left edge in the switch's frame (12 off, 32 on, times the scale).
    float get_knob_x() const;
    // Flips the switch as a press would; nothing when disabled.
    void toggle();

    Signal<bool> toggled;

  protected:
    void _gui_input(InputEvent& event) override;
    void _draw() override;

  private:
    bool _enabled;
    bool _toggled = false;
    float _scale;
    VordaneStyles _styles;
};

class BattleWeaponSelectorPanel : public WeaponSelectorBase {
  public:
    static constexpr const char* NODE_NAME = "WeaponSelector";
    static constexpr const char* OUT_OF_RANGE_MARK = "  [OUT OF RANGE]";
    static constexpr const char* DESTROYED_MARK = "  [DESTROYED]";
    static constexpr const char* NO_AMMO_MARK = "  [NO AMMO]";
    // The information popup's body shrinks to fit its box, down to this size, then scrolls.
    static constexpr int MIN_INFO_FONT = 8;

    // One row of the open selector.
    struct Row {
        int weapon_index = 0;
        Control* row = nullptr;
        Label* label = nullptr;
        WeaponSwitch* weapon_switch = nullptr;
        ToHitResult to_hit;
        bool in_range = false;
        // Empty when the weapon can fire at this range; otherwise why not.
        std::string refusal;
    };

    BattleWeaponSelectorPanel();

    void setup(float scale_factor, Vector2 screen_size) override;
    void show_selector(Mech* attacker, Mech* target, int range_hexes) override;
    void hide_selector() override;
    bool is_visible_panel() const override { return is_visible(); }
    bool is_point_over_panel(Vector2 screen_position) const override;

    // Declared for listeners that want a weapon's details; the panel shows them in its own popup.
    Signal<Dict, Dict> weapon_info_requested;

    const std::vector<int>& get_selected_weapons() const { return selected_weapons; }
    const std::vector<Row>& get_rows() const { return _rows; }
    Button* get_fire_button() const { return fire_button; }
    Button* get_cancel_button() const { return cancel_button; }
    Label* get_title_label() const { return title_label; }
    Panel* get_info_popup() const { return weapon_info_panel; }
    Label* get_info_name_label() const { return _info_name; }
    Label* get_info_kind_label() const { return _info_kind; }
    RichTextLabel* get_info_body() const { return _info_body; }
    Button* get_info_close_button() const { return _info_close; }
    ScrollContainer* get_row_scroll() const { return _row_scroll; }
    Mech* get_current_attacker() const { return _current_attacker; }
    int get_current_range() const { return _current_range; }

    // The popup for one weapon with the to-hit data of its row; out of range it gives no target number.
    void show_weapon_info(const Dict& weapon, const ToHitResult& to_hit, bool out_of_range = false);

    // Why a weapon cannot be switched on at this range ("" when it can): "destroyed", "no ammunition" or
    // "out of range". In range means minimum <= range <= long range, both read by the rules' one range
    // reader (either key family; defaults 0 and 9).
    static std::string weapon_refusal(const Dict& weapon, int range_hexes);
    struct WeaponKind {
        std::string icon;
        std::string name;
        std::string color; // "#rrggbb"
    };
    // From "type": a text in any case, or the catalogue's numbering (0 energy, 1 ballistic, 2 missile).
    static WeaponKind weapon_kind(const Value& type);
    // The popup's body (markup): combat statistics, range profile and to-hit analysis, each framed. Out
    // of range (said so, or a target number no roll reaches) the analysis ends "OUT OF RANGE", not with
    // the rules' stand-in number.
    static std::string weapon_info_markup(const Dict& weapon, const ToHitResult& to_hit,
                                          bool out_of_range = false);
    // "Easy" (6 or less), "Moderate" (9 or less) or "Difficult".
    static std::string difficulty(int target_number);

  protected:
    void _gui_input(InputEvent& event) override;
    void _draw() override;

  private:
    void clear_rows();
    void on_switch(int weapon_index, bool on);

    VordaneStyles _styles;
    float _f = 1.0f;
    float _m = 10.0f;
    Vector2 _screen;
    bool _set_up = false;

  public:
    float scale_factor = 1.0f;
    Label* title_label = nullptr;
    Button* fire_button = nullptr;
    Button* cancel_button = nullptr;
    std::vector<WeaponSwitch*> weapon_buttons;
    std::vector<int> selected_weapons;
    Panel* weapon_info_panel = nullptr;

  private:
    ScrollContainer* _row_scroll = nullptr;
    Control* _row_list = nullptr;
    std::vector<Row> _rows;
    Label* _info_name = nullptr;
    Label* _info_kind = nullptr;
    RichTextLabel* _info_body = nullptr;
    Button* _info_close = nullptr;
    Mech* _current_attacker = nullptr;
    Mech* _current_target = nullptr;
    int _current_range = 0;
};

} // namespace vordane
