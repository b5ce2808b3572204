// Base of everything that can own signal connections or be awaited on: it carries a lifetime token that
// expires when the object is destroyed, so connections and waits bound to it drop out by themselves.
#pragma once

#include <memory>

namespace vordane {

class Object {
  public:
    Object() : _life(std::make_shared<char>(0)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::weak_ptr<const void> life_token() const { return _life; }

  protected:
    // Ends the lifetime early (a node being freed), before the destructors of subclasses run.
    void expire_life_token() { _life.reset(); }

  private:
    std::shared_ptr<char> _life;
};

} // namespace vordane
