/*
 * Builds the dial's children once in the constructor, then only changes their places, texts and
 * colours. layout() derives the lengths and the ring from the panel's width on each resize, while
 * refresh_arrow() turns the shared state (current facing, MP left, tutorial mode, hover flags)
 * into an ArrowLook that draw_arrow() reads at the next redraw. The show methods store that state,
 * place the panel, refresh the arrows and then make it visible. The arrow buttons and the cancel
 * button end in choose(), which hides the dial and clears its state before it emits. In between,
 * _process() places the panel again when its hex moves on screen.
 */
#include "hud/facing_selector.hpp"

#include "battle/battle_hud_host.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/ui/style_box_flat.hpp"
#include "engine/core/viewport.hpp"
#include "foundation/log.hpp"
#include "hud/hud_controls.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace vordane {

namespace {

// GREEN is for texts (the CURRENT and FREE labels and the deployment line), CURRENT_FILL for the
// shape; they hold equal values but are used apart.
constexpr Color GREEN{0.3f, 1.0f, 0.3f, 1.0f};
constexpr Color CURRENT_FILL{0.3f, 1.0f, 0.3f, 1.0f};
constexpr Color CURRENT_OUTLINE{0.5f, 1.0f, 0.5f, 1.0f};
constexpr Color BLUE_FILL{0.3f, 0.6f, 1.0f, 0.9f};
constexpr Color BLUE_OUTLINE{0.5f, 0.8f, 1.0f, 1.0f};
constexpr Color HOVER_FILL{0.4f, 0.7f, 1.0f, 1.0f};
constexpr Color HOVER_OUTLINE{0.6f, 0.9f, 1.0f, 1.0f};
constexpr Color DISABLED_FILL{0.2f, 0.2f, 0.2f, 0.5f};
constexpr Color DISABLED_OUTLINE{0.3f, 0.3f, 0.3f, 0.5f};
constexpr Color DISABLED_HOVER_FILL{0.25f, 0.25f, 0.3f, 0.6f};
constexpr Color DISABLED_HOVER_OUTLINE{0.35f, 0.35f, 0.4f, 0.6f};
constexpr Color COST_TEXT{1.0f, 0.7f, 0.3f, 1.0f};
constexpr Color DISABLED_TEXT{0.4f, 0.4f, 0.4f, 1.0f};
// A factor for the container's modulate, applied on top of the disabled colours, not a colour that
// is drawn itself.
constexpr Color DIMMED{0.6f, 0.6f, 0.6f, 1.0f};
constexpr Color MP_ORANGE{1.0f, 0.6f, 0.2f, 1.0f};
constexpr Color TUTORIAL_PROMPT{0.2f, 0.8f, 1.0f, 1.0f};
constexpr Color TUTORIAL_LABEL{0.2f, 1.0f, 0.6f, 1.0f};
constexpr Color TUTORIAL_FILL{0.2f, 0.8f, 1.0f, 1.0f};
constexpr Color TUTORIAL_OUTLINE{0.4f, 1.0f, 1.0f, 1.0f};
constexpr Color TUTORIAL_OFF_TEXT{0.3f, 0.3f, 0.3f, 1.0f};
constexpr Color TUTORIAL_OFF_FILL{0.15f, 0.15f, 0.15f, 0.4f};
constexpr Color TUTORIAL_OFF_OUTLINE{0.25f, 0.25f, 0.25f, 0.4f};
constexpr Color TUTORIAL_DIMMED{0.5f, 0.5f, 0.5f, 1.0f};
constexpr Color CANCEL_DISC{0.2f, 0.05f, 0.05f, 0.9f};
constexpr Color CANCEL_RING{1.0f, 0.4f, 0.4f, 1.0f};
constexpr Color CANCEL_RING_HOVER{1.0f, 0.6f, 0.6f, 1.0f};
constexpr Color CANCEL_CROSS{1.0f, 0.3f, 0.3f, 0.9f};
constexpr Color CANCEL_CROSS_HOVER{1.0f, 0.5f, 0.5f, 1.0f};

// The arrow points up at facing 0; its tip is 20 above the point it turns about.
constexpr Vector2 ARROW_SHAPE[] = {{0, -20}, {12, -8}, {6, -8}, {6, 10}, {-6, 10}, {-6, -8}, {-12, -8}};
// The button gets the same box, so the hit area stays an upright rectangle whichever way the shape
// inside is turned.
constexpr Vector2 ARROW_BOX{90.0f, 55.0f};
// Where the shape turns about inside its box: above the cost label, which fills the box's lower part.
constexpr Vector2 ARROW_PIVOT{45.0f, 20.0f};

// A button that draws nothing: the arrow and the cross are drawn by their containers.
void make_invisible(Button& b) {
    // One empty box is shared by the five states, so no themed background or focus frame shows up
    // in any of them.
    auto none = std::make_shared<StyleBoxFlat>();
    none->draw_center = false;
    for (const char* state : {"normal", "hover", "pressed", "disabled", "focus"})
        b.add_theme_stylebox_override(state, none);
}

// Key events are not in the list, so _gui_input() leaves them unaccepted.
bool is_pointer(const InputEvent& e) {
    using T = InputEvent::Type;
    return e.type == T::MOUSE_BUTTON || e.type == T::MOUSE_MOTION || e.type == T::TOUCH || e.type == T::DRAG;
}

} // namespace

