/*
 * Assigns each shader an id and an extension-free path when it is constructed, and looks up
 * material parameters without inserting missing names.
 */
#include "engine/core/shader_material.hpp"

#include <atomic>

namespace vordane {

namespace {
uint32_t next_shader_id() {
    // Pre-increment makes the first id 1, and the atomic keeps ids distinct when several threads
    // create shaders at once.
    static std::atomic<uint32_t> next{0};
    return ++next;
}

bool ends_with(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

Shader::Shader(std::string path, std::string fragment_source, std::string vertex_source)
    : _id(next_shader_id()), _path(normalise_path(path)), _fragment(std::move(fragment_source)),
      _vertex(std::move(vertex_source)) {}

std::string Shader::normalise_path(const std::string& path) {
    std::string p = path;
    const std::string res = "res://";
    if (p.compare(0, res.size(), res) == 0) p = p.substr(res.size());
    for (const char* ext : {".gdshader", ".frag", ".vert", ".glsl"}) {
        if (ends_with(p, ext)) {
            p.resize(p.size() - std::string(ext).size());
            break;
        }
    }
    return p;
}

const ShaderParam* ShaderMaterial::get_shader_parameter(const std::string& name) const {
    auto it = _params.find(name);
    return it == _params.end() ? nullptr : &it->second;
}

} // namespace vordane
