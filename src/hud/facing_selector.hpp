// The facing dial: six arrows around a centre, one per facing (0 N straight up, then clockwise), each
// with what turning there costs in movement points, and a cancel cross in the middle, on a square panel
// that sits over the unit's hex and follows it while the camera moves. It spends nothing and decides no
// rule: turns that cost more than the unit has left are disabled, and the choice (or -1 for cancel) goes
// out through facing_selected.
//
// Every length is laid out for a 300-pixel panel and multiplied by s = width / 300, again whenever the
// panel is resized. The panel stays 10 pixels inside the viewport wherever its hex lies.
#pragma once

#include "hud/hud_widgets.hpp"

#include <array>
#include <string>
#include <vector>

namespace vordane {

class Button;
class Label;

class FacingSelector : public FacingSelectorBase {
  public:
    static constexpr const char* NODE_NAME = "FacingSelector";
    static constexpr Vector2 BASE_SIZE{300.0f, 300.0f};
    static constexpr float BASE_RADIUS = 70.0f;
    static constexpr float EDGE_MARGIN = 10.0f;
    static constexpr float FOLLOW_THRESHOLD = 2.0f;
    static constexpr int FOLLOW_EVERY_FRAMES = 3;
    static const std::array<const char*, 6> DIRECTION_NAMES;

    // How one arrow shows, from the facing it stands for, the current facing and the MP left.
    struct ArrowLook {
        bool enabled = true;
        std::string label;
        Color label_color;
        Color fill;
        Color outline;
        bool thick_outline = false;
        // The arrow's brightness (its modulate).
        Color brightness = colors::WHITE;
    };

    // One arrow: its container (the hit area's frame), drawn shape, cost label and invisible button.
    struct Arrow {
        Control* container = nullptr;
        Label* cost_label = nullptr;
        Button* button = nullptr;
        ArrowLook look;
        bool hovered = false;
    };

    explicit FacingSelector(Vector2 size = BASE_SIZE);

    void show_at_position(Vector2 screen_position, int facing = -1, int mp = 99) override;
    void set_target_hex(HexCoord hex, BattleHudHost* scene) override;
    void show_tutorial_facing(Vector2 screen_position, int allowed_facing,
                              HexCoord hex = HexCoord::invalid()) override;
    void set_tutorial_mode(bool enabled, const std::vector<int>& allowed = {});
    // Hides, stops following and emits the current facing unchanged (when there is one). No control
    // calls it.
    void confirm_current_facing();

    // 0 without a current facing; otherwise the shorter way round: min(d, 6 - d), d = (to - from) mod 6.
    static int rotation_cost(int from_facing, int to_facing);
    static std::string direction_name(int facing);
    // The look of arrow `facing` outside the tutorial.
    static ArrowLook arrow_look(int facing, int current_facing, int available_mp);
    // Outside the tutorial: the arrow's normal colours, or its hover colours.
    static ArrowLook with_hover(const ArrowLook& look, bool current, bool hovered);

    const Arrow& get_arrow(int facing) const { return _arrows[static_cast<size_t>(facing)]; }
    Button* get_cancel_button() const { return _cancel_button; }
    Control* get_cancel_control() const { return _cancel; }
    const std::string& get_info_text() const;
    Label* get_info_label() const { return info_label; }
    // The centre of the ring in the panel's frame.
    Vector2 get_center_pos() const { return center_pos; }
    float get_local_scale() const { return _local_scale; }
    HexCoord get_target_hex() const { return target_hex; }
    bool is_tutorial_mode() const { return _tutorial_mode; }
    const std::vector<int>& get_allowed_facings() const { return _allowed_facings; }
    bool is_cancel_hovered() const { return _cancel_hovered; }
    // The arrow's shape in its container's frame (for drawing and tests).
    std::vector<Vector2> arrow_points(int facing) const;

    int current_facing = -1;
    int available_mp = 99;
    HexCoord target_hex = HexCoord::invalid();
    BattleHudHost* battle_scene = nullptr;

  protected:
    void _process(double delta) override;
    void _gui_input(InputEvent& event) override;
    void _draw() override;

  private:
    void build();
    void layout();
    void place_at(Vector2 screen_position);
    void apply_states();
    void refresh_arrow(int facing);
    void choose(int facing);
    void reset_following();
    void draw_arrow(Control& container, int facing);
    void draw_cancel(Control& cancel);

    std::array<Arrow, 6> _arrows;
    Control* _cancel = nullptr;
    Button* _cancel_button = nullptr;
    bool _cancel_hovered = false;
    Label* title_label = nullptr;
    Label* info_label = nullptr;
    float _local_scale = 1.0f;
    Vector2 center_pos{150.0f, 160.0f};
    Vector2 _last_screen_pos;
    int _position_check_counter = 0;
    bool _tutorial_mode = false;
    std::vector<int> _allowed_facings;
};

} // namespace vordane
