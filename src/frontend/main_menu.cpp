// The main menu and the client's start.
#include "frontend/main_menu.hpp"

#include "account/auth_screen.hpp"
#include "engine/core/host.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "foundation/audio_manager.hpp"
#include "foundation/log.hpp"
#include "frontend/frontend_scenes.hpp"
#include "frontend/frontend_services.hpp"
#include "frontend/mech_bay_manager.hpp"

#include <cmath>

namespace vordane {

namespace {

// An id as text, whether the backend sent it as text or as a number.
std::string id_text(const Value& id) {
    if (id.is_string()) return id.as_string();
    if (id.is_int()) return std::to_string(id.as_int());
    // A whole number may arrive as a float: 42.0 becomes "42", while 42.5, NaN and infinity fall
    // through. The limit lies just under 2^53, about 9.007e15, up to which a double holds every
    // integer exactly, so the cast gives the true id and cannot overflow.
    if (id.is_float() && std::floor(id.as_float()) == id.as_float() && std::fabs(id.as_float()) < 9.0e15)
        return std::to_string(static_cast<int64_t>(id.as_float()));
    // Empty text means "no usable id"; _load_player_data() then tries its second key or gives up.
    return "";
}

} // namespace

MainMenu::MainMenu() : FrontendScreen("MainMenu") {}

std::string MainMenu::format_thousands(int64_t value) {
    const bool negative = value < 0;
    // Negating as an unsigned value also works for the smallest int64_t, whose magnitude does not
    // fit in a signed one.
    const uint64_t magnitude = negative ? 0ULL - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[static_cast<size_t>(i)];
        // A comma follows a digit when a multiple of three digits remains after it. In 1234567
        // that holds after the 1 (6 left) and after the 4 (3 left), giving 1,234,567; the check
        // for left > 0 keeps a comma off the end.
        const int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return negative ? "-" + out : out;
}

// Takes one of three ways out: a server run hands over to another scene, an unauthenticated player
// gets the sign-in overlay, and anyone else gets the menu. In the overlay case the menu is not
// built yet; on_login_successful() finishes the job later.
void MainMenu::_ready() {
    Host& host = Host::get();
    if (host.is_headless() || host.has_feature("dedicated_server")) {
        log_info("System", "Detected headless/server mode, switching to server scene...");
        SceneTree* tree = get_tree();
        // The change is deferred because this node is still inside its own _ready(). The lambda
        // holds the tree and not the menu, so it does not rely on the menu still existing when it
        // runs.
        tree->call_deferred([tree] {
            if (SceneRegistry::has_scene(SERVER_MAIN_SCENE)) {
                tree->change_scene_to_file(SERVER_MAIN_SCENE);
            } else {
                log_error("System", "The server scene is not available in this build; stopping");
                Host::get().request_quit(1);
            }
        });
        return;
    }
    if (MatchConnectionService* network = FrontendServices::match_connection(get_tree());
        network != nullptr && network->is_in_match())
        network->disconnect_from_server();
    auto account = FrontendServices::account(get_tree());
    // Without an account service there is nobody to ask, so the menu is built anyway and its user
    // bar reads "Not logged in".
    if (account && !account->is_authenticated()) {
        _show_login_overlay();
        return;
    }
    // Signed in before the menu ever asked (a remembered session): the player's data is loaded here,
    // since no sign-in outcome will come to load it.
    if (account) {
        auto player = FrontendServices::player_data(get_tree());
        // A present summary means the data was loaded earlier, for instance before a return from
        // another scene, and it is not loaded a second time.
        if (player && !player->progress_summary()) _load_player_data(account->get_current_user());
    }
    _setup_menu();
}

bool MainMenu::overlay_shown() const {
    Node* layer = get_node_or_null(AuthScreen::OVERLAY_LAYER_NAME);
    // A node queued for deletion can still be found until it is freed, so that state already
    // counts as hidden.
    return layer != nullptr && !layer->is_queued_for_deletion() && AuthScreen::find_in(*this) != nullptr;
}

void MainMenu::_show_login_overlay() {
    AuthScreen* screen = AuthScreen::lay_over(*this);
    screen->login_successful.connect([this](const Dict& user) { on_login_successful(user); }, this);
    screen->login_cancelled.connect([this] { on_login_cancelled(); }, this);
}

// The order matters: the user bar takes its text once, while _setup_menu() builds it, so the load
// has to be started before that. Whatever is not loaded by then shows as the account's own
// figures.
void MainMenu::on_login_successful(const Dict& user_data) {
    log_info("MainMenu", "Login successful, loading player data",
             Dict{{"username", user_data.get_string("username", "unknown")}});
    _load_player_data(user_data);
    AuthScreen::remove_from(*this);
    _setup_menu();
}

void MainMenu::_load_player_data(const Dict& user_data) {
    std::string id = id_text(user_data.get("user_id"));
    if (id.empty()) id = id_text(user_data.get("id"));
    auto player = FrontendServices::player_data(get_tree());
    // Without a usable id under either key nothing is loaded, guests included.
    if (id.empty() || !player) return;
    if (user_data.get_bool("is_guest", false)) {
        player->load_offline_data();
        log_info("MainMenu", "Loaded offline player data for guest");
    } else {
        player->load_player_data(id);
        log_info("MainMenu", "Loading online player data", Dict{{"user_id", id}});
    }
}

// Only asks for a guest sign-in. It neither removes the overlay nor builds the menu; both happen
// in on_login_successful().
void MainMenu::on_login_cancelled() {
    if (auto account = FrontendServices::account(get_tree())) account->login_as_guest();
}

std::string MainMenu::user_info_text() const {
    auto account = FrontendServices::account(get_tree());
    if (!account || !account->is_authenticated()) return "Not logged in";
    const Dict user = account->get_current_user();
    const std::string name = user.get_string("username", "Guest");
    // These are the fallbacks from the account record; the player data's summary replaces all
    // three together when it is loaded. The account record holds no level, so that starts at 1.
    int64_t level = 1;
    int64_t elo = user.get_int("elo_rating", 1000);
    int64_t credits = user.get_int("c_bills", 0);
    if (auto player = FrontendServices::player_data(get_tree())) {
        if (std::optional<ProgressSummary> progress = player->progress_summary()) {
            level = progress->level;
            elo = progress->elo_rating;
            credits = progress->credits;
        }
    }
    // A guest with nothing loaded and no figures in the account record reads "Guest  |  Lv.1  |
    // ELO: 1000  |  CT: 0".
    return name + "  |  Lv." + std::to_string(level) + "  |  ELO: " + std::to_string(elo) +
           "  |  CT: " + format_thousands(credits);
}

void MainMenu::_setup_menu() {
    // A second sign-in signal must not build a second set of buttons, dialogs and sliders over the
    // first.
    if (_menu != nullptr) return;
    // While the flag is set, the hangar is rebuilt every time the menu is built, on top of the
    // rebuild in MechBayManager::_enter_tree(); force_regenerate() does not clear it.
    if (MechBayManager* bay = MechBayManager::find(get_tree());
        bay != nullptr && bay->force_regenerate_hangar)
        bay->force_regenerate();
    play_menu_music(2.0);
    _build_user_bar();

    auto* center = add_child_as(std::make_unique<CenterContainer>("MenuCenter"));
    center->set_anchors_preset(LayoutPreset::FULL_RECT);
    // Keeps the centred column clear of the user bar, which is 52 high at the top edge.
    center->set_offset(Side::TOP, 60.0f);
    // From here on menu_built() is true and a further call of _setup_menu() returns at once.
    _menu = center;
    auto* column = center->add_child_as(std::make_unique<VBoxContainer>("MenuColumn"));
    column->add_theme_constant_override("separation", 12);
    column->set_custom_minimum_size({340, 0});
    Label* title = add_label(column, "Title", "VORDANE", 64, HorizontalAlignment::CENTER);
    title->add_theme_color_override("font_color", frontend_colors::TITLE);
    title->add_theme_constant_override("outline_size", 4);
    auto* spacer = column->add_child_as(std::make_unique<Control>("Spacer"));
    spacer->set_custom_minimum_size({0, 24});
    const Vector2 size{0, 52};
    add_button(
        column, "NewGameButton", "New Game", [this] { new_game(); }, size);
    add_button(
        column, "MechBayButton", "Mech Bay", [this] { open_scene(MECH_BAY_SCREEN_SCENE); }, size);
    add_button(
        column, "AdvancedLoadoutButton", "Advanced Loadout", [this] { open_scene(MECH_BAY_ADVANCED_SCENE); },
        size);
    add_button(
        column, "MultiplayerButton", "Multiplayer", [this] { open_scene(MATCHMAKING_SCENE); }, size);
    // The options panel does not exist yet at this point. The lambda reads the member when the
    // button is pressed, by which time _build_options_panel() below has set it.
    add_button(
        column, "OptionsButton", "Options", [this] { _options_panel->set_visible(true); }, size);
    add_button(
        column, "QuitButton", "Quit", [] { Host::get().request_quit(0); }, size);

    // Built together with the menu and shown by new_game(), which relies on it existing whenever
    // the New Game button can be pressed.
    _tutorial_dialog =
        add_child_as(std::make_unique<AcceptDialog>("TutorialDialog", "Welcome, Kestravin!",
                                                    "This appears to be your first battle.\n\nWould you like "
                                                    "to play the tutorial?\nIt will teach you the basics of "
                                                    "combat."));
    _tutorial_dialog->set_exclusive(true);
    make_opaque(_tutorial_dialog);
    _tutorial_dialog->get_ok_button()->set_text("Start Tutorial");
    _tutorial_dialog->add_cancel_button("Skip Tutorial");
    // Both answers move on to another scene: accepting opens the battle, declining opens team
    // setup. There is no answer that returns to the menu.
    _tutorial_dialog->confirmed.connect([this] { _start_tutorial(); }, this);
    _tutorial_dialog->canceled.connect([this] { _skip_tutorial(); }, this);

    _build_options_panel();
    refresh_orientation();
}

void MainMenu::_build_user_bar() {
    auto* bar = add_child_as(std::make_unique<PanelContainer>("UserBar"));
    bar->set_anchors_preset(LayoutPreset::TOP_WIDE);
    bar->set_offset(Side::BOTTOM, 52.0f);
    auto* row = bar->add_child_as(std::make_unique<HBoxContainer>("Row"));
    row->add_theme_constant_override("separation", 10);
    add_label(row, "Icon", "👤", 20);
    _user_info = add_label(row, "UserInfoLabel", user_info_text(), 17);
    // The label takes the row's spare width, which pushes the Logout button to the right end.
    _user_info->set_h_size_flags(SIZE_EXPAND_FILL);
    _user_info->set_vertical_alignment(VerticalAlignment::CENTER);
    _logout_button = row->add_child_as(std::make_unique<Button>("LogoutButton", "Logout"));
    _logout_button->set_custom_minimum_size({100, 36});
    _logout_button->pressed.connect([this] { logout(); }, this);
}

void MainMenu::_build_options_panel() {
    // The audio service may be absent; the sliders then start at the fixed values below and moving
    // them does nothing.
    AudioManager* audio = get_tree()->get_service_as<AudioManager>(AudioManager::SERVICE_NAME);
    auto* overlay = add_child_as(std::make_unique<Control>("OptionsOverlay"));
    overlay->set_anchors_preset(LayoutPreset::FULL_RECT);
    // The full-screen overlay itself takes no presses; that is left to the dimming rectangle and
    // the panel inside it.
    overlay->set_mouse_filter(MouseFilter::IGNORE);
    overlay->set_visible(false);
    overlay->set_z_index(10);
    _options_panel = overlay;
    // Dims the menu and keeps presses beside the panel from reaching the buttons under it.
    auto* dim = overlay->add_child_as(std::make_unique<ColorRect>("Dim", Color{0, 0, 0, 0.6f}));
    dim->set_anchors_preset(LayoutPreset::FULL_RECT);
    auto* center = overlay->add_child_as(std::make_unique<CenterContainer>("OptionsCenter"));
    center->set_anchors_preset(LayoutPreset::FULL_RECT);
    VBoxContainer* column = add_panel_column(center, "OptionsPanel", 18);
    // Depends on the nesting add_panel_column() produces: the node to make opaque is the column's
    // grandparent, not the column it returns.
    make_opaque(column->get_parent_control()->get_parent_control());
    column->set_custom_minimum_size({420, 0});
    add_label(column, "Title", "OPTIONS", 28, HorizontalAlignment::CENTER);
    auto* separator =
        column->add_child_as(std::make_unique<ColorRect>("Separator", Color{0.35f, 0.37f, 0.42f, 1}));
    separator->set_custom_minimum_size({0, 2});
    struct Row {
        const char* label;
        double start;
    };
    // The order of the rows is fixed by the index tests in the handler below and by
    // volume_slider(): 0 is master, 1 is music, 2 is effects. A row moved here would drive the
    // wrong volume.
    const std::array<Row, 3> rows = {{{"Master Volume", audio ? audio->master_volume() : 1.0},
                                      {"Music Volume", audio ? audio->music_volume() : 0.7},
                                      {"Sound Effects", audio ? audio->sfx_volume() : 0.8}}};
    for (size_t i = 0; i < rows.size(); ++i) {
        add_label(column, std::string("Label") + std::to_string(i), rows[i].label, 18);
        auto* slider =
            column->add_child_as(std::make_unique<HSlider>(std::string("Slider") + std::to_string(i)));
        slider->set_min(0.0);
        slider->set_max(1.0);
        slider->set_step(0.05);
        slider->set_value_no_signal(rows[i].start);
        slider->set_custom_minimum_size({0, 32});
        _sliders[i] = slider;
        slider->value_changed.connect(
            [this, i](double value) {
                // The service is looked up on each change instead of keeping the pointer from the
                // build, so the handler copes with it being gone by then.
                AudioManager* a = get_tree()->get_service_as<AudioManager>(AudioManager::SERVICE_NAME);
                if (a == nullptr) return;
                if (i == 0) a->set_master_volume(value);
                if (i == 1) a->set_music_volume(value);
                if (i == 2) {
                    // The volume is set before the click is played, so the player hears the sample
                    // at the new level. The other two sliders play no sample.
                    a->set_sfx_volume(value);
                    a->play_sfx(AudioManager::SFX_UI_CLICK);
                }
            },
            this);
    }
    add_button(column, "CloseButton", "Close", [this] { _options_panel->set_visible(false); });
}

// The same layout serves both orientations, so nothing is rearranged here.
void MainMenu::_apply_orientation(bool portrait) {
    (void)portrait;
}

void MainMenu::new_game() {
    // Without a tutorial service there is nothing to offer, so the game goes straight to team
    // setup. With one, the question comes up on every New Game; no check is made whether it was
    // answered before.
    if (FrontendServices::tutorial(get_tree()) == nullptr) {
        open_scene(TEAM_SETUP_SCENE);
        return;
    }
    // The width is capped at 520 and leaves 40 free on narrow screens: a 400 wide menu gives 360,
    // a 1280 wide one 520.
    popup_dialog(_tutorial_dialog, {std::min(520.0f, get_size().x - 40.0f), 0});
    // Keys reach the dialog through its focused button, so Escape answers "Skip Tutorial".
    _tutorial_dialog->get_ok_button()->grab_focus();
}

void MainMenu::_start_tutorial() {
    // Set before the scene opens, so that the battle can read it through is_tutorial() from its
    // start.
    if (MechBayManager* bay = MechBayManager::find(get_tree())) bay->set_tutorial_flag(true);
    open_scene(BATTLE_SCENE);
}

void MainMenu::_skip_tutorial() {
    // Looked up again because the dialog is answered later than new_game() checked; when the
    // service is missing by then, team setup still opens.
    if (FrontendTutorialService* tutorial = FrontendServices::tutorial(get_tree())) tutorial->skip_tutorial();
    open_scene(TEAM_SETUP_SCENE);
}

// Player data is saved and dropped while the account is still signed in, and only then is the
// account signed out. A failed save is logged but does not hold up the logout.
void MainMenu::logout() {
    if (auto player = FrontendServices::player_data(get_tree())) {
        if (player->on_logout())
            log_info("MainMenu", "Player data saved on logout");
        else
            log_warning("MainMenu", "Player data could not be saved on logout; kept until it can be written");
    }
    if (auto account = FrontendServices::account(get_tree())) account->logout();
    // Opening the menu scene afresh runs _ready() again, which finds nobody signed in and lays the
    // sign-in overlay.
    open_scene(MAIN_MENU_SCENE);
}

} // namespace vordane
