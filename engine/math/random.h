#pragma once
// Seedable random numbers for gameplay. The generator (xoshiro256**) and every mapping to ranges are our
// own integer and IEEE-exact float code, so a seed replays the same game on any machine and compiler.
#include <cstdint>

#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 0) { Seed(seed); }

    // The game's single random source, seeded from the app's --seed.
    static Random& Game();

    void Seed(uint64_t seed);

    // In [minInclusive, maxExclusive), every value equally likely; minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // The same for 64-bit values; for bounds that fit an int it draws what Range draws.
    int64_t Range64(int64_t minInclusive, int64_t maxExclusive);
    // In [minInclusive, maxInclusive]; both ends can come out.
    float Range(float minInclusive, float maxInclusive);
    // In [0, 1], both ends included.
    float Value();

    Vector2 InsideUnitCircle();
    Vector3 InsideUnitSphere();
    Vector3 OnUnitSphere();
    // Uniformly distributed over all rotations.
    Quaternion Rotation();

private:
    uint64_t Next();

    uint64_t state_[4];
};

}  // namespace engine
