// The operations an object offers to be called by name (ErrorHandler::safe_call). Only what the object
// put in its table can be reached, so a name coming from data can never run arbitrary code.
#pragma once

#include "engine/core/value.hpp"

#include <functional>
#include <map>
#include <string>

namespace vordane {

class MethodTable {
  public:
    using Method = std::function<Value(const Array& args)>;

    explicit MethodTable(std::string class_name) : _class_name(std::move(class_name)) {}

    const std::string& get_class_name() const { return _class_name; }
    void add(const std::string& name, Method method) { _methods[name] = std::move(method); }
    bool has_method(const std::string& name) const { return _methods.count(name) > 0; }
    // nullptr when there is no method of that name.
    const Method* find(const std::string& name) const {
        auto it = _methods.find(name);
        return it == _methods.end() ? nullptr : &it->second;
    }

  private:
    std::string _class_name;
    std::map<std::string, Method> _methods;
};

} // namespace vordane
