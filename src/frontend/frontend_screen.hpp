// The common ground of the front-end screens: a full-window control with the screens' dark backdrop that
// re-arranges itself when the window turns between landscape and portrait, the interface click every
// button plays before its action, and small builders for the controls the screens share.
#pragma once

#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/control.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/popup_panel.hpp"
#include "engine/core/ui/rich_text_label.hpp"

#include <functional>
#include <string>

namespace vordane {

namespace frontend_colors {
inline constexpr Color BACKDROP{0.06f, 0.07f, 0.09f, 1.0f};
inline constexpr Color TITLE{0.95f, 0.78f, 0.35f, 1.0f};
inline constexpr Color VALID{0.3f, 0.85f, 0.4f, 1.0f};
inline constexpr Color WARNING{1.0f, 0.72f, 0.2f, 1.0f};
inline constexpr Color ERROR{1.0f, 0.35f, 0.35f, 1.0f};
inline constexpr Color NORMAL{0.75f, 0.75f, 0.75f, 1.0f};
inline constexpr Color DANGER_BUTTON{0.55f, 0.16f, 0.16f, 1.0f};
} // namespace frontend_colors

class FrontendScreen : public Control {
  public:
    explicit FrontendScreen(std::string name);

    // A window taller than wide.
    static bool is_portrait();
    bool laid_out_for_portrait() const { return _portrait; }

    // The interface click, when the audio service exists.
    void play_click() const;
    // Starts the menu music (it goes on unchanged when already playing).
    void play_menu_music(double fade_in = 1.0) const;
    // Opens a scene by path at the end of the frame.
    void open_scene(const std::string& path) const;

    // A button that plays the click and then runs the action.
    Button* add_button(Node* parent, const std::string& name, const std::string& text,
                       std::function<void()> action, Vector2 min_size = {0, 44});
    static Label* add_label(Node* parent, const std::string& name, const std::string& text,
                            int font_size = 16, HorizontalAlignment align = HorizontalAlignment::LEFT);
    static RichTextLabel* add_rich_text(Node* parent, const std::string& name);
    // Shows a popup or dialog centred in the window, sized for its content at that width.
    static void popup_dialog(PopupPanel* popup, Vector2 size);
    // A fully opaque panel look for popups drawn over a busy screen.
    static void make_opaque(Control* panel);
    // A panel with a margin and a column inside; returns the column.
    static VBoxContainer* add_panel_column(Node* parent, const std::string& name, int margin = 12);

  protected:
    void _process(double delta) override;
    void _draw() override;
    // Called once the screen is built and whenever the orientation changes.
    virtual void _apply_orientation(bool portrait) { (void)portrait; }
    void refresh_orientation();

  private:
    bool _portrait = false;
    bool _orientation_known = false;
};

} // namespace vordane
