/*
 * Turns the network service's reconnection signals into the text, colours and visibility of one
 * overlay. The constructor builds it hidden, and entering the tree finds the service and
 * subscribes. The signals switch between the views for a run, a success and a failure, while the
 * countdown is polled every frame. `_reconnecting_view` limits that polling to a run in progress,
 * and `_generation` tells a delayed hide whether a newer run has begun.
 */
#include "online/reconnection_ui.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "online/network_manager.hpp"
#include "online/online_screen_kit.hpp"

#include <cstdio>

namespace vordane {

using namespace online_ui;

ReconnectionUI::ReconnectionUI() : Control("ReconnectionUI") {
    _build();
    set_visible(false);
}

ReconnectionUI::~ReconnectionUI() = default;

void ReconnectionUI::_build() {
    VBoxContainer* column = build_card(*this, &_card);
    title_label = add_label(column, "TitleLabel", "CONEXIÓN PERDIDA", 28, STATUS_RED);
    title_label->set_horizontal_alignment(HorizontalAlignment::CENTER);
    status_label = add_label(column, "StatusLabel", "Intentando reconectar...", 18);
    attempt_label = add_label(column, "AttemptLabel", "", 16, CAPTION);
    timer_label = add_label(column, "TimerLabel", "Conectando...", 16, CAPTION);
    progress_bar = column->add_child_as(std::make_unique<ProgressBar>("ProgressBar"));
    progress_bar->set_custom_minimum_size({0.0f, 22.0f});
    cancel_button = add_button(column, "CancelButton", "Cancelar");
}

void ReconnectionUI::_enter_tree() {
    _network = get_tree()->get_service_as<NetworkManager>(NetworkManager::SERVICE_NAME);
    // Without the service the overlay simply stays hidden, as nothing else here shows it.
    if (_network) {
        NetworkManager& n = *_network;
        n.reconnection_started.connect([this] { _show_reconnecting(); }, this);
        n.reconnection_attempt.connect([this](int a, int m) { _on_attempt(a, m); }, this);
        n.reconnection_success.connect([this] { _show_success(); }, this);
        n.reconnection_failed.connect([this] { _show_failure(); }, this);
        n.reconnection_cancelled.connect(
            [this] {
                _reconnecting_view = false;
                set_visible(false);
            },
            this);
    }
    on_press(*this, cancel_button, [this] { _on_cancel_pressed(); });
}

void ReconnectionUI::_show_reconnecting() {
    // Makes any pending hide outdated. If a first run starts as 1 and succeeds as 2, a new drop
    // within two seconds makes it 3, and the hide that carries 2 does nothing.
    ++_generation;
    _reconnecting_view = true;
    set_visible(true);
    title_label->set_text("CONEXIÓN PERDIDA");
    title_label->add_theme_color_override("font_color", STATUS_RED);
    status_label->set_text("Intentando reconectar...");
    progress_bar->set_value(0);
    timer_label->set_visible(true);
    cancel_button->set_text("Cancelar");
    // An earlier success leaves the button disabled and an earlier failure leaves it renamed, so
    // each run restores both.
    cancel_button->set_disabled(false);
}

void ReconnectionUI::_on_attempt(int attempt, int max_attempts) {
    attempt_label->set_text("Intento " + std::to_string(attempt) + " de " + std::to_string(max_attempts));
    progress_bar->set_max(max_attempts);
    progress_bar->set_value(attempt);
}

void ReconnectionUI::_process(double delta) {
    (void)delta;
    fit_card(*this, _card);
    if (!_reconnecting_view || !_network || !is_visible()) return;
    const double next = _network->get_reconnection_progress().get_float("time_until_next", 0.0);
    // The service reports 0 while an attempt is being made, which is when the connecting text
    // belongs here.
    if (next > 0.0) {
        char text[48];
        std::snprintf(text, sizeof text, "Próximo intento en: %.1f s", next);
        timer_label->set_text(text);
    } else {
        timer_label->set_text("Conectando...");
    }
}

void ReconnectionUI::_show_success() {
    _reconnecting_view = false;
    title_label->set_text("¡RECONECTADO!");
    title_label->add_theme_color_override("font_color", STATUS_GREEN);
    status_label->set_text("Conexión restaurada");
    timer_label->set_visible(false);
    cancel_button->set_disabled(true);
    // The number is raised before it is passed, so this hide matches only until the next run or
    // success raises it again.
    _hide_after(SUCCESS_HIDE_DELAY, ++_generation);
}

// The coroutine gives control back at the wait, so the success view stays on screen while frames
// go on.
Task<> ReconnectionUI::_hide_after(double seconds, uint64_t generation) {
    co_await get_tree()->wait(seconds);
    // A reconnection that started meanwhile keeps the overlay up.
    if (generation == _generation) set_visible(false);
}

void ReconnectionUI::_show_failure() {
    _reconnecting_view = false;
    // A failure can come without a start, when no address was saved, so the overlay shows itself
    // here too.
    set_visible(true);
    title_label->set_text("RECONEXIÓN FALLIDA");
    title_label->add_theme_color_override("font_color", STATUS_RED);
    status_label->set_text("No se pudo conectar al servidor");
    timer_label->set_visible(false);
    cancel_button->set_text("Aceptar");
    cancel_button->set_disabled(false);
}

void ReconnectionUI::_on_cancel_pressed() {
    // During a run the overlay is not hidden here: the service's cancelled signal does that. After
    // a failure no run is left to cancel, so the same button just closes the overlay.
    if (_network && _network->is_reconnecting())
        _network->cancel_reconnection();
    else
        set_visible(false);
    reconnection_cancelled.emit();
}

} // namespace vordane
