// Tweens: values animated over time with a transition curve and an easing, run as a sequence of steps
// (each step one or more tweeners in parallel), with loops, kill and a `finished` signal. A tween bound to
// a node dies with it. Properties are reached through setter (and getter) functions, so any field can be
// animated without reflection.
#pragma once

#include "engine/core/math_types.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace vordane {

class Node;

enum class TransitionType {
    LINEAR,
    SINE,
    QUINT,
    QUART,
    QUAD,
    EXPO,
    ELASTIC,
    CUBIC,
    CIRC,
    BOUNCE,
    BACK,
    SPRING
};
enum class EaseType { IN, OUT, IN_OUT, OUT_IN };

// The eased progress (0..1 in, usually 0..1 out) of a transition curve.
double ease_value(TransitionType trans, EaseType ease, double t);

class Tween;

namespace detail {
// Interpolation at a tween's eased weight; float values are interpolated in float, since lerp has both a
// float and a double overload and a double weight would make the call ambiguous.
template <class T> T tween_lerp(const T& from, const T& to, double w) {
    if constexpr (std::is_same_v<T, float>)
        return lerp(from, to, static_cast<float>(w));
    else
        return lerp(from, to, w);
}
} // namespace detail

// One animated value inside a tween; the setters return the tweener for chaining.
class Tweener {
  public:
    Tweener& set_trans(TransitionType t) {
        trans = t;
        return *this;
    }
    Tweener& set_ease(EaseType e) {
        ease = e;
        return *this;
    }
    Tweener& set_delay(double d) {
        delay = d;
        return *this;
    }

    TransitionType trans = TransitionType::LINEAR;
    EaseType ease = EaseType::IN_OUT;
    double delay = 0.0;
    double duration = 0.0;
    // Called once when the tweener starts (reads the start value), then with the eased progress.
    std::function<void()> on_start;
    std::function<void(double)> apply;
    bool started = false;
};

class Tween : public Object, public std::enable_shared_from_this<Tween> {
  public:
    // Animates from the value `getter` returns when the step starts to `final_value`.
    template <class T>
    Tweener& tween_property(std::function<T()> getter, std::function<void(const T&)> setter, T final_value,
                            double duration) {
        auto from = std::make_shared<T>();
        Tweener& tw = add_tweener(duration);
        tw.on_start = [from, getter]() { *from = getter(); };
        tw.apply = [from, setter, final_value](double w) {
            setter(detail::tween_lerp(*from, final_value, w));
        };
        return tw;
    }
    // Animates between two given values through `setter`.
    template <class T>
    Tweener& tween_method(std::function<void(const T&)> setter, T from, T to, double duration) {
        Tweener& tw = add_tweener(duration);
        tw.apply = [setter, from, to](double w) { setter(detail::tween_lerp(from, to, w)); };
        return tw;
    }
    Tweener& tween_interval(double duration);
    Tweener& tween_callback(std::function<void()> callback);

    // Following tweeners run in parallel with the previous one (parallel()) or all of them (set_parallel).
    Tween& set_parallel(bool parallel = true) {
        _parallel_default = parallel;
        return *this;
    }
    Tween& parallel() {
        _next_parallel = true;
        return *this;
    }
    Tween& chain() {
        _next_parallel = false;
        _force_chain = true;
        return *this;
    }
    // Default curve for tweeners added afterwards.
    Tween& set_trans(TransitionType t) {
        _default_trans = t;
        return *this;
    }
    Tween& set_ease(EaseType e) {
        _default_ease = e;
        return *this;
    }
    // 0 loops forever; 1 (the default) runs once.
    Tween& set_loops(int loops = 0) {
        _loops = loops;
        return *this;
    }
    // Whether the tween runs while the tree is paused (default: it does not).
    Tween& set_process_always(bool always) {
        _process_always = always;
        return *this;
    }
    Tween& set_speed_scale(double s) {
        _speed = s;
        return *this;
    }

    void kill() { _killed = true; }
    bool is_running() const { return !_killed && !_finished; }
    bool is_valid() const { return !_killed && !_finished; }
    double get_total_elapsed_time() const { return _total_elapsed; }

    void bind_node(const Node* node);

    // Advances by delta; false when the tween is over (finished, killed, or its node gone).
    bool step(double delta, bool tree_paused = false);

    Signal<> finished;
    Signal<int> loop_finished;
    Signal<int> step_finished;

  private:
    Tweener& add_tweener(double duration);

    std::vector<std::vector<std::unique_ptr<Tweener>>> _steps;
    size_t _current = 0;
    double _step_elapsed = 0.0;
    double _total_elapsed = 0.0;
    int _loops = 1;
    int _loops_done = 0;
    bool _parallel_default = false;
    bool _next_parallel = false;
    bool _force_chain = false;
    TransitionType _default_trans = TransitionType::LINEAR;
    EaseType _default_ease = EaseType::IN_OUT;
    bool _process_always = false;
    double _speed = 1.0;
    bool _killed = false;
    bool _finished = false;
    bool _bound = false;
    std::weak_ptr<const void> _bound_token;
};

} // namespace vordane