// The index is the facing, and the same index selects the arrow in _arrows and its angle in
// layout() and arrow_points(). Reordering the names alone would label the wrong arrows.
const std::array<const char*, 6> FacingSelector::DIRECTION_NAMES = {"N", "NE", "SE", "S", "SW", "NW"};

// build() has to come before layout(), which dereferences the labels, containers and buttons. The
// direct layout() call does the first pass, because resized is connected only after set_size().
FacingSelector::FacingSelector(Vector2 size) : FacingSelectorBase(NODE_NAME) {
    hide();
    set_mouse_filter(MouseFilter::STOP);
    build();
    set_size(size);
    layout();
    resized.connect([this] { layout(); }, this);
}

// C++ gives a remainder the sign of the dividend, so 6 is added before the second modulo: from 5
// to 0 the difference -5 becomes 1 and the cost is 1. From 0 to 4, d is 4 and the other way round
// costs 2. The opposite facing is the dearest, at 3.
int FacingSelector::rotation_cost(int from_facing, int to_facing) {
    if (from_facing < 0) return 0;
    int d = ((to_facing - from_facing) % 6 + 6) % 6;
    return std::min(d, 6 - d);
}

// The range is checked before the cast, since -1 as a size_t would be a huge index.
std::string FacingSelector::direction_name(int facing) {
    return facing >= 0 && facing < 6 ? DIRECTION_NAMES[static_cast<size_t>(facing)] : "?";
}

// The order of the branches matters: the current facing also costs 0 and would otherwise read
// FREE. With current 0 and 1 MP, facings 1 and 5 show "1 MP", facings 2 and 4 show "✗ 2 MP" and
// facing 3 shows "✗ 3 MP".
FacingSelector::ArrowLook FacingSelector::arrow_look(int facing, int current, int mp) {
    const int cost = rotation_cost(current, facing);
    ArrowLook look;
    look.enabled = cost <= mp;
    if (current >= 0 && facing == current) {
        look.label = "CURRENT";
        look.label_color = GREEN;
        look.fill = CURRENT_FILL;
        look.outline = CURRENT_OUTLINE;
        look.thick_outline = true;
    } else if (!look.enabled) {
        look.label = "✗ " + std::to_string(cost) + " MP";
        look.label_color = DISABLED_TEXT;
        look.fill = DISABLED_FILL;
        look.outline = DISABLED_OUTLINE;
        look.brightness = DIMMED;
    } else if (cost == 0) {
        // Among facings 0 to 5 this is reached only without a current facing, when rotation_cost()
        // is 0 for all six.
        look.label = "FREE";
        look.label_color = GREEN;
        look.fill = BLUE_FILL;
        look.outline = BLUE_OUTLINE;
    } else {
        look.label = std::to_string(cost) + " MP";
        look.label_color = COST_TEXT;
        look.fill = BLUE_FILL;
        look.outline = BLUE_OUTLINE;
    }
    return look;
}

