/*
 * Drives a tree of nodes one frame at a time and puts structural changes off to the end of the
 * frame. Deferred calls, deletions and scene swaps are queued when asked for, and process_frame
 * empties those queues after nodes, timers and tweens have run. Scenes come from a process-wide
 * map of factories keyed by normalised path. The current tree also collects cancelled coroutine
 * waits and resumes them on its next frame. The shared state has no locking, so calls belong on
 * one thread.
 */
#include "engine/core/scene_tree.hpp"

#include "engine/core/engine_output.hpp"
#include "engine/core/host.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/tween.hpp"
#include "engine/core/ui/gui_input.hpp"

#include <algorithm>
#include <atomic>
#include <map>

namespace vordane {

namespace {
SceneTree* g_current = nullptr;
// Every live tree, oldest first: trees may be destroyed in any order (a test replacing its tree builds the
// new one before the old one goes), and the current tree must never be one already destroyed.
std::vector<SceneTree*>& live_trees() {
    static std::vector<SceneTree*> trees;
    return trees;
}

// Built on first use, so a registration made from another file's static initialiser already finds
// the map. Its ordering makes paths() return sorted names.
std::map<std::string, SceneFactory>& registry() {
    static std::map<std::string, SceneFactory> r;
    return r;
}

std::string normalise_scene_path(std::string path) {
    // Accept "res://scenes/x.tscn", "scenes/x.tscn" and "scenes/x" alike.
    const std::string res = "res://";
    if (path.compare(0, res.size(), res) == 0) path = path.substr(res.size());
    const std::string ext = ".tscn";
    if (path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0)
        path = path.substr(0, path.size() - ext.size());
    return path;
}
} // namespace

ConnectionId next_connection_id() {
    static uint64_t next = 0;
    return ++next;
}

// Rethrowing gives access to the stored exception's type, so e must not be null. A cancelled task
// is dropped without a message.
void report_orphan_exception(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const TaskCancelled&) {
    } catch (const std::exception& ex) {
        EngineOutput::push_error(std::string("Unhandled exception in a coroutine: ") + ex.what());
    } catch (...) {
        EngineOutput::push_error("Unhandled exception in a coroutine");
    }
}

// With a tree the handle waits in its queue, clear of the caller's stack; without one no frame
// would come, so it resumes at once.
void schedule_cancel_resume(std::coroutine_handle<> handle) {
    if (g_current)
        g_current->schedule_resume(handle);
    else
        handle.resume();
}

// ---- SceneRegistry ----

void SceneRegistry::register_scene(const std::string& path, SceneFactory factory) {
    registry()[normalise_scene_path(path)] = std::move(factory);
}

bool SceneRegistry::has_scene(const std::string& path) {
    return registry().count(normalise_scene_path(path)) > 0;
}

std::unique_ptr<Node> SceneRegistry::instantiate(const std::string& path) {
    auto it = registry().find(normalise_scene_path(path));
    if (it == registry().end()) return nullptr;
    return it->second();
}

std::vector<std::string> SceneRegistry::paths() {
    std::vector<std::string> out;
    for (const auto& [path, factory] : registry())
        out.push_back(path);
    return out;
}

// ---- SceneTree ----

SceneTree::SceneTree() : _root(std::make_unique<Node>("root")) {
    _previous_current = g_current;
    live_trees().push_back(this);
    // Set before the enter and ready calls, so code they run already gets this tree from
    // current().
    g_current = this;
    _root->propagate_enter(this);
    _root->propagate_ready();
}

SceneTree::~SceneTree() {
    // Waits still pending unwind first, while every node still exists.
    drain_pending_waits();
    _tweens.clear();
    if (_current_scene) {
        _root->remove_child(_current_scene).reset();
        _current_scene = nullptr;
    }
    // Services go in reverse order of creation, so the logger leaves last.
    for (size_t i = _services.size(); i-- > 0;)
        _root->remove_child(_services[i]).reset();
    _services.clear();
    // Freeing the scene and services can cancel more waits, which land in this queue while this
    // tree is the current one.
    drain_pending_waits();
    _root->propagate_exit();
    _root.reset();
    drain_pending_waits();
    auto& trees = live_trees();
    trees.erase(std::remove(trees.begin(), trees.end(), this), trees.end());
    // With trees A and B built in that order, freeing A leaves B current, while freeing B first
    // falls back to A.
    g_current = trees.empty() ? nullptr : trees.back();
}

// The bound of 64 rounds ends the loop even when a coroutine answers each cancellation with a new
// wait.
void SceneTree::drain_pending_waits() {
    // Destroying a timer cancels the waits on it; a cancelled wait may start new ones while unwinding.
    for (int round = 0; round < 64 && (!_timers.empty() || !_cancel_resumes.empty()); ++round) {
        auto timers = std::move(_timers);
        _timers.clear();
        for (auto& t : timers)
            t->timeout.drop_all(); // a wait may hold its timer: cancel explicitly
        auto resumes = std::move(_cancel_resumes);
        _cancel_resumes.clear();
        for (auto h : resumes)
            h.resume();
    }
}

SceneTree* SceneTree::current() {
    return g_current;
}

Node* SceneTree::add_service(std::unique_ptr<Node> service) {
    Node* raw = _root->add_child(std::move(service));
    _services.push_back(raw);
    return raw;
}

Node* SceneTree::get_service(const std::string& name) const {
    for (Node* s : _services)
        if (s->get_name() == name) return s;
    return nullptr;
}

