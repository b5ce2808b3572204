// The terrain's depth image: each polygon is filled with its grey colour multiplier, which the renderer
// sets to the surface's normalised depth (0 near the top of the board, 1 at the bottom), so each pixel
// holds the depth of the surface drawn there last.
void main() {
    frag_color = vec4(v_color.rgb, 1.0);
}