// Replaces the fill and outline and keeps the label, text colour and brightness of `look`. Both
// the hovered and the plain colours are set outright, so the result does not depend on the colours
// that came in. A disabled arrow gets only a slightly lighter grey under the pointer.
FacingSelector::ArrowLook FacingSelector::with_hover(const ArrowLook& look, bool current, bool hovered) {
    ArrowLook out = look;
    if (!look.enabled) {
        out.fill = hovered ? DISABLED_HOVER_FILL : DISABLED_FILL;
        out.outline = hovered ? DISABLED_HOVER_OUTLINE : DISABLED_OUTLINE;
        return out;
    }
    if (hovered) {
        out.fill = HOVER_FILL;
        out.outline = HOVER_OUTLINE;
        out.thick_outline = true;
    } else {
        out.fill = current ? CURRENT_FILL : BLUE_FILL;
        out.outline = current ? CURRENT_OUTLINE : BLUE_OUTLINE;
        // Without the pointer the thick outline belongs to the current arrow alone, so it has to
        // be taken back from an arrow that was hovered.
        out.thick_outline = current;
    }
    return out;
}

const std::string& FacingSelector::get_info_text() const {
    return info_label->get_text();
}

// The children pass to the node tree with add_child_as(); the members keep plain pointers to them
// and must not delete them. Positions and font sizes are left to layout().
void FacingSelector::build() {
    title_label = add_child_as(make_hud_label("Title", "⚙ SELECT FACING ⚙",
                                              {18, Color{0.3f, 0.7f, 1.0f, 1.0f}, HorizontalAlignment::CENTER,
                                               VerticalAlignment::CENTER, 0, colors::BLACK, true}));
    info_label = add_child_as(make_hud_label(
        "Info", "Available MPs: --",
        {12, MP_ORANGE, HorizontalAlignment::CENTER, VerticalAlignment::CENTER, 0, colors::BLACK, true}));
    for (int i = 0; i < 6; ++i) {
        Arrow& a = _arrows[static_cast<size_t>(i)];
        auto container =
            std::make_unique<Control>(std::string("Arrow") + DIRECTION_NAMES[static_cast<size_t>(i)]);
        // The container lets the pointer through, so that clicks and hover reach the button inside
        // it.
        container->set_mouse_filter(MouseFilter::IGNORE);
        a.container = add_child_as(std::move(container));
        Control* c = a.container;
        // The index is captured by value because the signal fires long after the loop has ended.
        c->draw.connect([this, c, i] { draw_arrow(*c, i); }, this);
        a.cost_label = c->add_child_as(make_hud_label(
            "Cost", "",
            {12, COST_TEXT, HorizontalAlignment::CENTER, VerticalAlignment::BOTTOM, 0, colors::BLACK, true}));
        auto button = std::make_unique<Button>("Button");
        make_invisible(*button);
        a.button = c->add_child_as(std::move(button));
        a.button->pressed.connect([this, i] { choose(i); }, this);
        a.button->mouse_entered.connect(
            [this, i] {
                // Hover is kept beside the look, not in it, because refresh_arrow() builds the
                // look from scratch each time.
                _arrows[static_cast<size_t>(i)].hovered = true;
                refresh_arrow(i);
            },
            this);
        a.button->mouse_exited.connect(
            [this, i] {
                _arrows[static_cast<size_t>(i)].hovered = false;
                refresh_arrow(i);
            },
            this);
    }
    auto cancel = std::make_unique<Control>("Cancel");
    cancel->set_mouse_filter(MouseFilter::IGNORE);
    _cancel = add_child_as(std::move(cancel));
    _cancel->draw.connect([this] { draw_cancel(*_cancel); }, this);
    auto button = std::make_unique<Button>("Button");
    make_invisible(*button);
    _cancel_button = _cancel->add_child_as(std::move(button));
    // Cancelling leaves by the same way as an arrow, so the state is cleaned up alike and
    // listeners get -1.
    _cancel_button->pressed.connect([this] { choose(-1); }, this);
    _cancel_button->mouse_entered.connect(
        [this] {
            // No look has to be rebuilt here: draw_cancel() reads the flag directly, so a redraw
            // is enough.
            _cancel_hovered = true;
            _cancel->queue_redraw();
        },
        this);
    _cancel_button->mouse_exited.connect(
        [this] {
            _cancel_hovered = false;
            _cancel->queue_redraw();
        },
        this);
    // Fills the looks for the initial state, no facing and 99 MP, so all six arrows start enabled
    // and FREE.
    apply_states();
}

