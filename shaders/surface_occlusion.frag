// The terrain's surface shader: the polygon's texture (or its colour) lit by an ambient share and a
// diffuse share of one directional light, with the surface's own normal bent by its normal map, and
// faded where the depth image says a nearer surface covers it by more than the tolerance.
//
// The whole board shares one material, so it draws in one call: the pictures come from the material's
// TEXTURE_LAYERS and what differs per surface comes with the item's instance data (v_instance): x is the
// layer of its normal map in normal_layers plus one (0: none), y its depth, z its face (0: a top, 1..6:
// the cliff face by board neighbour index plus one); w = 2 draws the item as the plain canvas does
// (highlights, borders, decorators). An item without instance data is a top at depth 0.
//
// Directions use the board's frame: x to the east (right), y to the south (down the screen), z up out
// of the ground. The normal maps are tangent space with green toward the top of the image, so their y
// is flipped into that frame.
uniform sampler2D depth_tex;
uniform float occlusion_eps = 999.0;
uniform float occlusion_hardness = 2.0;
uniform vec2 depth_uv_scale = vec2(1.0, 1.0);
uniform vec2 depth_uv_offset = vec2(0.0, 0.0);
uniform vec3 light_direction = vec3(-0.707, 0.0, 0.707);
uniform float ambient_intensity = 0.4;
uniform float diffuse_intensity = 0.6;
uniform sampler2DArray normal_layers;
// The developer depth test's own parameters.
uniform vec4 albedo = vec4(1.0);
uniform bool debug_visualize = false;

// The same numbers as the renderer's surface_normal_for.
vec3 face_normal(float face) {
    int f = int(face + 0.5) - 1;
    if (f == 0) return vec3(0.0, -1.0, 0.0);
    if (f == 1) return vec3(0.866, -0.5, 0.0);
    if (f == 2) return vec3(-0.866, -0.5, 0.0);
    if (f == 3) return vec3(0.0, 1.0, 0.0);
    if (f == 4) return vec3(-0.866, 0.5, 0.0);
    if (f == 5) return vec3(0.866, 0.5, 0.0);
    return vec3(0.0, 0.0, 1.0);
}

vec3 bent_normal(vec3 n) {
    // Sampled before the branch: inside one, llvmpipe works out the detail level pixel by pixel
    // instead of once per quad of pixels.
    vec3 m = texture(normal_layers, vec3(v_uv, max(v_instance.x - 1.0, 0.0))).rgb * 2.0 - 1.0;
    if (v_instance.x < 0.5) return n;
    m.y = -m.y;
    // Tangent frame around the surface normal: east and south on a top, along the edge and down on a face.
    vec3 up = abs(n.z) > 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(0.0, 0.0, 1.0);
    vec3 t = normalize(cross(up, n));
    vec3 b = cross(n, t);
    if (abs(n.z) > 0.9) {
        t = vec3(1.0, 0.0, 0.0);
        b = vec3(0.0, 1.0, 0.0);
    }
    return normalize(t * m.x + b * m.y + n * m.z);
}

void main() {
    vec4 base = engine_texture(v_uv) * v_color;
    if (v_instance.w > 1.5) {
        frag_color = base;
        return;
    }
    vec3 n = bent_normal(normalize(face_normal(v_instance.z)));
    float diffuse = max(dot(n, normalize(light_direction)), 0.0);
    float light = ambient_intensity + diffuse_intensity * diffuse;

    // Depths and the depth image lie in 0..1: from a tolerance of 1 on nothing can be covered, and the
    // image need not be read.
    float covered = 0.0;
    if (occlusion_eps < 1.0 || debug_visualize) {
        vec2 depth_uv = v_screen_uv * depth_uv_scale + depth_uv_offset;
        float scene_depth = texture(depth_tex, depth_uv).r;
        covered = clamp((scene_depth - v_instance.y - occlusion_eps) * occlusion_hardness, 0.0, 1.0);
        if (debug_visualize) {
            frag_color = vec4(vec3(scene_depth), 1.0);
            return;
        }
    }
    frag_color = vec4(base.rgb * light, base.a * (1.0 - covered));
}
