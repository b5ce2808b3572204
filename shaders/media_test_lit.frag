// Lighting for the media test scene: the polygon's colour (times its texture when asked) lit by an
// ambient share and a diffuse share of one directional light, as the terrain's surface shader lights
// hex tops and cliff faces.
uniform vec4 albedo = vec4(1.0);
uniform vec3 light_direction = vec3(-0.707, 0.0, 0.707);
uniform vec3 surface_normal = vec3(0.0, 0.0, 1.0);
uniform float ambient_intensity = 0.4;
uniform float diffuse_intensity = 0.6;
uniform bool use_texture = false;

void main() {
    vec4 base = v_color * albedo;
    if (use_texture) base *= texture(TEXTURE, v_uv);
    float diffuse = max(dot(normalize(surface_normal), normalize(light_direction)), 0.0);
    float light = ambient_intensity + diffuse_intensity * diffuse;
    frag_color = vec4(base.rgb * light, base.a);
}
