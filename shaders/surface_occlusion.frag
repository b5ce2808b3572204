// The terrain's surface shader: the polygon's texture (or its colour) lit by an ambient share and a
// diffuse share of one directional light, with the surface's own normal bent by its normal map, and
// faded where the depth image says a nearer surface covers it by more than the tolerance.
//
// Directions use the board's frame: x to the east (right), y to the south (down the screen), z up out
// of the ground. The normal maps are tangent space with green toward the top of the image, so their y
// is flipped into that frame.
uniform sampler2D depth_tex;
uniform vec4 albedo_color = vec4(1.0);
uniform float surface_depth = 0.0;
uniform float occlusion_eps = 999.0;
uniform float occlusion_hardness = 2.0;
uniform vec2 depth_uv_scale = vec2(1.0, 1.0);
uniform vec2 depth_uv_offset = vec2(0.0, 0.0);
uniform vec3 light_direction = vec3(-0.707, 0.0, 0.707);
uniform float ambient_intensity = 0.4;
uniform float diffuse_intensity = 0.6;
uniform vec3 surface_normal = vec3(0.0, 0.0, 1.0);
uniform sampler2D normal_map;
uniform bool use_normal_map = false;
// The developer depth test's own parameters.
uniform vec4 albedo = vec4(1.0);
uniform bool debug_visualize = false;

vec3 bent_normal(vec3 n) {
    if (!use_normal_map) return n;
    vec3 m = texture(normal_map, v_uv).rgb * 2.0 - 1.0;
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
    vec4 base = texture(TEXTURE, v_uv) * v_color;
    vec3 n = bent_normal(normalize(surface_normal));
    float diffuse = max(dot(n, normalize(light_direction)), 0.0);
    float light = ambient_intensity + diffuse_intensity * diffuse;

    vec2 depth_uv = v_screen_uv * depth_uv_scale + depth_uv_offset;
    float scene_depth = texture(depth_tex, depth_uv).r;
    float covered = clamp((scene_depth - surface_depth - occlusion_eps) * occlusion_hardness, 0.0, 1.0);

    if (debug_visualize) {
        frag_color = vec4(vec3(scene_depth), 1.0);
        return;
    }
    frag_color = vec4(base.rgb * light, base.a * (1.0 - covered));
}
