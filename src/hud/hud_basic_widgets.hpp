// Plain working versions of the widgets of hud_widgets.hpp, so a battle is playable before the full
// ones exist: a six-button facing chooser with turning costs, a weapon list with switches and FIRE, a
// scrolling combat log with a chat line, and a unit inspector popup. They keep the interfaces' rules
// (costs, switch-on order, literal log text, the inspector's second call closing it) but not the
// full widgets' looks.
#pragma once

#include "engine/core/node_2d.hpp"
#include "engine/core/task.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "engine/core/ui/rich_text_label.hpp"
#include "hud/hud_widgets.hpp"
#include "hud/vordane_styles.hpp"

#include <array>
#include <memory>

namespace vordane {

class BattleInputRouter;
class Panel;
class Tween;

// "#rrggbbaa" of a colour, for markup.
std::string color_to_markup(const Color& c);

class BasicFacingSelector : public FacingSelectorBase {
  public:
    static constexpr float EDGE_MARGIN = 10.0f;
    static const std::array<const char*, 6> DIRECTION_NAMES;

    explicit BasicFacingSelector(Vector2 size);

    void show_at_position(Vector2 screen_position, int current_facing = -1, int available_mp = 99) override;
    void set_target_hex(HexCoord hex, BattleHudHost* scene) override;
    void show_tutorial_facing(Vector2 screen_position, int allowed_facing, HexCoord hex) override;

    // 0 without a current facing; otherwise the shorter way round, 0..3.
    static int rotation_cost(int from_facing, int to_facing);
    Button* get_facing_button(int facing) const { return _buttons[static_cast<size_t>(facing)]; }
    Button* get_cancel_button() const { return _cancel; }
    const std::string& get_info_text() const { return _info->get_text(); }

  protected:
    void _process(double delta) override;
    void _draw() override;

  private:
    void place_at(Vector2 screen_position);
    void choose(int facing);

    std::array<Button*, 6> _buttons{};
    Button* _cancel = nullptr;
    Label* _info = nullptr;
    HexCoord _target_hex = HexCoord::invalid();
    BattleHudHost* _scene = nullptr;
    Vector2 _last_screen_pos;
    int _frames = 0;
};

class BasicWeaponSelector : public WeaponSelectorBase {
  public:
    BasicWeaponSelector();

    void setup(float scale_factor, Vector2 screen_size) override;
    void show_selector(Mech* attacker, Mech* target, int range_hexes) override;
    void hide_selector() override;
    bool is_visible_panel() const override { return is_visible(); }
    bool is_point_over_panel(Vector2 screen_position) const override;

    const std::vector<int>& get_selected_weapons() const { return _selected; }
    const std::vector<Button*>& get_weapon_buttons() const { return _rows; }
    Button* get_fire_button() const { return _fire; }
    Button* get_cancel_button() const { return _cancel_button; }

  protected:
    void _gui_input(InputEvent& event) override;
    void _draw() override;

  private:
    VordaneStyles _styles;
    float _f = 1.0f;
    Label* _title = nullptr;
    Control* _list = nullptr;
    std::vector<Button*> _rows;
    std::vector<int> _selected;
    Button* _fire = nullptr;
    Button* _cancel_button = nullptr;
    Mech* _attacker = nullptr;
    Mech* _target = nullptr;
    int _range = 0;
};

class BasicCombatLog : public CombatLogBase {
  public:
    BasicCombatLog();

    void setup(float scale_factor, float margin, ThemeHandle theme) override;
    void add_combat_message(const std::string& message, Color color = colors::WHITE) override;
    void add_chat_message(const std::string& sender, const std::string& message,
                          Color color = colors::WHITE) override;
    void refresh_log() override;
    bool is_collapsed() const override { return false; }
    float get_expanded_height() const override { return get_size().y; }
    void set_expanded_height(float height) override;
    const std::vector<CombatLogEntry>& get_message_history() const override { return _messages; }
    const std::vector<CombatLogEntry>& get_chat_history() const override { return _chat; }
    std::string get_log_mode() const override { return "full"; }

    RichTextLabel* get_text() const { return _text; }
    LineEdit* get_chat_input() const { return _input; }

  protected:
    void _gui_input(InputEvent& event) override;
    void _draw() override;

  private:
    void write(const CombatLogEntry& entry);

    VordaneStyles _styles;
    RichTextLabel* _text = nullptr;
    LineEdit* _input = nullptr;
    Button* _send = nullptr;
    std::vector<CombatLogEntry> _messages;
    std::vector<CombatLogEntry> _chat;
};

class BasicMechInspector : public MechInspectorBase {
  public:
    BasicMechInspector(CanvasLayer* layer, ThemeHandle theme, float scale_factor, float margin);

    void show_inspector(Mech* mech) override;
    void hide_inspector() override;
    bool is_inspector_visible() const override;
    void show_paper_doll_dialog(Mech* mech) override { show_inspector(mech); }

    Panel* get_popup() const;

  private:
    CanvasLayer* _layer;
    std::weak_ptr<const void> _layer_token;
    ThemeHandle _theme;
    float _f;
    float _m;
    Panel* _popup = nullptr;
    std::weak_ptr<const void> _popup_token;
};

// The bar "► NAME ACTIVE ◄" that slides in at the top of the screen when an own unit's activation
// begins and leaves by itself 3 s after.
class ActiveMechIndicator : public ActiveMechIndicatorBase {
  public:
    static constexpr float INDICATOR_WIDTH = 300.0f;
    static constexpr float INDICATOR_HEIGHT = 50.0f;
    static constexpr double AUTO_HIDE_DELAY = 3.0;
    static constexpr double SLIDE_DURATION = 0.4;
    static constexpr double FADE_DURATION = 0.3;

    ActiveMechIndicator();

    void show_for_unit(const std::string& unit_name, bool auto_hide = true) override;
    void hide_indicator() override;
    bool is_showing() const { return _is_showing; }
    const std::string& get_text() const { return _label->get_text(); }

  protected:
    void _draw() override;

  private:
    Task<> auto_hide_after(std::shared_ptr<Tween> slide);

    Label* _label = nullptr;
    std::shared_ptr<Tween> _animation;
    bool _is_showing = false;
};

// The ring under a held press: shown from 0.15 s of holding, full at the router's long-press time, with a
// dot in the middle near the end.
class LongPressIndicator : public Node2D {
  public:
    static constexpr double VISUAL_DELAY = 0.15;
    static constexpr double DURATION = 0.5;
    static constexpr float RADIUS = 30.0f;

    explicit LongPressIndicator(BattleHudHost* scene);

    // min(max(0, held - 0.15) / 0.35, 1); 0 without a timed press.
    double get_progress() const;

  protected:
    void _process(double delta) override;
    void _draw() override;

  private:
    const BattleInputRouter* router() const;
    BattleHudHost* _scene;
};

} // namespace vordane
