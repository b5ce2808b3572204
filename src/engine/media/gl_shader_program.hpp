// One linked GLSL program of the canvas renderer: the engine's vertex stage or the shader's own, the
// shader's fragment stage after the engine's prelude, its uniforms by name with their initial values
// (restored before each material so one material's parameters never leak into the next), and a texture
// unit for each sampler.
#pragma once

#include "engine/core/shader_material.hpp"

#include <epoxy/gl.h>

#include <map>
#include <string>
#include <vector>

namespace vordane {

class GlShaderProgram {
  public:
    struct Uniform {
        GLint location = -1;
        GLenum type = 0;
        int texture_unit = -1; // samplers only
        std::vector<float> initial_floats;
        std::vector<GLint> initial_ints;
    };

    // A sampler parameter to bind: a texture, or stacked textures for a sampler2DArray (null: none).
    struct TextureBinding {
        int unit = 0;
        TextureHandle texture;
        TextureLayersHandle layers;
    };

    GlShaderProgram() = default;
    ~GlShaderProgram();
    GlShaderProgram(const GlShaderProgram&) = delete;
    GlShaderProgram& operator=(const GlShaderProgram&) = delete;

    // Builds from sources given without a #version line; false with the compiler's log in `error`.
    bool build(const std::string& vertex_body, const std::string& fragment_body, std::string& error);

    GLuint id() const { return _program; }
    const std::map<std::string, Uniform>& uniforms() const { return _uniforms; }
    GLint location(const std::string& name) const;
    // Uniforms the engine sets itself (TEXTURE, SCREEN_PIXEL_SIZE, ...) are not material parameters.
    static bool is_builtin(const std::string& name);

    // The program must be in use. Resets every material uniform to its initial value, then applies the
    // material's parameters; texture parameters (TEXTURE_LAYERS among them) are returned for the caller
    // to bind.
    void apply_material(const ShaderMaterial* material, std::vector<TextureBinding>& textures);
    // Whether the fragment stage samples the material's TEXTURE_LAYERS (through engine_texture).
    bool uses_texture_layers() const { return _uniforms.count("TEXTURE_LAYERS") != 0; }

    // The engine's prelude and stages, for the default program and for documentation.
    static const char* vertex_prelude();
    static const char* fragment_prelude();
    static const char* default_vertex_body();
    static const char* default_fragment_body();

  private:
    GLuint _program = 0;
    std::map<std::string, Uniform> _uniforms;
};

} // namespace vordane
