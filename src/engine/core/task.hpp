// Awaitable flows as C++20 coroutines, resumed by the main loop: a function returning Task<T> runs at once
// until its first wait and returns to its caller there; it resumes when the timer fires or the signal is
// emitted. Callers may co_await the task (and get its value) or drop it (it then runs to its end alone).
//
// Lifetime: a member coroutine of an Object (a node's method) is bound to that object: when the object is
// gone by the time a wait ends, the coroutine does not resume its body; it unwinds instead (TaskCancelled
// travels up through the awaiting coroutines, destroying their locals) and ends quietly. The same happens
// to a wait whose signal or timer is destroyed before it fires. Other coroutines (lambdas, free functions)
// can bind themselves with `co_await bind_lifetime(object)`.
#pragma once

#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vordane {

// Thrown at a wait whose coroutine can no longer resume (its object or its event source is gone).
struct TaskCancelled {};

// Reports an exception that escaped a coroutine nobody awaits (anything but TaskCancelled).
void report_orphan_exception(std::exception_ptr e);

class TaskPromiseBase {
  public:
    TaskPromiseBase() = default;
    template <class First, class... Rest> explicit TaskPromiseBase(First& first, Rest&...) {
        if constexpr (std::is_base_of_v<Object, std::remove_cv_t<First>>) bind(first);
    }

    void bind(const Object& object) {
        _guard = object.life_token();
        _guarded = true;
    }
    // False when this coroutine's object, or that of any coroutine awaiting it, is gone.
    bool alive() const {
        for (const TaskPromiseBase* p = this; p; p = p->_parent)
            if (p->_guarded && p->_guard.expired()) return false;
        return true;
    }

    std::coroutine_handle<> continuation;
    TaskPromiseBase* _parent = nullptr;
    bool detached = false;
    std::exception_ptr exception;

  private:
    std::weak_ptr<const void> _guard;
    bool _guarded = false;
};

// Base of the waits: checks at resumption whether the coroutine may go on.
class CancellableWait {
  public:
    template <class P> void attach(std::coroutine_handle<P> h) {
        static_assert(std::is_base_of_v<TaskPromiseBase, P>, "waits are for Task coroutines");
        _promise = &h.promise();
        _handle = h;
    }
    void check_resume() const {
        if (_cancelled || (_promise && !_promise->alive())) throw TaskCancelled{};
    }

  protected:
    TaskPromiseBase* _promise = nullptr;
    std::coroutine_handle<> _handle;
    bool _cancelled = false;
};

// Resumes a suspended wait on the next frame (or at once when no scene tree runs); used when an event
// source dies, so the unwinding does not happen inside the dying object's destructor.
void schedule_cancel_resume(std::coroutine_handle<> handle);

template <class T = void> class Task;

namespace detail {

template <class Promise> struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> h) noexcept {
        auto& p = h.promise();
        if (p.continuation) return p.continuation;
        if (p.detached) {
            if (p.exception) report_orphan_exception(p.exception);
            h.destroy();
        }
        return std::noop_coroutine();
    }
    void await_resume() noexcept {}
};

template <class T> struct ValueHolder {
    std::optional<T> value;
    template <class U> void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
    T take() { return std::move(*value); }
};
template <> struct ValueHolder<void> {
    void return_void() {}
    void take() {}
};

} // namespace detail

template <class T> class Task {
  public:
    struct promise_type : TaskPromiseBase, detail::ValueHolder<T> {
        using TaskPromiseBase::TaskPromiseBase;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        detail::FinalAwaiter<promise_type> final_suspend() noexcept { return {}; }
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : _h(h) {}
    Task(Task&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            release();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { release(); }

    bool valid() const { return static_cast<bool>(_h); }
    bool done() const { return !_h || _h.done(); }
    // The result of a finished task (rethrows what escaped it). Only for done() tasks.
    T result() {
        if (_h.promise().exception) std::rethrow_exception(_h.promise().exception);
        return _h.promise().take();
    }

    struct Awaiter {
        Handle h;
        bool await_ready() const noexcept { return !h || h.done(); }
        template <class P> void await_suspend(std::coroutine_handle<P> parent) noexcept {
            static_assert(std::is_base_of_v<TaskPromiseBase, P>, "await tasks inside tasks");
            h.promise().continuation = parent;
            h.promise()._parent = &parent.promise();
        }
        T await_resume() {
            if (!h) {
                if constexpr (std::is_void_v<T>)
                    return;
                else
                    return T{};
            }
            if (h.promise().exception) std::rethrow_exception(h.promise().exception);
            return h.promise().take();
        }
    };
    Awaiter operator co_await() && { return Awaiter{_h}; }
    Awaiter operator co_await() & { return Awaiter{_h}; }

  private:
    void release() {
        if (!_h) return;
        if (_h.done())
            _h.destroy();
        else
            _h.promise().detached = true;
        _h = {};
    }
    Handle _h;
};

// `co_await bind_lifetime(node)`: ties the running coroutine to the object's lifetime. Never suspends.
struct BindLifetime {
    const Object* object;
    bool await_ready() const noexcept { return false; }
    template <class P> bool await_suspend(std::coroutine_handle<P> h) noexcept {
        h.promise().bind(*object);
        return false; // resume at once
    }
    void await_resume() const noexcept {}
};
inline BindLifetime bind_lifetime(const Object* object) {
    return BindLifetime{object};
}

// Waiting for a signal: `co_await node->some_signal;` gives nothing for a signal without arguments, the
// value for one argument, and a tuple for several.
template <class... Args> class SignalWait : public CancellableWait {
  public:
    explicit SignalWait(Signal<Args...>& signal) : _signal(&signal) {}
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> h) {
        attach(h);
        auto state = _state;
        _signal->connect_with_drop(
            [state, h = std::coroutine_handle<>(h)](Args... args) {
                state->values.emplace(args...);
                h.resume();
            },
            [state, h = std::coroutine_handle<>(h)]() {
                state->cancelled = true;
                schedule_cancel_resume(h);
            });
    }
    auto await_resume() {
        if (_state->cancelled) _cancelled = true;
        check_resume();
        if constexpr (sizeof...(Args) == 0)
            return;
        else if constexpr (sizeof...(Args) == 1)
            return std::get<0>(std::move(*_state->values));
        else
            return std::move(*_state->values);
    }

  private:
    struct State {
        std::optional<std::tuple<std::decay_t<Args>...>> values;
        bool cancelled = false;
    };
    Signal<Args...>* _signal;
    std::shared_ptr<State> _state = std::make_shared<State>();
};

template <class... Args> SignalWait<Args...> operator co_await(Signal<Args...>& signal) {
    return SignalWait<Args...>(signal);
}

} // namespace vordane