// Only the width sets the scale; a width of 0 falls back to scale 1. A 450-pixel panel gives s =
// 1.5, the centre at (225, 240) and a ring radius of 105.
void FacingSelector::layout() {
    const float w = get_size().x;
    const float s = w > 0.0f ? w / BASE_SIZE.x : 1.0f;
    _local_scale = s;
    // The ring sits 10 units below the panel's middle to make room for the two text lines: at
    // scale 1 the north box starts at 62.5, under the info line that ends at 55.
    center_pos = Vector2{150.0f * s, 150.0f * s + 10.0f * s};
    // The cast drops the fraction (18 * 0.75 = 13.5 gives 13), and the floor of 6 keeps a very
    // small panel from asking for a font size of 0.
    title_label->add_theme_font_size_override("font_size", std::max(6, static_cast<int>(18 * s)));
    place_control(*title_label, {{0, 10 * s}, {w, 25 * s}});
    info_label->add_theme_font_size_override("font_size", std::max(6, static_cast<int>(12 * s)));
    place_control(*info_label, {{0, 35 * s}, {w, 20 * s}});
    for (int i = 0; i < 6; ++i) {
        Arrow& a = _arrows[static_cast<size_t>(i)];
        // Screen y grows downwards, so -90 degrees points up and growing angles run clockwise. At
        // scale 1, facing 1 lies at -30 degrees, which puts its box's centre near (210.6, 125).
        const double theta = (60.0 * i - 90.0) * PI / 180.0;
        const Vector2 at =
            center_pos + Vector2{static_cast<float>(std::cos(theta)), static_cast<float>(std::sin(theta))} *
                             (BASE_RADIUS * s);
        const Vector2 box = ARROW_BOX * s;
        place_control(*a.container, {at - box * 0.5f, box});
        a.cost_label->add_theme_font_size_override("font_size", std::max(6, static_cast<int>(12 * s)));
        // The label takes the strip from 35 to 55, the bottom of the 55-high box.
        place_control(*a.cost_label, {{0, 35 * s}, {90 * s, 20 * s}});
        place_control(*a.button, {{0, 0}, box});
        a.container->queue_redraw();
    }
    place_control(*_cancel, {center_pos - Vector2{30, 30} * s, Vector2{60, 60} * s});
    place_control(*_cancel_button, {{0, 0}, Vector2{60, 60} * s});
    _cancel->queue_redraw();
    queue_redraw();
}

// Turns each corner about the origin first, then scales it and moves it to the pivot; in the other
// order it would swing round the box's corner. At scale 1 the tip (0, -20) lands on (45, 0) for
// facing 0 and near (62.3, 10) for facing 1.
std::vector<Vector2> FacingSelector::arrow_points(int facing) const {
    const float s = _local_scale;
    const double a = 60.0 * facing * PI / 180.0;
    const float c = static_cast<float>(std::cos(a)), n = static_cast<float>(std::sin(a));
    std::vector<Vector2> points;
    for (Vector2 p : ARROW_SHAPE)
        points.push_back(ARROW_PIVOT * s + Vector2{p.x * c - p.y * n, p.x * n + p.y * c} * s);
    return points;
}

