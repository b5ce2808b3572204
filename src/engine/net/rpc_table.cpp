// Remote-call declarations and their argument checks.
#include "engine/net/rpc_table.hpp"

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

void RpcTable::add(RpcCall call) {
    std::string name = call.name;
    _calls[name] = std::move(call);
}

bool RpcTable::set_handler(const std::string& name, RpcCall::Handler handler) {
    auto it = _calls.find(name);
    if (it == _calls.end()) return false;
    it->second.handler = std::move(handler);
    return true;
}

const RpcCall* RpcTable::find(const std::string& name) const {
    auto it = _calls.find(name);
    return it == _calls.end() ? nullptr : &it->second;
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
