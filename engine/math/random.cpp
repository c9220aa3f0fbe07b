#include "engine/math/random.h"

namespace engine {

namespace {

uint64_t RotateLeft(uint64_t v, int k) {
    return (v << k) | (v >> (64 - k));
}

// Spreads a seed over 64 bits; used to fill the generator state, which must not be all zero.
uint64_t SplitMix64(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

Random& Random::Game() {
    static Random game;
    return game;
}

void Random::Seed(uint64_t seed) {
    for (uint64_t& word : state_) word = SplitMix64(seed);
}

uint64_t Random::Next() {
    const uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotateLeft(state_[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    return static_cast<int>(Range64(minInclusive, maxExclusive));
}

int64_t Random::Range64(int64_t minInclusive, int64_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(maxExclusive) - static_cast<uint64_t>(minInclusive);
    // Plain modulo would favour low values; drop the few draws below 2^64 mod span so that what is left
    // is a whole number of spans.
    const uint64_t reject = (0 - span) % span;
    uint64_t draw = Next();
    while (draw < reject) draw = Next();
    return static_cast<int64_t>(static_cast<uint64_t>(minInclusive) + draw % span);
}

float Random::Value() {
    // 24 random bits, the precision of a float, spread over [0, 1] with both ends reachable.
    constexpr float kSteps = static_cast<float>((1 << 24) - 1);
    return static_cast<float>(Next() >> 40) / kSteps;
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float t = Value();
    // This form gives exactly min at t = 0 and exactly max at t = 1; the clamp catches rounding.
    const float v = minInclusive * (1.0f - t) + maxInclusive * t;
    return minInclusive <= maxInclusive ? Mathf::Clamp(v, minInclusive, maxInclusive)
                                        : Mathf::Clamp(v, maxInclusive, minInclusive);
}

Vector2 Random::InsideUnitCircle() {
    // Rejection from the square keeps the density even and avoids sin/cos, whose results differ between
    // maths libraries.
    for (;;) {
        const Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::InsideUnitSphere() {
    for (;;) {
        const Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::OnUnitSphere() {
    for (;;) {
        const Vector3 p = InsideUnitSphere();
        const float sqrLength = p.sqrMagnitude();
        // Points near the centre have an unreliable direction.
        if (sqrLength > 1e-4f) return p / Mathf::Sqrt(sqrLength);
    }
}

Quaternion Random::Rotation() {
    // Two points in the unit disc make a uniform point on the 4D unit sphere, which is a uniform rotation;
    // only sqrt is needed, which is exact in IEEE arithmetic.
    Vector2 a, b;
    float sa, sb;
    do {
        a = InsideUnitCircle();
        sa = a.sqrMagnitude();
    } while (sa >= 1.0f);
    do {
        b = InsideUnitCircle();
        sb = b.sqrMagnitude();
    } while (sb >= 1.0f || sb == 0.0f);
    const float k = Mathf::Sqrt((1.0f - sa) / sb);
    return Quaternion(a.x, a.y, b.x * k, b.y * k);
}

}  // namespace engine