// Uses the look stored by refresh_arrow() and works out no state of its own, so a change of state
// shows only after a refresh.
void FacingSelector::draw_arrow(Control& container, int facing) {
    const Arrow& a = _arrows[static_cast<size_t>(facing)];
    std::vector<Vector2> points = arrow_points(facing);
    container.draw_colored_polygon(points, a.look.fill);
    // A polyline does not close itself, so the first corner is repeated at the end.
    points.push_back(points.front());
    container.draw_polyline(points, a.look.outline, (a.look.thick_outline ? 3.0f : 2.0f) * _local_scale,
                            true);
}

// The disc's radius of 25 in a box of 60 leaves 5 units for the ring's width. The arms of the
// cross reach about 21.2 from the centre and so end inside the ring.
void FacingSelector::draw_cancel(Control& cancel) {
    const float s = _local_scale;
    const Vector2 c{30 * s, 30 * s};
    cancel.draw_circle(c, 25 * s, CANCEL_DISC);
    cancel.draw_arc(c, 25 * s, 0.0f, static_cast<float>(2 * PI), 32,
                    _cancel_hovered ? CANCEL_RING_HOVER : CANCEL_RING, (_cancel_hovered ? 3.0f : 2.0f) * s,
                    true);
    const Color cross = _cancel_hovered ? CANCEL_CROSS_HOVER : CANCEL_CROSS;
    cancel.draw_line(Vector2{15, 15} * s, Vector2{45, 45} * s, cross, 3 * s, true);
    cancel.draw_line(Vector2{45, 15} * s, Vector2{15, 45} * s, cross, 3 * s, true);
}

// The single place where state becomes appearance: it builds a new look, stores it for drawing and
// passes it to the button, label and container. In tutorial mode the MP, the current facing and
// hover have no influence; only the allowed list counts, and an empty list disables all six
// arrows.
void FacingSelector::refresh_arrow(int facing) {
    Arrow& a = _arrows[static_cast<size_t>(facing)];
    ArrowLook look;
    if (_tutorial_mode) {
        const bool allowed =
            std::find(_allowed_facings.begin(), _allowed_facings.end(), facing) != _allowed_facings.end();
        look.enabled = allowed;
        if (allowed) {
            look.label = direction_name(facing);
            look.label_color = TUTORIAL_LABEL;
            look.fill = TUTORIAL_FILL;
            look.outline = TUTORIAL_OUTLINE;
            look.thick_outline = true;
        } else {
            look.label = "✗";
            look.label_color = TUTORIAL_OFF_TEXT;
            look.fill = TUTORIAL_OFF_FILL;
            look.outline = TUTORIAL_OFF_OUTLINE;
            look.brightness = TUTORIAL_DIMMED;
        }
    } else {
        look = with_hover(arrow_look(facing, current_facing, available_mp),
                          current_facing >= 0 && facing == current_facing, a.hovered);
    }
    a.look = look;
    // This is what holds back a turn that is too dear or not allowed: choose() does not check the
    // facing it is given.
    a.button->set_disabled(!look.enabled);
    a.cost_label->set_text(look.label);
    a.cost_label->add_theme_color_override("font_color", look.label_color);
    a.container->set_modulate(look.brightness);
    a.container->queue_redraw();
}

void FacingSelector::apply_states() {
    for (int i = 0; i < 6; ++i)
        refresh_arrow(i);
}

