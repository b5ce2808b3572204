/*
 * Runs a tween as a list of steps, each a group of tweeners that play together. Building calls
 * append to the last group or open a new one; step() then feeds frame time through the current
 * group, eases each tweener's progress and hands it to its apply function. Time left over from a
 * finished step flows into the next one, and into the next loop. Callbacks and signal listeners
 * run inside step(), so the tween may be killed while a group is being processed.
 */
#include "engine/core/tween.hpp"

#include "engine/core/node.hpp"

#include <algorithm>
#include <cmath>

namespace vordane {

namespace {

// Each curve eased "in" on 0..1; out / in-out / out-in are built from it.
double ease_in(TransitionType trans, double t) {
    switch (trans) {
    case TransitionType::LINEAR:
        return t;
    case TransitionType::SINE:
        return 1.0 - std::cos(t * PI / 2.0);
    case TransitionType::QUAD:
        return t * t;
    case TransitionType::CUBIC:
        return t * t * t;
    case TransitionType::QUART:
        return t * t * t * t;
    case TransitionType::QUINT:
        return t * t * t * t * t;
    case TransitionType::EXPO:
        // The subtraction leaves 0.999 at t = 1; ease_value returns exactly 1 there, so the final
        // value is still reached.
        return t <= 0.0 ? 0.0 : std::pow(2.0, 10.0 * (t - 1.0)) - 0.001;
    case TransitionType::CIRC:
        return 1.0 - std::sqrt(std::max(0.0, 1.0 - t * t));
    case TransitionType::BACK: {
        const double s = 1.70158;
        // Negative until t passes s / (s + 1), about 0.63, which gives the pull back before the
        // move.
        return t * t * ((s + 1.0) * t - s);
    }
    case TransitionType::ELASTIC: {
        if (t <= 0.0 || t >= 1.0) return t;
        const double p = 0.3;
        double u = t - 1.0;
        return -(std::pow(2.0, 10.0 * u) * std::sin((u - p / 4.0) * TAU / p));
    }
    case TransitionType::BOUNCE: {
        // Four parabolic arcs, each shifted to its own centre; the last reaches 0.015625 +
        // 0.984375 = 1 at x = 1.
        auto out = [](double x) {
            if (x < 1.0 / 2.75) return 7.5625 * x * x;
            if (x < 2.0 / 2.75) {
                x -= 1.5 / 2.75;
                return 7.5625 * x * x + 0.75;
            }
            if (x < 2.5 / 2.75) {
                x -= 2.25 / 2.75;
                return 7.5625 * x * x + 0.9375;
            }
            x -= 2.625 / 2.75;
            return 7.5625 * x * x + 0.984375;
        };
        return 1.0 - out(1.0 - t);
    }
    case TransitionType::SPRING: {
        // A damped overshoot that settles at 1 when eased out; mirrored here for the "in" form.
        double u = 1.0 - t;
        return 1.0 - (1.0 - std::cos(u * PI * 2.5) * std::exp(-6.0 * u));
    }
    }
    return t;
}

} // namespace

double ease_value(TransitionType trans, EaseType ease, double t) {
    t = std::clamp(t, 0.0, 1.0);
    if (trans == TransitionType::LINEAR) return t;
    double v = 0.0;
    switch (ease) {
    case EaseType::IN:
        v = ease_in(trans, t);
        break;
    case EaseType::OUT:
        // The "in" curve played backwards: QUAD at t = 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
        v = 1.0 - ease_in(trans, 1.0 - t);
        break;
    case EaseType::IN_OUT:
        // Each half runs the curve at double speed and half height: QUAD gives 0.125 at t = 0.25
        // and 0.875 at t = 0.75.
        v = t < 0.5 ? ease_in(trans, t * 2.0) / 2.0 : 1.0 - ease_in(trans, (1.0 - t) * 2.0) / 2.0;
        break;
    case EaseType::OUT_IN:
        v = t < 0.5 ? (1.0 - ease_in(trans, 1.0 - t * 2.0)) / 2.0 : 0.5 + ease_in(trans, t * 2.0 - 1.0) / 2.0;
        break;
    }
    if (t >= 1.0) return 1.0;
    if (t <= 0.0) return 0.0;
    return v;
}

Tweener& Tween::add_tweener(double duration) {
    auto tw = std::make_unique<Tweener>();
    tw->duration = std::max(0.0, duration);
    tw->trans = _default_trans;
    tw->ease = _default_ease;
    // The first tweener has no group to join, and a forced chain wins over both parallel settings.
    // The two one-off flags are cleared below, so they affect this tweener only.
    bool join = !_steps.empty() && !_force_chain && (_next_parallel || _parallel_default);
    _next_parallel = false;
    _force_chain = false;
    if (!join) _steps.emplace_back();
    _steps.back().push_back(std::move(tw));
    // The group holds pointers, so this reference stays valid when later additions make the
    // vectors reallocate.
    return *_steps.back().back();
}

Tweener& Tween::tween_interval(double duration) {
    return add_tweener(duration);
}

Tweener& Tween::tween_callback(std::function<void()> callback) {
    Tweener& tw = add_tweener(0.0);
    tw.on_start = std::move(callback); // once per loop, when the step is reached
    return tw;
}

void Tween::bind_node(const Node* node) {
    // Null removes the binding, and the old token is then ignored.
    _bound = node != nullptr;
    if (node) _bound_token = node->life_token();
}

// True means the tween is still running, even if paused; false means it has finished, was killed
// or lost its bound node.
bool Tween::step(double delta, bool tree_paused) {
    if (_killed || _finished) return false;
    if (_bound && _bound_token.expired()) {
        _killed = true;
        return false;
    }
    if (tree_paused && !_process_always) return true;
    if (_steps.empty()) {
        _finished = true;
        finished.emit();
        return false;
    }
    double remaining = delta * _speed;
    _total_elapsed += remaining;
    auto self = shared_from_this(); // callbacks may drop the last outside reference
    // Several steps can complete within one delta; the leftover time carries into the next step.
    for (int guard = 0; guard < 10000; ++guard) {
        auto& group = _steps[_current];
        double step_len = 0.0;
        // The longest delay plus duration sets the length of the step, so shorter tweeners wait at
        // their final value.
        for (auto& tw : group)
            step_len = std::max(step_len, tw->delay + tw->duration);
        double t = _step_elapsed + remaining;
        // A step that ends within rounding of its length is over: every tweener in it must have started
        // and reached its final value, or a callback right after a step of odd length would be skipped.
        const bool step_done = t + 1e-12 >= step_len;
        for (auto& tw : group) {
            double local = t - tw->delay;
            if (local < 0.0 && !step_done) continue;
            if (!tw->started) {
                // Set before the callback and cleared only when a loop restarts, so on_start runs
                // once per loop however many frames the step takes.
                tw->started = true;
                if (tw->on_start) tw->on_start();
            }
            // The callback just run may have killed the tween, in which case no further value may
            // be applied.
            if (_killed) return false;
            // A zero duration goes straight to 1, which also avoids dividing by zero.
            double w = tw->duration <= 0.0 || step_done ? 1.0 : std::clamp(local / tw->duration, 0.0, 1.0);
            if (tw->apply) tw->apply(ease_value(tw->trans, tw->ease, w));
            if (_killed) return false;
        }
        if (!step_done) {
            _step_elapsed = t;
            return true;
        }
        // With 0.4 s elapsed in a 0.5 s step, a delta of 0.3 s leaves 0.2 s for the next step.
        remaining = std::max(0.0, t - step_len);
        _step_elapsed = 0.0;
        // Emitted before the index advances, so listeners receive the zero-based index of the step
        // that just ended.
        step_finished.emit(static_cast<int>(_current));
        ++_current;
        if (_current >= _steps.size()) {
            ++_loops_done;
            loop_finished.emit(_loops_done);
            // A loop count of 0 repeats without end.
            if (_loops != 0 && _loops_done >= _loops) {
                _finished = true;
                finished.emit();
                return false;
            }
            _current = 0;
            for (auto& g : _steps)
                for (auto& tw : g)
                    tw->started = false;
            if (remaining <= 0.0) return true;
        }
    }
    // Reached after 10000 steps in one call. Zero-length steps use up no time, so an endless loop
    // made only of them would otherwise never leave the loop above.
    return true;
}

} // namespace vordane
