// PCG32 (XSH RR, 64-bit state) after O'Neill; the mappings to ranges are fixed integer arithmetic.
#include "engine/core/random.hpp"

#include <openssl/rand.h>
#include <sys/random.h>

#include <cerrno>

#include <random>
#include <utility>

namespace vordane {

namespace {
// Both constants shape the sequence a seed gives; changing either breaks every stored seed.
constexpr uint64_t PCG_MULT = 6364136223846793005ULL;
constexpr uint64_t PCG_DEFAULT_INC = 1442695040888963407ULL;

uint64_t entropy_seed() {
    uint64_t seed = 0;
    // RAND_bytes returns 1 on success; otherwise two random_device draws fill the high and the low
    // half.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof(seed)) != 1) {
        std::random_device rd;
        seed = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    }
    return seed;
}
} // namespace

Random::Random() {
    set_seed(entropy_seed());
}
Random::Random(uint64_t seed) {
    set_seed(seed);
}

// Steps with next_raw(), so reseeding adds nothing to the draw count and leaves scripted values
// queued.
void Random::set_seed(uint64_t seed) {
    _seed = seed;
    // The increment must be odd for the state to pass through all 2^64 values.
    _inc = PCG_DEFAULT_INC | 1ULL;
    _state = 0;
    next_raw();
    _state += seed;
    next_raw();
}

void Random::randomize() {
    set_seed(entropy_seed());
}

uint32_t Random::next_raw() {
    uint64_t old = _state;
    _state = old * PCG_MULT + _inc;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // Rotates right by the state's top five bits. For rot 0 the mask turns a left shift by 32,
    // undefined for this type, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

uint32_t Random::randi() {
    // A scripted value counts as a draw but does not advance the generator's state.
    ++_draws;
    if (!_script.empty()) {
        uint32_t v = _script.front();
        _script.pop_front();
        return v;
    }
    return next_raw();
}

double Random::randf() {
    // The largest draw, 4294967295, divided by 2^32 stays below 1.
    return static_cast<double>(randi()) / 4294967296.0;
}

int64_t Random::randi_range(int64_t from, int64_t to) {
    if (from > to) std::swap(from, to);
    uint64_t span = static_cast<uint64_t>(to - from) + 1ULL;
    uint32_t r = randi();
    if (span == 0 || span > 0xFFFFFFFFULL) return from + static_cast<int64_t>(r);
    // Scales instead of taking a remainder: for 1 to 6 the span is 6, and a draw of 0x80000000
    // gives 1 + 3 = 4.
    return from + static_cast<int64_t>((static_cast<uint64_t>(r) * span) >> 32);
}

double Random::randf_range(double from, double to) {
    return from + randf() * (to - from);
}

void Random::push_script(const std::vector<uint32_t>& values) {
    _script.insert(_script.end(), values.begin(), values.end());
}

Random& Random::global() {
    static Random instance;
    return instance;
}

int roll_d6(Random& dice) {
    return static_cast<int>(dice.randi() % 6u) + 1;
}

int roll_2d6(Random& dice) {
    // Separate statements fix the order of the draws; within one sum the compiler could choose it.
    int first = roll_d6(dice);
    int second = roll_d6(dice);
    return first + second;
}

std::vector<uint8_t> secure_random_bytes(size_t count) {
    std::vector<uint8_t> out(count);
    size_t filled = 0;
    while (filled < count) {
        ssize_t n = ::getrandom(out.data() + filled, count - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // getrandom may deliver fewer bytes than asked, so the loop continues behind those already
        // written.
        filled += static_cast<size_t>(n);
    }
    // Kernels without getrandom: OpenSSL's generator, itself seeded from the system's source.
    if (filled < count && RAND_bytes(out.data(), static_cast<int>(count)) != 1) {
        std::random_device rd;
        for (auto& b : out)
            b = static_cast<uint8_t>(rd());
    }
    return out;
}

std::string secure_random_text(size_t length, std::string_view alphabet) {
    std::string out;
    if (alphabet.empty() || alphabet.size() > 256) return out;
    // With 62 characters the limit is 248: bytes 248 to 255 would favour the first eight.
    const size_t limit = 256 - (256 % alphabet.size());
    out.reserve(length);
    while (out.size() < length) {
        for (uint8_t b : secure_random_bytes(length - out.size() + 8)) {
            if (b >= limit) continue;
            out.push_back(alphabet[b % alphabet.size()]);
            if (out.size() == length) break;
        }
    }
    return out;
}

} // namespace vordane
