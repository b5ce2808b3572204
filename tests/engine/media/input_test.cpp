// SDL events reach the scene tree as the engine's input events: the right kind, position and finger,
// delivered last child first until a receiver marks them handled; a window close asks the host to quit.
#include "engine/core/host.hpp"
#include "engine/core/viewport.hpp"
#include "engine/media/media_test_env.hpp"
#include "engine/media/sdl_input_translator.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

using namespace vordane;
using vordane::test::media_display;

namespace {

// The first tests push SDL events through the media display into a small scene tree, where
// Receiver nodes keep a copy of each event and add their name to a shared log, so the log shows
// the delivery order. A Receiver built with consume set marks the event handled, which ends
// delivery. The later tests call SdlInputTranslator directly and check the list of events it
// returns, which may be empty or hold several. The translator remembers the window size and the
// fingers that are down, so the order of calls within a test matters and each test builds its own.
class Receiver : public Node {
  public:
    Receiver(std::string name, std::vector<std::string>* log, bool consume)
        : Node(std::move(name)), _log(log), _consume(consume) {}
    std::vector<InputEvent> seen;

  protected:
    void _input(InputEvent& e) override {
        // The copy is taken before handled is set, so seen holds the event as it arrived.
        seen.push_back(e);
        _log->push_back(get_name());
        if (_consume) e.handled = true;
    }

  private:
    std::vector<std::string>* _log;
    bool _consume;
};

// SDL_TOUCH_MOUSEID as which marks a mouse event that SDL made from a touch; the default 0 stands
// for an ordinary mouse.
SDL_Event mouse_button(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    e.button.clicks = 1;
    return e;
}

// x and y are fractions of the window from 0 to 1, not pixels. dx and dy stay zero unless the
// caller sets them.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

} // namespace

TEST(MediaInput, EventsGoLastChildFirstAndHandledStopsThem) {
    ASSERT_TRUE(media_display().is_open());
    test::TreeHarness h;
    std::vector<std::string> log;
    auto* first = h.tree->root()->add_child_as(std::make_unique<Receiver>("First", &log, false));
    auto* hud = h.tree->root()->add_child_as(std::make_unique<Receiver>("Hud", &log, false));
    // Button sits under Hud, the root's last child, so the full delivery order would be Button,
    // Hud, First.
    auto* button = hud->add_child_as(std::make_unique<Receiver>("Button", &log, true));

    media_display().handle_event(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 50), *h.tree);
    EXPECT_EQ(log, (std::vector<std::string>{"Button"})); // consumed before Hud and First
    ASSERT_EQ(button->seen.size(), 1u);
    EXPECT_TRUE(button->seen[0].is_mouse_button(MouseButton::LEFT));
    EXPECT_TRUE(button->seen[0].pressed);
    EXPECT_EQ(button->seen[0].position, (Vector2{40, 50}));
    EXPECT_EQ(Viewport::main().get_mouse_position(), (Vector2{40, 50}));

    // remove_child hands back ownership and reset destroys the node, so button must not be used
    // afterwards. With the only consuming receiver gone, the next event reaches both others.
    hud->remove_child(button).reset();
    log.clear();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    // SDL sets repeat for a key held down, which must arrive as echo.
    key.key.repeat = 1;
    media_display().handle_event(key, *h.tree);
    EXPECT_EQ(log, (std::vector<std::string>{"Hud", "First"}));
    ASSERT_EQ(first->seen.size(), 1u);
    EXPECT_TRUE(first->seen[0].is_action_pressed("ui_cancel"));
    EXPECT_TRUE(first->seen[0].echo);
}

TEST(MediaInput, WindowCloseRequestsQuit) {
    ASSERT_TRUE(media_display().is_open());
    test::TreeHarness h;
    // The quit flag lives in the Host singleton. It is cleared first so an earlier request cannot
    // satisfy the check, and again at the end so it does not leak into later tests.
    Host::get().clear_quit_request();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    media_display().handle_event(quit, *h.tree);
    EXPECT_TRUE(Host::get().quit_requested());
    Host::get().clear_quit_request();
}

