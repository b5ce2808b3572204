// Custom shader programs for 2D drawing and the per-draw parameters handed to them. A `Shader` is the
// GLSL source of one program, loaded by path ("shaders/depth_write" reads shaders/depth_write.frag and,
// when present, shaders/depth_write.vert); a `ShaderMaterial` pairs a shader with named parameter values
// and is set on a canvas item. shaders/README.md describes what the engine provides to shader code.
#pragma once

#include "engine/core/math_types.hpp"
#include "engine/core/texture_2d.hpp"
#include "engine/core/vector3.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

namespace vordane {

class Shader {
  public:
    Shader(std::string path, std::string fragment_source, std::string vertex_source = "");

    uint32_t get_id() const { return _id; }
    // The normalised path ("shaders/depth_write").
    const std::string& get_path() const { return _path; }
    const std::string& get_fragment_source() const { return _fragment; }
    // Empty: the engine's own vertex stage.
    const std::string& get_vertex_source() const { return _vertex; }

    // "res://shaders/x.gdshader", "shaders/x.frag" and "shaders/x" all name "shaders/x".
    static std::string normalise_path(const std::string& path);

  private:
    uint32_t _id;
    std::string _path;
    std::string _fragment;
    std::string _vertex;
};

using ShaderHandle = std::shared_ptr<const Shader>;

// A parameter value: bool, int, float, vec2, vec3, vec4 (colour), a texture (sampler2D) or stacked
// textures (sampler2DArray). Stacked textures given as `TEXTURE_LAYERS` also stand in for the items' own
// textures: a draw whose texture is one of the layers samples it from the array instead (see
// shaders/README.md), so items with different pictures and one material share a draw call.
using ShaderParam =
    std::variant<bool, int, float, Vector2, Vector3, Color, TextureHandle, TextureLayersHandle>;

class ShaderMaterial {
  public:
    explicit ShaderMaterial(ShaderHandle shader = nullptr) : _shader(std::move(shader)) {}

    void set_shader(ShaderHandle shader) {
        _shader = std::move(shader);
        ++_version;
    }
    const ShaderHandle& get_shader() const { return _shader; }

    void set_shader_parameter(const std::string& name, ShaderParam value) { _set(name, std::move(value)); }
    // Scalars keep their kind: without these a bool or an int would convert to the double overload and
    // be stored as a float. A double literal (1.0) is stored as a float.
    void set_shader_parameter(const std::string& name, bool value) { _set(name, value); }
    void set_shader_parameter(const std::string& name, int value) { _set(name, value); }
    void set_shader_parameter(const std::string& name, float value) { _set(name, value); }
    void set_shader_parameter(const std::string& name, double value) {
        _set(name, static_cast<float>(value));
    }
    // Other scalars (unsigned, long, size_t, char) and pointers (a string literal would become a bool)
    // are refused at compile time: cast to the kind the shader declares.
    template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T> || std::is_pointer_v<T>>>
    void set_shader_parameter(const std::string& name, T value) = delete;
    // nullptr when the parameter was never set (the shader's own default applies).
    const ShaderParam* get_shader_parameter(const std::string& name) const;
    const std::map<std::string, ShaderParam>& get_parameters() const { return _params; }
    // Changes whenever the shader or a parameter may have changed.
    uint64_t get_version() const { return _version; }

  private:
    void _set(const std::string& name, ShaderParam value) {
        auto it = _params.find(name);
        if (it != _params.end() && it->second == value) return;
        _params[name] = std::move(value);
        ++_version;
    }

    uint64_t _version = 0;
    ShaderHandle _shader;
    std::map<std::string, ShaderParam> _params;
};

using MaterialHandle = std::shared_ptr<ShaderMaterial>;

} // namespace vordane
