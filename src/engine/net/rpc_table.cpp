// Remote-call declarations and their argument checks.
#include "engine/net/rpc_table.hpp"

#include <cstring>

namespace vordane {

namespace {

bool fits(RpcArg arg, const Value& v) {
    switch (arg) {
    case RpcArg::BOOL:
        return v.is_bool();
    case RpcArg::INT:
        return v.is_int();
    case RpcArg::FLOAT:
        return v.is_number();
    case RpcArg::STRING:
        return v.is_string();
    case RpcArg::ARRAY:
        return v.is_array();
    case RpcArg::DICT:
        return v.is_dict();
    case RpcArg::ANY:
        return true;
    }
    return false;
}

} // namespace

RpcTable::RpcTable(std::initializer_list<RpcCall> calls) {
    for (const auto& call : calls)
        add(call);
}

RpcTable::RpcTable(const RpcTable& other) {
    *this = other;
}

RpcTable& RpcTable::operator=(const RpcTable& other) {
    if (this == &other) return *this;
    _entries.clear();
    for (const auto& e : other._entries)
        _entries.push_back(std::make_unique<Entry>(*e));
    _rebuild_slots(); // the slots point at this table's own entries
    return *this;
}

namespace {

// The same bytes, compared a word at a time (the last word overlapping the one before): declared names
// are a couple of dozen bytes, where a call into memcmp costs more than the comparison itself.
inline bool same_name(const std::string& declared, std::string_view name) {
    const size_t n = name.size();
    if (declared.size() != n) return false;
    const char* a = declared.data();
    const char* b = name.data();
    if (n < 8) return std::memcmp(a, b, n) == 0;
    uint64_t x = 0, y = 0;
    for (size_t i = 0;; i += 8) {
        const size_t at = i + 8 <= n ? i : n - 8;
        std::memcpy(&x, a + at, 8);
        std::memcpy(&y, b + at, 8);
        if (x != y) return false;
        if (at + 8 >= n) return true;
    }
}

} // namespace

uint64_t RpcTable::hash_name(std::string_view name) {
    // The length and a few bytes where the names of calls differ (they share long prefixes such as
    // "server_request_"): a handful of operations, where hashing every byte cost more than the rest of
    // the dispatch. Collisions only cost a probe; the full name is always compared.
    const size_t n = name.size();
    if (n == 0) return 0;
    auto at = [&](size_t i) {
        return static_cast<uint64_t>(static_cast<unsigned char>(name[i < n ? i : n - 1]));
    };
    uint64_t h = n * 0x9E3779B97F4A7C15ULL;
    h ^= at(n - 1) * 0x100000001B3ULL + at(n / 2) * 0x3243F6A8885A308DULL + at(15) * 0x13198A2E03707344ULL +
         at(8) * 0xA4093822299F31D0ULL;
    return h ^ (h >> 29);
}

void RpcTable::_rebuild_slots() {
    size_t size = 16;
    while (size < _entries.size() * 2)
        size *= 2;
    _slots.assign(size, Slot{});
    for (const auto& e : _entries) {
        size_t slot = e->hash & (size - 1);
        while (_slots[slot].entry)
            slot = (slot + 1) & (size - 1);
        _slots[slot] = {e->hash, e.get()};
    }
}

RpcTable::Entry* RpcTable::_find_entry(std::string_view name) const {
    if (_slots.empty()) return nullptr;
    const uint64_t h = hash_name(name);
    const size_t mask = _slots.size() - 1;
    for (size_t slot = h & mask;; slot = (slot + 1) & mask) {
        const Slot& s = _slots[slot];
        if (!s.entry) return nullptr;
        if (s.hash == h && same_name(s.entry->call.name, name)) return s.entry;
    }
}

void RpcTable::add(RpcCall call) {
    auto handler = call.handler ? std::make_shared<const RpcCall::Handler>(call.handler) : nullptr;
    if (Entry* existing = _find_entry(call.name)) {
        existing->call = std::move(call);
        existing->handler = std::move(handler);
        return;
    }
    auto entry = std::make_unique<Entry>();
    entry->hash = hash_name(call.name);
    entry->call = std::move(call);
    entry->handler = std::move(handler);
    _entries.push_back(std::move(entry));
    _rebuild_slots();
}

bool RpcTable::set_handler(const std::string& name, RpcCall::Handler handler) {
    Entry* e = _find_entry(name);
    if (!e) return false;
    e->handler = handler ? std::make_shared<const RpcCall::Handler>(handler) : nullptr;
    e->call.handler = std::move(handler);
    return true;
}

const RpcCall* RpcTable::find(std::string_view name) const {
    const Entry* e = _find_entry(name);
    return e ? &e->call : nullptr;
}

RpcTable::Found RpcTable::lookup(std::string_view name) const {
    const Entry* e = _find_entry(name);
    if (!e) return {};
    return {&e->call, e->handler};
}

const char* RpcTable::arg_name(RpcArg arg) {
    switch (arg) {
    case RpcArg::BOOL:
        return "bool";
    case RpcArg::INT:
        return "int";
    case RpcArg::FLOAT:
        return "float";
    case RpcArg::STRING:
        return "string";
    case RpcArg::ARRAY:
        return "array";
    case RpcArg::DICT:
        return "dict";
    case RpcArg::ANY:
        return "any";
    }
    return "?";
}

bool RpcTable::args_fit(const RpcCall& call, const Array& args) {
    // What fits() answers, as a set of value kinds per declared type: one test per argument.
    constexpr auto kind = [](Value::Type t) { return 1u << static_cast<unsigned>(t); };
    static constexpr unsigned ACCEPTS[] = {
        kind(Value::Type::BOOL),
        kind(Value::Type::INT),
        kind(Value::Type::INT) | kind(Value::Type::FLOAT),
        kind(Value::Type::STRING),
        kind(Value::Type::ARRAY),
        kind(Value::Type::DICT),
        ~0u,
    };
    static_assert(sizeof ACCEPTS / sizeof ACCEPTS[0] == static_cast<size_t>(RpcArg::ANY) + 1);
    if (args.size() != call.args.size()) return false;
    for (size_t i = 0; i < args.size(); ++i) {
        const auto declared = static_cast<size_t>(call.args[i]);
        if (declared > static_cast<size_t>(RpcArg::ANY) || !(ACCEPTS[declared] & kind(args[i].type())))
            return false;
    }
    return true;
}

std::string RpcTable::check_args(const RpcCall& call, const Array& args) {
    if (args.size() != call.args.size())
        return "expected " + std::to_string(call.args.size()) + " arguments, got " +
               std::to_string(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        if (!fits(call.args[i], args[i]))
            return "argument " + std::to_string(i + 1) + " is not " + arg_name(call.args[i]);
    }
    return "";
}

} // namespace vordane
