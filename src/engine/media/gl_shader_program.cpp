/*
 * Joins a version line, an engine prelude and a stage body into GLSL source, then compiles and
 * links the two stages. After a successful link, build walks the active uniforms once, gives the
 * samplers their texture units and records numeric starting values in _uniforms. apply_material
 * later walks that same table to upload a material's values or put the recorded ones back, and
 * hands the sampler bindings to its caller. So build must have succeeded before apply_material has
 * anything to set, and the GL context that owns the program must be current, also when a built
 * program is destroyed.
 */
#include "engine/media/gl_shader_program.hpp"

#include <sstream>

namespace vordane {

namespace {

// GLSL wants the version directive ahead of other code, so it is put in front of the prelude,
// never after it.
const char* VERSION_LINE = "#version 330 core\n";

// Positions arrive in target pixels. On an 800x600 target, pixel (400, 150) becomes (0, -0.5)
// before u_y_sign picks which way is up. For the screen position, pixel (60, 30) of a picture
// whose corner lies at (100, 50) on an 800x400 view gives (0.2, 0.2), the same as if it were drawn
// there directly.
const char* VERTEX_PRELUDE = R"(layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;
layout(location = 4) in float a_layer;
layout(location = 5) in vec4 a_instance;
uniform vec2 u_target_size;
uniform float u_y_sign;
// Where the drawing's target lies on the viewport it shows in (a cached branch's picture is drawn apart
// from the viewport and shown on it): the corner's position and the viewport's size, in pixels.
uniform vec2 u_view_origin;
uniform vec2 u_view_size;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
out vec2 v_screen_uv;
flat out float v_layer;
flat out vec4 v_instance;
vec4 engine_position(vec2 pixels) {
    vec2 ndc = pixels / u_target_size * 2.0 - 1.0;
    return vec4(ndc.x, ndc.y * u_y_sign, 0.0, 1.0);
}
vec2 engine_screen_uv(vec2 pixels) {
    return (pixels + u_view_origin) / u_view_size;
}
)";

// A custom vertex body replaces this whole main, so it has to write the v_ outputs its fragment
// stage reads as well as gl_Position.
const char* DEFAULT_VERTEX_BODY = R"(void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_local = a_local;
    v_screen_uv = engine_screen_uv(a_position);
    v_layer = a_layer;
    v_instance = a_instance;
    gl_Position = engine_position(a_position);
}
)";

// v_layer counts from one so that zero can mean "no layer": 3 samples array layer 2, while 0 falls
// through to TEXTURE. The max keeps the early sample at layer 0 in that case.
const char* FRAGMENT_PRELUDE = R"(in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
in vec2 v_screen_uv;
flat in float v_layer;
flat in vec4 v_instance;
uniform sampler2D TEXTURE;
uniform sampler2DArray TEXTURE_LAYERS;
uniform vec2 TEXTURE_PIXEL_SIZE;
uniform vec2 SCREEN_PIXEL_SIZE;
uniform float TIME;
out vec4 frag_color;
vec4 engine_texture(vec2 uv) {
    // The layer is sampled before the branch: inside one, llvmpipe works out the detail level pixel by
    // pixel instead of once per quad of pixels.
    vec4 layered = texture(TEXTURE_LAYERS, vec3(uv, max(v_layer - 1.0, 0.0)));
    if (v_layer > 0.5) return layered;
    // A draw without a picture samples a one-texel white texture: read that texel without filtering.
    if (TEXTURE_PIXEL_SIZE == vec2(1.0)) return texelFetch(TEXTURE, ivec2(0), 0);
    return texture(TEXTURE, uv);
}
)";

// Samples TEXTURE directly rather than through engine_texture, so stacked layers have no effect on
// items drawn with this body.
const char* DEFAULT_FRAGMENT_BODY = R"(void main() {
    frag_color = texture(TEXTURE, v_uv) * v_color;
}
)";

// Shader files may carry their own #version line; the engine supplies it.
std::string strip_version(const std::string& src) {
    std::istringstream in(src);
    std::string line, out;
    while (std::getline(in, line)) {
        auto first = line.find_first_not_of(" \t");
        // Only spaces and tabs may precede the directive: "  #version 330" is dropped, whereas one
        // behind a comment on the same line stays.
        if (first != std::string::npos && line.compare(first, 8, "#version") == 0) {
            out += "\n"; // keep line numbers of compiler messages
            continue;
        }
        out += line + "\n";
    }
    return out;
}