bool SceneTree::change_scene_to_file(const std::string& path) {
    // The node is built right away and only the swap waits. An unknown path leaves an earlier
    // request in place; a second good one replaces it.
    std::unique_ptr<Node> scene = SceneRegistry::instantiate(path);
    if (!scene) {
        EngineOutput::push_error("change_scene_to_file: unknown scene '" + path + "'");
        return false;
    }
    _pending_scene = std::move(scene);
    _pending_scene_path = normalise_scene_path(path);
    _scene_change_pending = true;
    return true;
}

void SceneTree::change_scene_to_node(std::unique_ptr<Node> scene) {
    _pending_scene = std::move(scene);
    _pending_scene_path.clear();
    _scene_change_pending = true;
}

bool SceneTree::reload_current_scene() {
    if (_current_scene_path.empty()) return false;
    return change_scene_to_file(_current_scene_path);
}

void SceneTree::apply_scene_change() {
    if (!_scene_change_pending) return;
    // Lowered before the swap, so a request made while the new scene enters raises it again for
    // the next frame.
    _scene_change_pending = false;
    if (_current_scene) {
        std::unique_ptr<Node> old = _root->remove_child(_current_scene);
        _current_scene = nullptr;
        old.reset();
    }
    if (_pending_scene) {
        // Set before add_child, so the entering scene can already read its own path.
        _current_scene_path = _pending_scene_path;
        _current_scene = _root->add_child(std::move(_pending_scene));
    }
}

void SceneTree::process_frame(double delta) {
    ++_frames;
    {
        // Moving the list out lets resumed code queue more handles without disturbing this loop;
        // those wait for the next frame.
        auto resumes = std::move(_cancel_resumes);
        _cancel_resumes.clear();
        for (auto h : resumes)
            h.resume();
    }
    process_frame_signal.emit();
    _root->propagate_process(delta);

    // Timers: a snapshot, so a timer created by a resumed wait starts counting next frame.
    auto timers = _timers;
    for (auto& t : timers) {
        if (_paused && !t->process_always) continue;
        t->time_left -= delta;
        // The tolerance absorbs rounding: 1.0 second stepped ten times by 0.1 leaves about
        // 1.4e-16, which would otherwise cost an eleventh frame.
        if (t->time_left <= 1e-9) {
            // Leaves the list before firing, so resumed code no longer counts it; the snapshot
            // keeps it alive meanwhile.
            std::erase(_timers, t);
            t->timeout.emit();
        }
    }

    auto tweens = _tweens;
    for (auto& tw : tweens) {
        if (!tw->step(delta, _paused)) std::erase(_tweens, tw);
    }

    // Deferred calls come first so that deletions and scene changes they request still happen in
    // this frame.
    flush_deferred();
    flush_deletes();
    apply_scene_change();
}

void SceneTree::iterate() {
    uint64_t now = Host::get().ticks_usec();
    double delta = 0.0;
    // Ticks of 1000000 and then 1016000 give 0.016 seconds.
    if (_have_last_tick) delta = static_cast<double>(now - _last_tick_usec) / 1e6;
    _have_last_tick = true;
    _last_tick_usec = now;
    process_frame(delta);
}

std::shared_ptr<SceneTreeTimer> SceneTree::create_timer(double seconds, bool process_always) {
    auto t = std::make_shared<SceneTreeTimer>();
    t->time_left = seconds;
    t->process_always = process_always;
    _timers.push_back(t);
    return t;
}

std::shared_ptr<Tween> SceneTree::create_tween() {
    auto tween = std::make_shared<Tween>();
    _tweens.push_back(tween);
    return tween;
}

std::vector<Node*> SceneTree::get_nodes_in_group(const std::string& group) const {
    std::vector<Node*> out;
    std::vector<Node*> stack{_root.get()};
    // Depth-first in tree order.
    std::function<void(Node*)> walk = [&](Node* n) {
        if (n->is_in_group(group)) out.push_back(n);
        for (Node* c : n->get_children())
            walk(c);
    };
    walk(_root.get());
    return out;
}

void SceneTree::call_group(const std::string& group, const std::function<void(Node*)>& fn) const {
    // The list holds raw pointers taken before the first call, so fn may change groups freely but
    // should free nodes through queue_delete.
    for (Node* n : get_nodes_in_group(group))
        fn(n);
}

void SceneTree::push_input(InputEvent& event) {
    // Controls first: a press on a panel or button never reaches the map below it.
    if (gui::route_input(_root.get(), event)) return;
    _root->propagate_input(event);
}

void SceneTree::flush_deferred() {
    // Deferred calls may queue more; those run in the same flush, up to a bound against loops.
    for (int round = 0; round < 16 && !_deferred.empty(); ++round) {
        // Calls queued by this batch run in the next round; what is left after 16 rounds waits for
        // the next frame.
        auto calls = std::move(_deferred);
        _deferred.clear();
        for (auto& fn : calls)
            fn();
    }
}

void SceneTree::queue_delete(Node* node) {
    // The token tells later whether the node still exists, which the raw pointer cannot, so
    // queueing a node twice is harmless.
    _delete_queue.emplace_back(node, node->life_token());
}

void SceneTree::flush_deletes() {
    while (!_delete_queue.empty()) {
        auto queue = std::move(_delete_queue);
        _delete_queue.clear();
        for (auto& [node, token] : queue) {
            if (token.expired()) continue; // freed with an ancestor already
            Node* parent = node->get_parent();
            if (!parent) continue;
            // The tree's own raw pointers are cleared before the node is freed, so lookups cannot
            // return it afterwards.
            if (node == _current_scene) _current_scene = nullptr;
            std::erase(_services, node);
            parent->remove_child(node).reset();
        }
    }
}

void SceneTree::node_entered(Node*) {}

void SceneTree::node_exiting(Node* node) {
    if (node == _current_scene) _current_scene = nullptr;
}

} // namespace vordane
