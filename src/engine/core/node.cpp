/*
 * Keeps a tree of named nodes and carries lifecycle, frame and input calls through it. A parent
 * owns its children through _children, and _child_by_name indexes the same nodes for path lookups,
 * so the two must change together. Adding a child to a node inside a tree first makes the whole
 * subtree enter and then makes it ready; removal makes it exit before it is unlinked. Processing
 * runs from parent to children in list order, while input runs from the last child back and
 * reaches the parent after them.
 */
#include "engine/core/node.hpp"

#include "engine/core/engine_output.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"

#include <algorithm>
#include <cassert>

namespace vordane {

Node::Node(std::string name) : _name(std::move(name)) {}

Node::~Node() {
    // Connections and waits bound to this node must see it gone before the children go.
    expire_life_token();
    // Children are destroyed last-first, as they were added first-first.
    while (!_children.empty()) {
        std::unique_ptr<Node> child = std::move(_children.back());
        _children.pop_back();
        // The index entry must go while the child is still alive, since its key is read from the
        // child.
        _child_by_name.erase(child->_name);
        child->_parent = nullptr;
        child.reset();
    }
}

// Returns the wanted name if no sibling holds it, otherwise the name with a number from 2 up: with
// "Enemy" taken, "Enemy2", then "Enemy3". `except` is the node being renamed, which may keep its
// own name.
std::string Node::unique_child_name(const std::string& wanted, const Node* except) const {
    std::string base = wanted.empty() ? "Node" : wanted;
    auto taken = [&](const std::string& n) {
        auto it = _child_by_name.find(n);
        return it != _child_by_name.end() && it->second != except;
    };
    if (!taken(base)) return base;
    // The counter is remembered per base name, so adding many children of one name does not search
    // from 2 each time. It only moves forward: a smaller suffix that becomes free is not handed
    // out again by this search.
    int& next = const_cast<Node*>(this)->_next_suffix[base];
    if (next < 2) next = 2;
    for (;; ++next) {
        std::string candidate = base + std::to_string(next);
        if (!taken(candidate)) return candidate;
    }
}

void Node::set_name(const std::string& name) {
    if (!_parent) {
        _name = name;
        return;
    }
    std::string unique = _parent->unique_child_name(name, this);
    // The old key has to be erased before _name is overwritten, or the index would keep an entry
    // under the old name.
    _parent->_child_by_name.erase(_name);
    _name = std::move(unique);
    _parent->_child_by_name[_name] = this;
}

// Takes ownership and returns a plain pointer to the child. The child must be non-null and without
// a parent. Its name may change here to stay unique among its siblings, so read it back from the
// node rather than assuming the requested one.
Node* Node::add_child(std::unique_ptr<Node> child) {
    assert(child && !child->_parent);
    Node* raw = child.get();
    raw->_name = unique_child_name(raw->_name, nullptr);
    raw->_parent = this;
    _child_by_name[raw->_name] = raw;
    _children.push_back(std::move(child));
    // The child is fully linked by now, so its enter and ready callbacks can already reach its
    // parent and siblings.
    if (_tree) {
        raw->propagate_enter(_tree);
        raw->propagate_ready();
    }
    return raw;
}

// Hands ownership back to the caller; dropping the result destroys the node. Returns null if
// `child` is not a direct child.
std::unique_ptr<Node> Node::remove_child(Node* child) {
    auto it = std::find_if(_children.begin(), _children.end(),
                           [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
    if (it == _children.end()) return nullptr;
    // Exit runs while the child is still linked, so its callbacks can still use the parent and
    // paths.
    if (_tree) child->propagate_exit();
    std::unique_ptr<Node> owned = std::move(*it);
    _children.erase(it);
    _child_by_name.erase(owned->_name);
    owned->_parent = nullptr;
    return owned;
}

void Node::move_child(Node* child, int to_index) {
    auto it = std::find_if(_children.begin(), _children.end(),
                           [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
    if (it == _children.end()) return;
    std::unique_ptr<Node> owned = std::move(*it);
    _children.erase(it);
    int n = static_cast<int>(_children.size());
    // Negative indexes count from the end, and n is the count without the moved child: among four
    // children n is 3, so -1 becomes 3 + 1 - 1 = 3, the last place.
    if (to_index < 0) to_index = std::max(0, n + 1 + to_index);
    to_index = std::min(to_index, n);
    _children.insert(_children.begin() + to_index, std::move(owned));
    _child_order_changed();
}

// Negative indexes count from the end, -1 being the last child; out of range gives null.
Node* Node::get_child(int index) const {
    int n = static_cast<int>(_children.size());
    if (index < 0) index += n;
    if (index < 0 || index >= n) return nullptr;
    return _children[static_cast<size_t>(index)].get();
}

int Node::get_index() const {
    if (!_parent) return -1;
    for (size_t i = 0; i < _parent->_children.size(); ++i)
        if (_parent->_children[i].get() == this) return static_cast<int>(i);
    return -1;
}

std::vector<Node*> Node::get_children() const {
    std::vector<Node*> out;
    out.reserve(_children.size());
    for (const auto& c : _children)
        out.push_back(c.get());
    return out;
}

Node* Node::get_node_or_null(const std::string& path) const {
    const Node* cur = this;
    size_t pos = 0;
    if (!path.empty() && path[0] == '/') {
        while (cur->_parent)
            cur = cur->_parent;
        pos = 1;
        // "/root/..." names the root itself first.
        size_t slash = path.find('/', pos);
        std::string first = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        if (first != cur->_name) return nullptr;
        if (slash == std::string::npos) return const_cast<Node*>(cur);
        pos = slash + 1;
    }
    // The bound includes path.size() so that a trailing slash yields one last empty part, which is
    // skipped.
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        // Empty parts and "." stay on the current node: "a//b" equals "a/b", and an empty path
        // returns this node.
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            cur = cur->_parent;
            if (!cur) return nullptr;
        } else {
            auto found = cur->_child_by_name.find(part);
            if (found == cur->_child_by_name.end()) return nullptr;
            cur = found->second;
        }
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    return const_cast<Node*>(cur);
}

// Depth-first: a child's whole subtree is searched before its next sibling, so a deep match under
// an earlier child wins over a direct child further on.
Node* Node::find_child(const std::string& name, bool recursive) const {
    for (const auto& c : _children) {
        if (c->_name == name) return c.get();
        if (recursive)
            if (Node* found = c->find_child(name, true)) return found;
    }
    return nullptr;
}

std::string Node::get_path() const {
    if (!_parent) return "/" + _name;
    return _parent->get_path() + "/" + _name;
}

bool Node::is_ancestor_of(const Node* node) const {
    for (const Node* p = node ? node->_parent : nullptr; p; p = p->_parent)
        if (p == this) return true;
    return false;
}

void Node::queue_free() {
    // Repeated calls do nothing, so a node is passed to queue_delete at most once.
    if (_queued_free) return;
    _queued_free = true;
    // A node without a parent belongs to a unique_ptr of its creator: it is only marked.
    SceneTree* tree = _tree ? _tree : SceneTree::current();
    if (_parent && tree) tree->queue_delete(this);
}

void Node::add_to_group(const std::string& group) {
    _groups.insert(group);
}
void Node::remove_from_group(const std::string& group) {
    _groups.erase(group);
}

// The nearest node upwards, starting here, whose mode is not INHERIT decides; if there is none,
// the node is pausable. _process_enabled counts for this node alone and is not inherited.
bool Node::can_process() const {
    if (!_tree || !_process_enabled) return false;
    ProcessMode mode = ProcessMode::PAUSABLE;
    for (const Node* n = this; n; n = n->_parent) {
        if (n->_process_mode != ProcessMode::INHERIT) {
            mode = n->_process_mode;
            break;
        }
    }
    if (mode == ProcessMode::DISABLED) return false;
    if (mode == ProcessMode::ALWAYS) return true;
    return !_tree->is_paused();
}

std::shared_ptr<Tween> Node::create_tween() {
    auto tween = std::make_shared<Tween>();
    tween->bind_node(this);
    if (_tree)
        _tree->bind_tween(tween);
    else
        EngineOutput::push_error("create_tween: node '" + _name + "' is not inside the tree");
    return tween;
}

void Node::call_deferred(std::function<void()> fn) {
    auto token = life_token();
    // The wrapper holds the life token and checks it when run, so a call whose node has been
    // destroyed meanwhile is skipped.
    auto wrapped = [token, fn = std::move(fn)]() {
        if (!token.expired()) fn();
    };
    if (_tree)
        _tree->call_deferred(std::move(wrapped));
    else if (SceneTree* tree = SceneTree::current())
        tree->call_deferred(std::move(wrapped));
}

void Node::propagate_enter(SceneTree* tree) {
    // Set before the callbacks, so _enter_tree and tree_entered handlers already see the tree.
    _tree = tree;
    tree->node_entered(this);
    _enter_tree();
    tree_entered.emit();
    // A child added during _enter_tree has entered through add_child already.
    for (size_t i = 0; i < _children.size(); ++i)
        if (_children[i]->_tree != tree) _children[i]->propagate_enter(tree);
}

// Children come first, so a node's _ready can rely on the children it had being ready.
void Node::propagate_ready() {
    for (size_t i = 0; i < _children.size(); ++i)
        _children[i]->propagate_ready();
    // propagate_exit leaves _ready_done set, so a node that is removed and added again enters anew
    // but does not get a second _ready.
    if (!_ready_done && _tree) {
        _ready_done = true;
        _ready();
        ready.emit();
    }
}

// Goes last child first and children before their parent. _tree is still set during tree_exiting
// and _exit_tree, and is null once tree_exited is emitted.
void Node::propagate_exit() {
    for (size_t i = _children.size(); i-- > 0;)
        _children[i]->propagate_exit();
    tree_exiting.emit();
    _exit_tree();
    if (_tree) _tree->node_exiting(this);
    _tree = nullptr;
    tree_exited.emit();
}

void Node::propagate_process(double delta) {
    // A node queued for deletion holds back its whole subtree, whereas one that merely cannot
    // process still passes the call on: a child set to ALWAYS runs under a paused parent.
    if (_queued_free) return;
    if (can_process()) _process(delta);
    // Children added during processing start next frame; removed ones are skipped safely by index.
    for (size_t i = 0; i < _children.size(); ++i) {
        Node* c = _children[i].get();
        c->propagate_process(delta);
    }
}

void Node::propagate_input(InputEvent& event) {
    for (size_t i = _children.size(); i-- > 0;) {
        // A callback may have removed children, leaving i past the end of the list.
        if (i >= _children.size()) continue;
        _children[i]->propagate_input(event);
        // Once an event is handled, the remaining siblings and all ancestors are skipped.
        if (event.handled) return;
    }
    if (!_queued_free && can_process()) _input(event);
}

} // namespace vordane
