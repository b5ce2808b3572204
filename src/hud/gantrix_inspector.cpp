/*
 * Shows a unit in two ways on the HUD layer: a popup with its status and an armour figure, and a
 * screen-wide overlay holding the paper doll. Each is built anew when opened and handed over to
 * the layer, which then owns it. The inspector keeps a plain pointer with a life token for each,
 * and its getters return null once the token has expired. For the popup, armor_map() gathers the
 * mech's armour and structure into one Dict at the moment of opening, and the diagram draws from
 * that, so later damage shows only after reopening.
 */
#include "hud/gantrix_inspector.hpp"

#include "battlefield/mech.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/containers.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/viewport.hpp"
#include "foundation/log.hpp"
#include "hud/hud_controls.hpp"
#include "hud/mech_paper_doll.hpp"
#include "hud/vordane_styles.hpp"
#include "rules/text_format.hpp"

#include <algorithm>

namespace vordane {

// Each row holds dx, dy, width and height in units of 1/120 of the diagram's shorter side,
// measured from a point at the middle of its width and 8% down. The names must match the keys of
// the mech's armour. Negative dy reaches above that point, and the head even above the control's
// top edge, where show_inspector() leaves an empty spacer row.
const std::array<CustomArmorPanel::Box, 8> CustomArmorPanel::BOXES = {{
    {"head", -10, -45, 20, 15},
    {"center_torso", -15, -25, 30, 45},
    {"left_torso", -30, -20, 14, 35},
    {"right_torso", 16, -20, 14, 35},
    {"left_arm", -48, -18, 14, 35},
    {"right_arm", 34, -18, 14, 35},
    {"left_leg", -18, 20, 13, 40},
    {"right_leg", 5, 20, 13, 40},
}};

CustomArmorPanel::CustomArmorPanel() : Control("ArmorDiagram") {
    set_mouse_filter(MouseFilter::IGNORE);
}

void CustomArmorPanel::set_armor(const Dict& armor) {
    _armor = armor;
    _has_armor = true;
    queue_redraw();
}

// Flattens two tables into one: "head" yields "head" with its armour entry, plus "head_structure"
// and "head_structure_max" as plain numbers. A location without structure data gets 0 of 1 and is
// drawn as empty.
Dict CustomArmorPanel::armor_map(const Mech& mech) {
    Dict out;
    for (const auto& [key, points] : mech.armor) {
        out.set(key, points);
        const Value* structure = mech.structure.find(key);
        out.set(key + "_structure", structure ? structure->get_int("current", 0) : 0);
        out.set(key + "_structure_max", structure ? structure->get_int("max", 0) : 1);
    }
    return out;
}

// The limits are strict, and a maximum of 0 or less counts as empty. Of 30 points, 20 (0.667) give
// green, 10 (0.333) yellow, 5 (0.167) orange and 4 (0.133) red.
Color CustomArmorPanel::health_color(double current, double max) {
    const double ratio = max > 0.0 ? current / max : 0.0;
    if (ratio > 0.66) return {0.2f, 1.0f, 0.2f, 1.0f};
    if (ratio > 0.33) return {1.0f, 0.8f, 0.1f, 1.0f};
    if (ratio > 0.15) return {1.0f, 0.4f, 0.0f, 1.0f};
    return {1.0f, 0.1f, 0.1f, 1.0f};
}

Rect2 CustomArmorPanel::box_rect(const Box& box) const {
    const Vector2 size = get_size();
    const float u = std::min(size.x, size.y) / 120.0f;
    const float cx = size.x / 2.0f, y0 = 0.08f * size.y;
    return {{cx + box.dx * u, y0 + box.dy * u}, {box.width * u, box.height * u}};
}

// Each box shows two values: the fill is the internal structure, the outline the armour. A green
// box with a red outline has lost its armour but not its structure.
void CustomArmorPanel::_draw() {
    if (!_has_armor) return;
    const float u = std::min(get_size().x, get_size().y) / 120.0f;
    for (const Box& box : BOXES) {
        const Value* armor = _armor.find(box.location);
        // A location missing from the data is left out, not drawn as destroyed.
        if (!armor) continue;
        const std::string key = box.location;
        const double s_current = std::max<int64_t>(0, _armor.get_int(key + "_structure", 0));
        int64_t s_max = _armor.get_int(key + "_structure_max", 1);
        if (s_max <= 0) s_max = 1;
        const Rect2 r = box_rect(box);
        draw_rect(r, health_color(s_current, static_cast<double>(s_max)));
        // The armour entry is still nested with "current" and "max", unlike the flattened
        // structure values, so it is read from the entry itself.
        draw_rect(r,
                  health_color(static_cast<double>(armor->get_int("current", 0)),
                               static_cast<double>(armor->get_int("max", 0))),
                  false, 4.0f * u);
    }
}

// ---------------------------------------------------------------- inspector

GantrixInspector::GantrixInspector(CanvasLayer* layer, ThemeHandle theme, float scale_factor, float margin)
    : _layer(layer), _layer_token(layer ? layer->life_token() : std::weak_ptr<const void>()),
      _theme(std::move(theme)), _f(scale_factor), _m(margin) {}

GantrixInspector::~GantrixInspector() = default;

// The inspector does not own the layer, which may be gone before it; the token is asked before the
// pointer is handed out.
CanvasLayer* GantrixInspector::layer() const {
    return _layer_token.expired() ? nullptr : _layer;
}

// The popup can disappear along with its layer without hide_inspector() being called, so the
// stored pointer alone proves nothing.
Panel* GantrixInspector::get_popup() const {
    return _popup_token.expired() ? nullptr : _popup;
}

Control* GantrixInspector::get_paper_doll_overlay() const {
    return _doll_overlay_token.expired() ? nullptr : _doll_overlay;
}

bool GantrixInspector::is_inspector_visible() const {
    return get_popup() != nullptr;
}

// The close button calls this from its own pressed signal, so the popup is queued for deletion and
// not destroyed on the spot. Dropping the pointer and token at once makes is_inspector_visible()
// false straight away. The pointers to the name, status, diagram and close button are not reset,
// so use them only while get_popup() returns a popup.
void GantrixInspector::hide_inspector() {
    if (Panel* p = get_popup()) p->queue_free();
    _popup = nullptr;
    _popup_token.reset();
}

bool GantrixInspector::can_inspect(const Mech& mech) {
    return mech.is_player_controlled || mech.is_visible_to_player;
}

// Gives, for example, "OPERATIONAL | 50 tons | Heat: 8/20 | Pilot: 4".
std::string GantrixInspector::status_line(const Mech& m) {
    return format_text("%s | %d tons | Heat: %d/%d | Pilot: %d", m.is_destroyed ? "DESTROYED" : "OPERATIONAL",
                       m.tonnage, m.heat, m.heat_capacity, m.pilot_skill);
}

void GantrixInspector::show_inspector(Mech* mech) {
    // Out of sight means out of reach: neither opened nor closed by it.
    if (mech && !can_inspect(*mech)) {
        log_debug("UI", "Inspection refused: the unit is not in sight");
        return;
    }
    // Works as a toggle whichever unit is passed: asking for a second unit closes the popup and
    // does not switch to it. This comes before the null test, so a null mech closes an open popup
    // too.
    if (is_inspector_visible()) {
        hide_inspector();
        return;
    }
    CanvasLayer* hud = layer();
    if (!mech || !hud) return;
    const float f = _f, m = _m;
    const Vector2 view = Viewport::main().get_size();
    // Half the view's width and 35% of its height: 960 by 378 on a 1920 by 1080 view.
    const Vector2 size{0.5f * view.x, 0.35f * view.y};
    auto popup = std::make_unique<Panel>("MechInspector");
    popup->add_theme_stylebox_override("panel", VordaneStyles(f).create_mech_inspector_panel_style());
    place_control(*popup, {(view - size) * 0.5f, size});

    auto column = std::make_unique<VBoxContainer>("Column");
    column->add_theme_constant_override("separation", static_cast<int>(5 * f));
    column->set_mouse_filter(Control::MouseFilter::IGNORE);
    VBoxContainer* col = popup->add_child_as(std::move(column));
    place_control(*col, {{m, m}, size - Vector2{2 * m, 2 * m}});

    // One line whatever the name's length: a long name shrinks instead of widening the popup.
    _name =
        col->add_child_as(make_hud_label("Name", upper_case(mech->mech_name),
                                         {static_cast<int>(20 * f), colors::CYAN, HorizontalAlignment::CENTER,
                                          VerticalAlignment::CENTER, 0, colors::BLACK, true}));
    _name->set_autowrap(true);
    // The inner cast repeats the rounding of the font size, so the row fits the font in use: f =
    // 1.33 gives size 26 and a row of 32.5.
    _name->set_custom_minimum_size({0, static_cast<float>(static_cast<int>(20 * f)) * 1.25f});
    _status = col->add_child_as(
        make_hud_label("Status", status_line(*mech),
                       {static_cast<int>(14 * f), mech->is_destroyed ? colors::RED : colors::GREEN,
                        HorizontalAlignment::CENTER, VerticalAlignment::CENTER, 0, colors::BLACK, true}));
    _status->set_custom_minimum_size({0, static_cast<float>(static_cast<int>(14 * f)) * 1.25f});
    auto spacer = std::make_unique<Control>("Spacer");
    spacer->set_mouse_filter(Control::MouseFilter::IGNORE);
    spacer->set_custom_minimum_size({0, 0.2f * size.y});
    col->add_child(std::move(spacer));

    auto diagram = std::make_unique<CustomArmorPanel>();
    diagram->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    diagram->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    _diagram = col->add_child_as(std::move(diagram));
    _diagram->set_armor(CustomArmorPanel::armor_map(*mech));

    auto row = std::make_unique<HBoxContainer>("ButtonRow");
    row->set_alignment(BoxContainer::Alignment::CENTER);
    row->set_mouse_filter(Control::MouseFilter::IGNORE);
    HBoxContainer* buttons = col->add_child_as(std::move(row));
    auto close = std::make_unique<Button>("Close", "CLOSE");
    if (_theme) close->set_theme(_theme);
    close->add_theme_font_size_override("font_size", static_cast<int>(16 * f));
    close->set_custom_minimum_size({0.3f * size.x, 40 * f});
    close->set_text_fit(true);
    _close = buttons->add_child_as(std::move(close));
    _close->pressed.connect([this] { hide_inspector(); }, _close);

    // At least half the popup each way, as far as the rows above and below leave room: the close button
    // stays inside the popup on a wide, low screen.
    const float sep = 5 * f;
    // Adds up what the other rows take, with four gaps between the column's five children. A row
    // added to the column has to be added here as well. With f = 1, m = 10, a height of 378 and
    // labels of 25 and 17.5, this is 178.1; 179.9 is left, so the diagram gets that and not the
    // 189 of half the popup.
    const float fixed = _name->get_combined_minimum_size().y + _status->get_combined_minimum_size().y +
                        0.2f * size.y + 40 * f + 4 * sep;
    // On a very low view the other rows can need more than there is; the floor of 0 avoids a
    // negative minimum size.
    const float room = std::max(0.0f, size.y - 2 * m - fixed);
    _diagram->set_custom_minimum_size({0.5f * size.x, std::min(0.5f * size.y, room)});

    // Pointer and token are taken before the move below, after which `popup` is null.
    _popup = popup.get();
    _popup_token = popup->life_token();
    hud->add_child(std::move(popup));
}

void GantrixInspector::show_paper_doll_dialog(Mech* mech) {
    if (!mech) {
        log_warning("UI", "show_paper_doll_dialog called with null mech");
        return;
    }
    if (!SceneRegistry::has_scene(MechPaperDoll::SCENE_PATH)) {
        log_error("UI", "Paper doll scene not found");
        return;
    }
    // The node stays in `made` until both checks have passed, so an early return frees it. Only
    // then does release() pass it to the typed pointer.
    std::unique_ptr<Node> made = SceneRegistry::instantiate(MechPaperDoll::SCENE_PATH);
    auto* doll_raw = dynamic_cast<MechPaperDoll*>(made.get());
    CanvasLayer* hud = layer();
    if (!doll_raw || !hud) {
        log_error("UI", "Paper doll scene could not be loaded");
        return;
    }
    std::unique_ptr<MechPaperDoll> doll(static_cast<MechPaperDoll*>(made.release()));
    const float f = _f;
    const Vector2 view = Viewport::main().get_size();

    auto overlay = std::make_unique<ColorRect>("PaperDollOverlay", Color{0, 0, 0, 0.6f});
    // The overlay covers the whole view and takes the pointer, so what lies under it cannot be
    // clicked while the dialog is open.
    overlay->set_mouse_filter(Control::MouseFilter::STOP);
    place_control(*overlay, {{0, 0}, view});

    // Takes the first source that gives both a width and a height: the doll's custom minimum, its
    // combined minimum, then the fixed default.
    Vector2 min = doll->get_custom_minimum_size();
    if (min.x <= 0 || min.y <= 0) min = doll->get_combined_minimum_size();
    if (min.x <= 0 || min.y <= 0) min = MechPaperDoll::DEFAULT_MINIMUM;
    // The inner max keeps each upper bound from falling below the lower one, as std::clamp
    // requires: a view 240 wide would give 200, which is raised to 220. A doll of 300 by 260 on a
    // 1280 by 720 view gets a panel of 348 by 332.
    const Vector2 panel_size{std::clamp(min.x + 48, 220.0f, std::max(220.0f, std::min(view.x - 40, 600.0f))),
                             std::clamp(min.y + 72, 180.0f, std::max(180.0f, std::min(view.y - 40, 420.0f)))};
    StyleBoxHandle style = VordaneStyles(f).create_paper_doll_modal_style();
    auto panel = std::make_unique<Panel>("PaperDollModal");
    if (_theme) panel->set_theme(_theme);
    panel->add_theme_stylebox_override("panel", style);
    place_control(*panel, {(view - panel_size) * 0.5f, panel_size});

    const std::string name = mech->mech_name.empty() ? "Mech" : mech->mech_name;
    auto title =
        make_hud_label("Name", name,
                       {static_cast<int>(14 * f), Color{0.8f, 0.95f, 1.0f, 1.0f}, HorizontalAlignment::LEFT,
                        VerticalAlignment::CENTER, 2, Color{0.0f, 0.1f, 0.18f, 1.0f}, true});
    place_control(*title, {{8, 0}, {panel_size.x - 8 - 28 - 8, 30}});
    panel->add_child(std::move(title));
    auto close = std::make_unique<Button>("Close", "✕");
    if (_theme) close->set_theme(_theme);
    close->add_theme_font_size_override("font_size", static_cast<int>(14 * f));
    close->set_text_fit(true);
    place_control(*close, {{panel_size.x - 28 - 4, 1}, {28, 28}});
    Button* close_raw = panel->add_child_as(std::move(close));

    // The doll fills the panel below the title but never shrinks under its minimum. In the 348 by
    // 332 panel it gets 332 by 290 at (8, 36). The left edge stays at 8 even when the doll is
    // wider than the panel.
    const Vector2 doll_size{std::max(panel_size.x - 16, min.x), std::max(panel_size.y - 30 - 12, min.y)};
    const Vector2 doll_pos{std::max(8.0f, (panel_size.x - doll_size.x) * 0.5f), 36};
    // Has the same rectangle as the doll and is added before it, so that it lies behind.
    auto frame = std::make_unique<Panel>("DollFrame");
    frame->set_mouse_filter(Control::MouseFilter::IGNORE);
    frame->add_theme_stylebox_override("panel", style);
    place_control(*frame, {doll_pos, doll_size});
    panel->add_child(std::move(frame));
    place_control(*doll, {doll_pos, doll_size});
    MechPaperDoll* doll_node = panel->add_child_as(std::move(doll));
    overlay->add_child(std::move(panel));

    _doll_overlay = overlay.get();
    _doll_overlay_token = overlay->life_token();
    Control* overlay_raw = overlay.get();
    // Captures the overlay and not the inspector, so the button works without this object. Freeing
    // the overlay takes the panel and the doll with it.
    close_raw->pressed.connect([overlay_raw] { overlay_raw->queue_free(); }, overlay_raw);
    hud->add_child(std::move(overlay));
    // The doll is filled after the overlay has joined the layer. doll_node is still valid here,
    // since the moves passed on ownership and did not relocate the node.
    doll_node->update_from_mech(*mech);
}

} // namespace vordane