// Centres the panel on p, then corrects it for the screen edges, the vertical band and the
// kept-clear areas, in that order. The uncorrected p is remembered, so _process() measures how far
// the hex has moved and not how far the panel was pushed.
void FacingSelector::place_at(Vector2 p) {
    _last_screen_pos = p;
    const Vector2 size = get_size();
    // Outside the tree the size comes from the main viewport, so the dial can be placed before it
    // is added.
    const Vector2 view = is_inside_tree() ? get_viewport_rect().size : Viewport::main().get_size();
    Vector2 top_left = p - size * 0.5f;
    if (top_left.x < EDGE_MARGIN)
        top_left.x = EDGE_MARGIN;
    else if (top_left.x + size.x > view.x - EDGE_MARGIN)
        top_left.x = view.x - EDGE_MARGIN - size.x;
    // Vertically inside the band where it fits there, else from the band's top; on screen either way.
    const float lowest = std::max(EDGE_MARGIN, _band_top);
    // std::clamp needs its bounds in order. With a band from 100 to 350 and a 300-high panel, 350
    // - 300 = 50 lies above the band's top; the outer max raises it to 100, and the panel starts
    // there.
    const float highest = std::max(lowest, std::min(view.y - EDGE_MARGIN, _band_bottom) - size.y);
    top_left.y = std::clamp(top_left.y, lowest, highest);
    // The screen takes precedence over the band: with a view 600 high and a band starting at 400,
    // a 300-high panel moves up to 290. The top edge is tested last and wins if both cannot be
    // met.
    if (top_left.y + size.y > view.y - EDGE_MARGIN) top_left.y = view.y - EDGE_MARGIN - size.y;
    if (top_left.y < EDGE_MARGIN) top_left.y = EDGE_MARGIN;
    // Off the kept-clear areas by the shortest move that stays within those limits: beside, under or
    // over an area, and from there once more for the area the first move ran into.
    auto allowed = [&](Vector2 at) {
        if (at.x < EDGE_MARGIN || at.x + size.x > view.x - EDGE_MARGIN || at.y < lowest || at.y > highest ||
            at.y + size.y > view.y - EDGE_MARGIN)
            return false;
        const Rect2 r{at, size};
        return std::none_of(_keep_clear.begin(), _keep_clear.end(),
                            [&](const Rect2& area) { return r.intersects(area); });
    };
    // For each area the panel overlaps at `at`, offers four places: left, right, below and above,
    // with a 10-pixel gap. Each changes one coordinate only. They are not checked here, so some
    // may lie off screen.
    auto moves_from = [&](Vector2 at) {
        std::vector<Vector2> out;
        for (const Rect2& area : _keep_clear) {
            if (!Rect2{at, size}.intersects(area)) continue;
            out.push_back({area.position.x - EDGE_MARGIN - size.x, at.y});
            out.push_back({area.end().x + EDGE_MARGIN, at.y});
            out.push_back({at.x, area.end().y + EDGE_MARGIN});
            out.push_back({at.x, area.position.y - EDGE_MARGIN - size.y});
        }
        return out;
    };
    // A panel lifted above the band for lack of height fails this test even without any area in
    // the way. No candidate can pass then either, so it keeps its place.
    if (!allowed(top_left)) {
        std::optional<Vector2> best;
        auto consider = [&](Vector2 at) {
            // Distance is measured straight from the starting place, not along the two moves. The
            // strict comparison keeps the earlier candidate on a tie.
            if (allowed(at) && (!best || at.distance_to(top_left) < best->distance_to(top_left))) best = at;
        };
        // A first move that is itself refused still serves as a start for second moves, which can
        // bring it back within the limits.
        for (Vector2 first : moves_from(top_left)) {
            consider(first);
            for (Vector2 second : moves_from(first))
                consider(second);
        }
        // When nothing fits, the panel stays at the clamped position and covers the area rather
        // than leaving the screen.
        if (best) top_left = *best;
    }
    set_position(top_left);
}

// Leaves tutorial mode as it is, so with that mode on the arrows follow the allowed list and not
// `mp`. The arrows are refreshed before show(), so the dial does not appear with the looks of its
// last use.
void FacingSelector::show_at_position(Vector2 pos, int facing, int mp) {
    current_facing = facing;
    available_mp = mp;
    // 99 or more means deployment, and 99 is the parameter's default. No turn costs more than 3,
    // so no arrow is disabled by cost.
    if (mp >= 99) {
        info_label->set_text("Deployment - No MP cost");
        info_label->add_theme_color_override("font_color", GREEN);
    } else {
        info_label->set_text("Available MPs: " + std::to_string(mp));
        info_label->add_theme_color_override("font_color", MP_ORANGE);
    }
    place_at(pos);
    apply_states();
    show();
}

