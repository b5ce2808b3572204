// Builds the battle HUD's standard controls (labels, buttons, the heat bar, the movement-point dots, the
// confirmation panel) in the kit's look and the HUD's scale, so the HUD itself only places and connects
// them. A scaled font is int(n * scale_factor). Every control comes back unparented and unplaced, owned
// by the caller. Title outlines use the kit's outline colour.
#pragma once

#include "engine/core/texture_2d.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/rich_text_label.hpp"
#include "engine/core/ui/theme.hpp"
#include "hud/vordane_styles.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vordane {

// A movement-point dot: its texture when it has one, else a plain disc, both tinted by self-modulate.
class MpDot : public TextureRect {
  public:
    explicit MpDot(std::string name = "MpDot") : TextureRect(std::move(name)) {}

  protected:
    void _draw() override;
};

class BattleUIFactory {
  public:
    using Callback = std::function<void()>;

    static constexpr const char* EYE_ICON_PATH = "assets/ui/eye_icon.svg";

    BattleUIFactory(float scale_factor = 1.0f, float margin = 10.0f, ThemeHandle theme = nullptr);

    float scale_factor = 1.0f;
    float margin = 10.0f;

    int scaled(float n) const { return static_cast<int>(n * scale_factor); }
    const VordaneStyles& get_styles() const { return _styles; }
    const ThemeHandle& get_theme() const { return _theme; }

    // --- Used by the HUD ---
    std::unique_ptr<Label> create_turn_label(const std::string& text = "T1") const;
    std::unique_ptr<Label> create_phase_label(const std::string& text = "MOVEMENT") const;
    std::unique_ptr<Label> create_title_label(const std::string& text, int font_size = 22) const;
    // The font size is taken as it is, unscaled.
    std::unique_ptr<Label> create_mech_name_label(int font_size = 12) const;
    std::unique_ptr<Button> create_end_turn_button(Callback callback) const;
    std::unique_ptr<Button> create_cancel_button(Callback callback,
                                                 const std::string& text = "✗ CANCEL") const;
    std::unique_ptr<Button> create_movement_button(const std::string& text, Callback callback) const;
    std::unique_ptr<Button> create_physical_attack_button(const std::string& text, Callback callback) const;
    // A square without text; with the optional eye icon when that asset exists.
    std::unique_ptr<Button> create_eye_button(float btn_size, Callback callback) const;
    std::unique_ptr<ProgressBar> create_heat_bar() const;
    std::unique_ptr<Label> create_heat_label(int font_size = 12) const;
    std::unique_ptr<VBoxContainer> create_mp_container() const;
    std::unique_ptr<MpDot> create_mp_dot(float dot_size, TextureHandle texture) const;
    std::unique_ptr<Label> create_help_label() const;
    std::unique_ptr<Panel> create_confirmation_panel(float width, float height) const;
    std::unique_ptr<Label> create_confirmation_message() const;
    std::unique_ptr<Button> create_confirm_icon_button(float btn_size, Callback callback) const;
    std::unique_ptr<Button> create_cancel_icon_button(float btn_size, Callback callback) const;

    // --- Not used by the battle, kept for other screens ---
    std::unique_ptr<Label> create_info_label(const std::string& text, int font_size = 14,
                                             Color color = colors::WHITE) const;
    // Hover: a copy of `style` with red, green and blue each moved 20 % toward 1.
    std::unique_ptr<Button> create_icon_button(const std::string& icon_text, float btn_size, Color color,
                                               StyleBoxHandle style, Callback callback) const;
    std::unique_ptr<Panel> create_info_panel(float box_width, float box_height) const;
    std::unique_ptr<Panel> create_movement_selector_panel(float width, float height) const;
    std::unique_ptr<Panel> create_physical_attack_panel(float width, float height) const;
    std::unique_ptr<Panel> create_game_over_panel(float width, float height) const;
    std::unique_ptr<RichTextLabel> create_death_label(float panel_width) const;

  private:
    std::unique_ptr<Button> themed_button(const std::string& text, int font_size, Callback callback) const;

    VordaneStyles _styles;
    ThemeHandle _theme;
};

// A box that draws nothing: no focus frame.
StyleBoxHandle make_empty_style_box();

} // namespace vordane
