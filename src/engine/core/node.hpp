// The node tree: named children owned by their parent, path lookup, enter/ready/exit callbacks, a
// per-frame process callback, deferred free, per-node metadata and groups, and process modes that decide
// whether a node runs while the tree is paused.
#pragma once

#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace vordane {

class SceneTree;
class Tween;
struct InputEvent;

class Node : public Object {
  public:
    enum class ProcessMode { INHERIT, PAUSABLE, ALWAYS, DISABLED };

    explicit Node(std::string name = "");
    ~Node() override;

    const std::string& get_name() const { return _name; }
    // Renames; a sibling with the same name makes the new name unique with a number suffix.
    void set_name(const std::string& name);

    Node* get_parent() const { return _parent; }
    // Takes ownership; an empty or duplicate name is made unique among the siblings. Returns the child.
    Node* add_child(std::unique_ptr<Node> child);
    template <class T> T* add_child_as(std::unique_ptr<T> child) {
        T* raw = child.get();
        add_child(std::move(child));
        return raw;
    }
    // Detaches the child (exit-tree callbacks run) and hands ownership back; nullptr if not a child.
    std::unique_ptr<Node> remove_child(Node* child);
    void move_child(Node* child, int to_index);
    int get_child_count() const { return static_cast<int>(_children.size()); }
    Node* get_child(int index) const;
    int get_index() const;
    std::vector<Node*> get_children() const;

    // Paths: "A/B" relative, ".." for the parent, "/root/Log" absolute. nullptr when missing.
    Node* get_node_or_null(const std::string& path) const;
    bool has_node(const std::string& path) const { return get_node_or_null(path) != nullptr; }
    template <class T> T* get_node_as(const std::string& path) const {
        return dynamic_cast<T*>(get_node_or_null(path));
    }
    // First descendant with this name (depth-first, in child order); nullptr when none.
    Node* find_child(const std::string& name, bool recursive = true) const;
    std::string get_path() const;
    bool is_ancestor_of(const Node* node) const;

    bool is_inside_tree() const { return _tree != nullptr; }
    SceneTree* get_tree() const { return _tree; }
    bool is_ready() const { return _ready_done; }

    // Frees the node (and its subtree) at the end of the current frame. Outside a tree: at once.
    void queue_free();
    bool is_queued_for_deletion() const { return _queued_free; }

    // Metadata ("team", "network_id", ...).
    void set_meta(const std::string& key, Value value) { _meta.set(key, std::move(value)); }
    const Value& get_meta(const std::string& key, const Value& fallback = Value::null_value()) const {
        return _meta.get(key, fallback);
    }
    bool has_meta(const std::string& key) const { return _meta.has(key); }
    void remove_meta(const std::string& key) { _meta.erase(key); }
    const Dict& get_meta_list() const { return _meta; }

    void add_to_group(const std::string& group);
    void remove_from_group(const std::string& group);
    bool is_in_group(const std::string& group) const { return _groups.count(group) > 0; }

    void set_process_mode(ProcessMode mode) { _process_mode = mode; }
    ProcessMode get_process_mode() const { return _process_mode; }
    // Whether this node's process callback runs now (process enabled, and the pause allows it).
    bool can_process() const;
    void set_process(bool enabled) { _process_enabled = enabled; }
    bool is_processing() const { return _process_enabled; }

    // A tween bound to this node (killed when the node is freed). Requires the node to be in a tree.
    std::shared_ptr<Tween> create_tween();

    // Runs `fn` at the end of the frame, if this node still exists then.
    void call_deferred(std::function<void()> fn);

    Signal<> tree_entered;
    Signal<> ready;
    Signal<> tree_exiting;
    Signal<> tree_exited;

  protected:
    // Overridables, as a game engine's nodes have them.
    virtual void _enter_tree() {}
    virtual void _ready() {}
    virtual void _exit_tree() {}
    virtual void _process(double delta) { (void)delta; }
    // Input travels from the last child to the first, deepest first; set event.handled to stop it.
    virtual void _input(InputEvent& event) { (void)event; }
    // The children were put in another order (move_child).
    virtual void _child_order_changed() {}

  private:
    friend class SceneTree;
    void propagate_enter(SceneTree* tree);
    void propagate_ready();
    void propagate_exit();
    void propagate_process(double delta);
    void propagate_input(InputEvent& event);
    std::string unique_child_name(const std::string& wanted, const Node* except) const;

    std::string _name;
    Node* _parent = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    // Name -> child, and the next number to try per base name: keeps adding many same-named children
    // (pooled polygons, labels) linear instead of quadratic.
    std::unordered_map<std::string, Node*> _child_by_name;
    std::unordered_map<std::string, int> _next_suffix;
    SceneTree* _tree = nullptr;
    bool _ready_done = false;
    bool _queued_free = false;
    bool _process_enabled = true;
    ProcessMode _process_mode = ProcessMode::INHERIT;
    Dict _meta;
    std::set<std::string> _groups;
};

} // namespace vordane