// The scene is held as a plain pointer and called from _process(), so it must stay valid while the
// dial is visible and has a hex to follow.
void FacingSelector::set_target_hex(HexCoord hex, BattleHudHost* scene) {
    target_hex = hex;
    battle_scene = scene;
    _position_check_counter = 0;
}

// Only stores the mode; the arrows change at their next refresh, which the show methods bring
// about.
void FacingSelector::set_tutorial_mode(bool enabled, const std::vector<int>& allowed) {
    _tutorial_mode = enabled;
    _allowed_facings = allowed;
    std::string list;
    for (int f : allowed)
        list += (list.empty() ? "" : ",") + std::to_string(f);
    log_debug("UI", "Facing selector tutorial mode", Dict{{"enabled", enabled}, {"allowed", list}});
}

void FacingSelector::show_tutorial_facing(Vector2 screen_pos, int allowed_facing, HexCoord hex) {
    // Must come before apply_states(), which reads the mode and the list.
    set_tutorial_mode(true, {allowed_facing});
    // The hex counts only when a scene is set to convert it. Otherwise the given position is used
    // and target_hex stays as it was.
    if (hex != HexCoord::invalid() && battle_scene) {
        target_hex = hex;
        screen_pos = battle_scene->get_screen_position_for_hex(hex);
    }
    // Without a current facing, confirm_current_facing() does nothing, so the player has to press
    // an arrow.
    current_facing = -1;
    available_mp = 99;
    info_label->set_text("Select NORTH");
    info_label->add_theme_color_override("font_color", TUTORIAL_PROMPT);
    place_at(screen_pos);
    apply_states();
    show();
}

// An invalid hex is what stops _process(); the scene pointer is kept for the next use.
void FacingSelector::reset_following() {
    _position_check_counter = 0;
    _last_screen_pos = Vector2{};
    target_hex = HexCoord::invalid();
}

// The signal goes out last, so a listener may show the dial again at once without its new state
// being wiped here. Hover flags are cleared because the pointer is still on the pressed button;
// the next show refreshes the looks.
void FacingSelector::choose(int facing) {
    log_debug("UI", "Facing chosen", Dict{{"facing", facing}});
    hide();
    reset_following();
    _tutorial_mode = false;
    _allowed_facings.clear();
    for (Arrow& a : _arrows)
        a.hovered = false;
    _cancel_hovered = false;
    facing_selected.emit(facing);
}

void FacingSelector::confirm_current_facing() {
    if (current_facing < 0) return;
    hide();
    reset_following();
    // reset_following() does not touch current_facing, so this is still the value tested above.
    facing_selected.emit(current_facing);
}

// Looks up the hex on every third frame and moves the panel once the distance exceeds 2 pixels.
// The remembered position changes only when the panel is placed, so slow drift adds up: at 1 pixel
// per check it moves on the third.
void FacingSelector::_process(double) {
    if (!is_visible() || !battle_scene || target_hex == HexCoord::invalid()) return;
    if (++_position_check_counter < FOLLOW_EVERY_FRAMES) return;
    _position_check_counter = 0;
    const Vector2 p = battle_scene->get_screen_position_for_hex(target_hex);
    if (p.distance_to(_last_screen_pos) > FOLLOW_THRESHOLD) place_at(p);
}

void FacingSelector::_gui_input(InputEvent& event) {
    // A press on the background neither closes the dial nor reaches the map.
    if (is_pointer(event)) accept_event();
}

void FacingSelector::_draw() {
    auto box = make_style_box({0.08f, 0.08f, 0.12f, 0.7f}, 8, 3, {0.3f, 0.6f, 1.0f, 1.0f});
    box->shadow_size = 10;
    box->shadow_color = {0, 0, 0, 0.5f};
    box->draw(*this, {Vector2{}, get_size()});
}

} // namespace vordane