TEST(SdlInputTranslation, TouchFingersGetIndicesInPixelsAndEmulatedMouseIsMarked) {
    SdlInputTranslator t;
    // Touch fractions are scaled by this size: (0.1, 0.2) becomes (0.1 x 1000, 0.2 x 500) = (100,
    // 100).
    t.set_window_size(1000, 500);
    // SDL's finger ids are arbitrary numbers; the indices follow the order of landing, so 77 gets
    // 0 and 12 gets 1.
    auto down_a = t.translate(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
    auto down_b = t.translate(finger(SDL_FINGERDOWN, 12, 0.1f, 0.2f));
    ASSERT_EQ(down_a.size(), 1u);
    ASSERT_EQ(down_b.size(), 1u);
    EXPECT_EQ(down_a[0].type, InputEvent::Type::TOUCH);
    EXPECT_EQ(down_a[0].finger_index, 0);
    EXPECT_EQ(down_b[0].finger_index, 1);
    EXPECT_EQ(down_b[0].position, (Vector2{100, 100}));

    SDL_Event move = finger(SDL_FINGERMOTION, 12, 0.2f, 0.2f);
    // The relative movement is scaled like a position: 0.1 x 1000 = 100 pixels.
    move.tfinger.dx = 0.1f;
    auto drag = t.translate(move);
    ASSERT_EQ(drag.size(), 1u);
    EXPECT_EQ(drag[0].type, InputEvent::Type::DRAG);
    EXPECT_EQ(drag[0].finger_index, 1);
    EXPECT_FLOAT_EQ(drag[0].relative.x, 100.0f);

    // The first finger lifts; the next one to land takes the freed index 0.
    auto up_a = t.translate(finger(SDL_FINGERUP, 77, 0.5f, 0.5f));
    ASSERT_EQ(up_a.size(), 1u);
    EXPECT_FALSE(up_a[0].pressed);
    EXPECT_EQ(up_a[0].finger_index, 0);
    // Finger 12 still holds index 1, so the new finger must take 0 rather than 2.
    EXPECT_EQ(t.translate(finger(SDL_FINGERDOWN, 5, 0.3f, 0.3f))[0].finger_index, 0);
    // A motion of a finger never seen going down is dropped.
    EXPECT_TRUE(t.translate(finger(SDL_FINGERMOTION, 999, 0.3f, 0.3f)).empty());

    // The synthetic click is passed on with a mark, not dropped, so receivers can tell it from a
    // real one.
    auto synthetic = t.translate(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 4, SDL_TOUCH_MOUSEID));
    ASSERT_EQ(synthetic.size(), 1u);
    EXPECT_TRUE(synthetic[0].emulated_from_touch);
    EXPECT_FALSE(
        t.translate(mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 4))[0].emulated_from_touch);
}

TEST(SdlInputTranslation, WheelNotchesBecomePressReleasePairsAtThePointer) {
    SdlInputTranslator t;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // Negative y scrolls down. Two notches give two press and release pairs, so four events, with
    // the presses at even positions.
    wheel.wheel.y = -2;
    wheel.wheel.mouseX = 300;
    wheel.wheel.mouseY = 200;
    auto events = t.translate(wheel);
    ASSERT_EQ(events.size(), 4u);
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_TRUE(events[i].is_mouse_button(MouseButton::WHEEL_DOWN));
        EXPECT_EQ(events[i].pressed, i % 2 == 0);
        EXPECT_EQ(events[i].position, (Vector2{300, 200}));
    }
    SDL_Event right = mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 9, 9);
    EXPECT_TRUE(t.translate(right)[0].is_mouse_button(MouseButton::RIGHT));
    SDL_Event middle = mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 9, 9);
    EXPECT_TRUE(t.translate(middle)[0].is_mouse_button(MouseButton::MIDDLE));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The SDL field is a fixed char array, so snprintf bounds the copy and terminates it. "ñ"
    // takes two bytes in UTF-8 and must come out as one TEXT event.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "ñ");
    auto typed = t.translate(text);
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0].type, InputEvent::Type::TEXT);
    EXPECT_EQ(typed[0].text, "ñ");
}

TEST(SdlInputTranslation, KeysCarryShiftAndCtrl) {
    struct Case {
        Uint16 mod;
        bool shift, ctrl;
    };
    SdlInputTranslator t;
    // Left and right modifier keys count alike, and the GUI key is reported as ctrl too. The last
    // case checks that both flags can be set together.
    for (const Case& k :
         {Case{KMOD_NONE, false, false}, Case{KMOD_LSHIFT, true, false}, Case{KMOD_RCTRL, false, true},
          Case{KMOD_LGUI, false, true}, Case{KMOD_LSHIFT | KMOD_LCTRL, true, true}}) {
        // Names the failing case by its modifier mask, since every case runs the same checks.
        SCOPED_TRACE(k.mod);
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_TAB;
        key.key.keysym.mod = k.mod;
        auto out = t.translate(key);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_TRUE(out[0].is_key(keys::TAB));
        EXPECT_EQ(out[0].shift_pressed, k.shift);
        EXPECT_EQ(out[0].ctrl_pressed, k.ctrl);
    }
}
