// The scene tree and its main loop step: one frame processes nodes, timers, tweens, deferred calls and
// deferred frees, in that order. Time comes from the host's clock (or an explicit delta in tests), so a
// test advances a manual clock instead of sleeping. Also holds the global service nodes (created in a
// fixed order under the root, torn down in reverse) and scene changes through the scene registry.
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/task.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vordane {

class Tween;

// A one-shot timer of the scene tree; `timeout` fires once when it runs out.
class SceneTreeTimer {
  public:
    double time_left = 0.0;
    bool process_always = true; // runs while the tree is paused
    Signal<> timeout;
};

// `co_await tree->wait(0.5)`: resumes when a one-shot timer of that length fires.
class TimerWait : public CancellableWait {
  public:
    explicit TimerWait(std::shared_ptr<SceneTreeTimer> timer)
        : _timer(std::move(timer)), _inner(_timer->timeout) {}
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> h) { _inner.await_suspend(h); }
    void await_resume() { _inner.await_resume(); }

  private:
    std::shared_ptr<SceneTreeTimer> _timer;
    SignalWait<> _inner;
};

// Factory of a scene by its path ("scenes/main_menu"); registered at start-up.
using SceneFactory = std::function<std::unique_ptr<Node>()>;

class SceneRegistry {
  public:
    static void register_scene(const std::string& path, SceneFactory factory);
    static bool has_scene(const std::string& path);
    // nullptr for an unknown path.
    static std::unique_ptr<Node> instantiate(const std::string& path);
    static std::vector<std::string> paths();
};

class SceneTree {
  public:
    SceneTree();
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    // The tree of the running program (the most recently created one still alive); nullptr when none.
    static SceneTree* current();

    Node* root() const { return _root.get(); }

    // Global services: added under the root in call order, reachable by name, freed in reverse order.
    Node* add_service(std::unique_ptr<Node> service);
    Node* get_service(const std::string& name) const;
    template <class T> T* get_service_as(const std::string& name) const {
        return dynamic_cast<T*>(get_service(name));
    }

    // Scenes.
    Node* current_scene() const { return _current_scene; }
    // Replaces the current scene at the end of the frame; false (and an engine error) for unknown paths.
    bool change_scene_to_file(const std::string& path);
    // Replaces the current scene at the end of the frame with a node made by the caller.
    void change_scene_to_node(std::unique_ptr<Node> scene);
    // Reloads the current scene from its path.
    bool reload_current_scene();
    const std::string& current_scene_path() const { return _current_scene_path; }

    // One frame with this delta in seconds.
    void process_frame(double delta);
    // One frame whose delta is the host clock's time since the previous call (the first call: 0).
    void iterate();
    uint64_t frame_count() const { return _frames; }

    void set_pause(bool paused) { _paused = paused; }
    bool is_paused() const { return _paused; }

    std::shared_ptr<SceneTreeTimer> create_timer(double seconds, bool process_always = true);
    TimerWait wait(double seconds) { return TimerWait(create_timer(seconds)); }
    size_t pending_timer_count() const { return _timers.size(); }

    // A tween owned by the tree (not bound to a node).
    std::shared_ptr<Tween> create_tween();
    void bind_tween(const std::shared_ptr<Tween>& tween) { _tweens.push_back(tween); }

    void call_deferred(std::function<void()> fn) { _deferred.push_back(std::move(fn)); }
    // Internal: a suspended wait whose source died is resumed (and unwinds) on the next frame.
    void schedule_resume(std::coroutine_handle<> h) { _cancel_resumes.push_back(h); }

    std::vector<Node*> get_nodes_in_group(const std::string& group) const;
    // Calls `fn` on every node of the group, in tree order.
    void call_group(const std::string& group, const std::function<void(Node*)>& fn) const;

    // Input: offered to the controls first (engine/core/ui/gui_input.hpp), then, unless one handled it,
    // delivered to the nodes from the last to the first, deepest first, until handled.
    void push_input(InputEvent& event);

    // Emitted at the start of every frame: `co_await tree->process_frame;` waits for the next frame.
    Signal<> process_frame_signal;

    // Internal bookkeeping for nodes.
    void queue_delete(Node* node);
    void node_entered(Node* node);
    void node_exiting(Node* node);

  private:
    void drain_pending_waits();
    void flush_deferred();
    void flush_deletes();
    void apply_scene_change();

    std::unique_ptr<Node> _root;
    std::vector<Node*> _services;
    Node* _current_scene = nullptr;
    std::string _current_scene_path;
    bool _scene_change_pending = false;
    std::unique_ptr<Node> _pending_scene;
    std::string _pending_scene_path;

    std::vector<std::shared_ptr<SceneTreeTimer>> _timers;
    std::vector<std::shared_ptr<Tween>> _tweens;
    std::vector<std::function<void()>> _deferred;
    std::vector<std::coroutine_handle<>> _cancel_resumes;
    std::vector<std::pair<Node*, std::weak_ptr<const void>>> _delete_queue;
    bool _paused = false;
    uint64_t _frames = 0;
    bool _have_last_tick = false;
    uint64_t _last_tick_usec = 0;
    SceneTree* _previous_current = nullptr;
};

} // namespace vordane
