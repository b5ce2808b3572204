// The reconnection overlay: hidden until the network service reports a reconnection, then a panel with a
// title, a status line, the attempt line, a countdown to the next attempt, a progress bar of attempts and
// a cancel button. No code places it on its own: a scene that wants it adds one.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/core/ui/control.hpp"

namespace vordane {

class Button;
class Label;
class NetworkManager;
class PanelContainer;
class ProgressBar;

class ReconnectionUI : public Control {
  public:
    static constexpr double SUCCESS_HIDE_DELAY = 2.0;

    ReconnectionUI();
    ~ReconnectionUI() override;

    // Raised by the cancel button; nothing in the game listens.
    Signal<> reconnection_cancelled;

    Label* title_label = nullptr;
    Label* status_label = nullptr;
    Label* attempt_label = nullptr;
    Label* timer_label = nullptr;
    ProgressBar* progress_bar = nullptr;
    Button* cancel_button = nullptr;
    PanelContainer* card() const { return _card; }

  protected:
    void _enter_tree() override;
    void _process(double delta) override;

  private:
    void _build();
    void _show_reconnecting();
    void _on_attempt(int attempt, int max_attempts);
    void _show_success();
    void _show_failure();
    void _on_cancel_pressed();
    Task<> _hide_after(double seconds, uint64_t generation);

    NetworkManager* _network = nullptr;
    PanelContainer* _card = nullptr;
    bool _reconnecting_view = false;
    uint64_t _generation = 0;
};

} // namespace vordane