// Returns a shader the caller must delete, or 0 with the log in `error`, prefixed by the stage.
// Line numbers in that log count from the top of the joined source, prelude included.
GLuint compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
        // The length may be zero when the driver has no log; one byte at least keeps the buffer
        // valid. Reading it back through c_str() drops the terminator that the length counts.
        std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(shader, len, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + log.c_str();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Zero marks the types that are not uploaded as plain numbers, samplers and matrices among them;
// build records no initial value for these.
int component_count(GLenum type) {
    switch (type) {
    case GL_FLOAT:
    case GL_INT:
    case GL_BOOL:
        return 1;
    case GL_FLOAT_VEC2:
    case GL_INT_VEC2:
    case GL_BOOL_VEC2:
        return 2;
    case GL_FLOAT_VEC3:
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
        return 3;
    case GL_FLOAT_VEC4:
    case GL_INT_VEC4:
    case GL_BOOL_VEC4:
        return 4;
    default:
        return 0;
    }
}

bool is_float_type(GLenum type) {
    return type == GL_FLOAT || type == GL_FLOAT_VEC2 || type == GL_FLOAT_VEC3 || type == GL_FLOAT_VEC4;
}

} // namespace

GlShaderProgram::~GlShaderProgram() {
    if (_program) glDeleteProgram(_program);
}

const char* GlShaderProgram::vertex_prelude() {
    return VERTEX_PRELUDE;
}
const char* GlShaderProgram::fragment_prelude() {
    return FRAGMENT_PRELUDE;
}
const char* GlShaderProgram::default_vertex_body() {
    return DEFAULT_VERTEX_BODY;
}
const char* GlShaderProgram::default_fragment_body() {
    return DEFAULT_FRAGMENT_BODY;
}

bool GlShaderProgram::is_builtin(const std::string& name) {
    return name == "TEXTURE" || name == "TEXTURE_LAYERS" || name == "TEXTURE_PIXEL_SIZE" ||
           name == "SCREEN_PIXEL_SIZE" || name == "TIME" || name == "u_target_size" || name == "u_y_sign" ||
           name == "u_view_origin" || name == "u_view_size";
}

bool GlShaderProgram::build(const std::string& vertex_body, const std::string& fragment_body,
                            std::string& error) {
    std::string vs = std::string(VERSION_LINE) + VERTEX_PRELUDE + strip_version(vertex_body);
    std::string fs = std::string(VERSION_LINE) + FRAGMENT_PRELUDE + strip_version(fragment_body);
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return false;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // Deleting an attached shader only flags it; GL frees it once the program goes. This way both
    // the success and the failure path below need to look after the program alone.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
        std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetProgramInfoLog(program, len, nullptr, log.data());
        error = std::string("link: ") + log.c_str();
        glDeleteProgram(program);
        return false;
    }
    // Stored only after a good link, so a failed build leaves no handle to the deleted program
    // behind.
    _program = program;
    // glUniform1i below writes to the program in use, so it has to be current here; it is still
    // current when build returns.
    glUseProgram(program);
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    // Samplers start out on unit 0, and GL refuses to draw when samplers of different types share
    // a unit. Distinct numbers avoid that: TEXTURE, TEXTURE_LAYERS and one further sampler end up
    // on 0, 1 and 2, the last two in the order GL lists them.
    int next_unit = 1; // unit 0 is TEXTURE
    for (GLint i = 0; i < count; ++i) {
        char name_buf[256];
        GLsizei name_len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name_buf, &name_len, &size, &type,
                           name_buf);
        std::string name(name_buf, static_cast<size_t>(name_len));
        // GL reports an array as "weights[0]"; cutting at the bracket files it under "weights",
        // whose location is that of the first element.
        if (auto bracket = name.find('['); bracket != std::string::npos) name.resize(bracket);
        Uniform u;
        u.location = glGetUniformLocation(program, name.c_str());
        u.type = type;
        // Uniforms without a location, such as members of a uniform block, cannot be set through
        // glUniform.
        if (u.location < 0) continue;
        if (type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_ARRAY) {
            u.texture_unit = name == "TEXTURE" ? 0 : next_unit++;
            glUniform1i(u.location, u.texture_unit);
        } else if (int n = component_count(type); n > 0) {
            if (is_float_type(type)) {
                // The query writes as many values as the type has, up to four, so there is room
                // for four first and the vector is cut to the real count afterwards. Read right
                // after linking, these are the initialisers in the shader's source, or zero.
                u.initial_floats.resize(4);
                glGetUniformfv(program, u.location, u.initial_floats.data());
                u.initial_floats.resize(static_cast<size_t>(n));
            } else {
                u.initial_ints.resize(4);
                glGetUniformiv(program, u.location, u.initial_ints.data());
                u.initial_ints.resize(static_cast<size_t>(n));
            }
        }
        _uniforms[name] = u;
    }
    return true;
}

