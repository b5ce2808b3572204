// Random numbers: PCG32 with our own range mapping, so a seed gives the same sequence on every compiler
// and processor. `Random::global()` is the engine's global generator (dice and unseeded draws);
// seedable instances serve the map generator and anything else that must repeat, such as the dice of
// one match on a server that runs several (each rule that rolls takes the generator to draw from).
// Tests can script the global generator's next draws and count how many a rule consumed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vordane {

class Random {
  public:
    Random();                       // seeded from the OS's entropy
    explicit Random(uint64_t seed); // deterministic

    void set_seed(uint64_t seed);
    uint64_t get_seed() const { return _seed; }
    // Reseeds from the OS's entropy (the state after is unpredictable).
    void randomize();

    uint32_t randi();                              // full 32-bit draw
    double randf();                                // [0, 1), one draw
    int64_t randi_range(int64_t from, int64_t to); // inclusive on both ends, one draw; from > to swaps
    double randf_range(double from, double to);    // one draw

    // Scripted draws: the next randi() calls return these values, in order, before the generator resumes.
    void push_script(const std::vector<uint32_t>& values);
    void clear_script() { _script.clear(); }
    size_t scripted_left() const { return _script.size(); }
    // Number of 32-bit draws taken since construction or the last reset_draw_count().
    uint64_t draw_count() const { return _draws; }
    void reset_draw_count() { _draws = 0; }

    static Random& global();

  private:
    uint32_t next_raw();

    uint64_t _seed = 0;
    uint64_t _state = 0;
    uint64_t _inc = 0;
    uint64_t _draws = 0;
    std::deque<uint32_t> _script;
};

// One die of the rules: a draw of the generator (the global one unless given) modulo 6, plus 1.
int roll_d6(Random& dice = Random::global());
// Two dice, first die first.
int roll_2d6(Random& dice = Random::global());

// Random bytes from the operating system's secure source (getrandom), for anything secret: salts, tokens,
// keys, device ids. Never the dice generator, whose draws tests script and a seed repeats.
std::vector<uint8_t> secure_random_bytes(size_t count);
// `length` characters drawn uniformly from `alphabet` (at most 256 characters) with secure bytes;
// bytes past the largest multiple of the alphabet's size are drawn again, so no character is favoured.
std::string secure_random_text(size_t length, std::string_view alphabet);

} // namespace vordane
