// A check box for the sign-in form: a toggle button drawn as a small square (ticked when on) with its
// caption beside it. Pressing it anywhere on the box or the caption toggles it.
#pragma once

#include "engine/core/ui/button.hpp"

namespace vordane {

class AuthCheckBox : public Button {
  public:
    static constexpr float BOX_SIZE = 20.0f;
    static constexpr float GAP = 10.0f;

    explicit AuthCheckBox(std::string name = "", std::string text = "");

  protected:
    Vector2 _get_minimum_size() const override;
    void _draw() override;
};

} // namespace vordane