// An unknown or unused name gives -1, which the glUniform calls silently ignore, so callers may
// set it without checking.
GLint GlShaderProgram::location(const std::string& name) const {
    auto it = _uniforms.find(name);
    return it == _uniforms.end() ? -1 : it->second.location;
}

void GlShaderProgram::apply_material(const ShaderMaterial* material, std::vector<TextureBinding>& textures) {
    for (const auto& [name, u] : _uniforms) {
        const bool layers_builtin = name == "TEXTURE_LAYERS";
        // TEXTURE_LAYERS counts as built in but its value comes from the material, so it alone
        // passes this filter.
        if (is_builtin(name) && !layers_builtin) continue;
        const ShaderParam* p = material ? material->get_shader_parameter(name) : nullptr;
        if (u.type == GL_SAMPLER_2D) {
            const TextureHandle* tex = p ? std::get_if<TextureHandle>(p) : nullptr;
            // A binding is appended even without a texture, so the caller learns of the unit and
            // can replace what an earlier material left there.
            textures.push_back({u.texture_unit, tex ? *tex : nullptr, nullptr});
            continue;
        }
        if (u.type == GL_SAMPLER_2D_ARRAY) {
            const TextureLayersHandle* layers = p ? std::get_if<TextureLayersHandle>(p) : nullptr;
            textures.push_back({u.texture_unit, nullptr, layers ? *layers : nullptr});
            continue;
        }
        int n = component_count(u.type);
        // Missing components stay zero and surplus ones are ignored: an int 3 given to a vec2
        // becomes (3, 0), and a Color given to a vec3 loses its alpha.
        float f[4] = {0, 0, 0, 0};
        bool have = false;
        if (p) {
            have = true;
            if (auto* b = std::get_if<bool>(p))
                f[0] = *b ? 1.0f : 0.0f;
            else if (auto* i = std::get_if<int>(p))
                f[0] = static_cast<float>(*i);
            else if (auto* x = std::get_if<float>(p))
                f[0] = *x;
            else if (auto* v2 = std::get_if<Vector2>(p))
                f[0] = v2->x, f[1] = v2->y;
            else if (auto* v3 = std::get_if<Vector3>(p))
                f[0] = v3->x, f[1] = v3->y, f[2] = v3->z;
            else if (auto* c = std::get_if<Color>(p))
                f[0] = c->r, f[1] = c->g, f[2] = c->b, f[3] = c->a;
            else
                have = false;
        }
        if (is_float_type(u.type)) {
            const float* src = have ? f : u.initial_floats.data();
            switch (n) {
            case 1:
                glUniform1f(u.location, src[0]);
                break;
            case 2:
                glUniform2f(u.location, src[0], src[1]);
                break;
            case 3:
                glUniform3f(u.location, src[0], src[1], src[2]);
                break;
            case 4:
                glUniform4f(u.location, src[0], src[1], src[2], src[3]);
                break;
            default:
                break;
            }
        } else if (n > 0) {
            GLint iv[4] = {0, 0, 0, 0};
            // Material values pass through float and are truncated towards zero, so 2.7 sets an
            // int uniform to 2.
            for (int k = 0; k < n; ++k)
                iv[k] = have ? static_cast<GLint>(f[k]) : u.initial_ints[static_cast<size_t>(k)];
            switch (n) {
            case 1:
                glUniform1i(u.location, iv[0]);
                break;
            case 2:
                glUniform2i(u.location, iv[0], iv[1]);
                break;
            case 3:
                glUniform3i(u.location, iv[0], iv[1], iv[2]);
                break;
            case 4:
                glUniform4i(u.location, iv[0], iv[1], iv[2], iv[3]);
                break;
            default:
                break;
            }
        }
    }
}

} // namespace vordane
