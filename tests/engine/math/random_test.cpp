/*
 * Checks the seeded generator Random in two ways: that a seed replays the same sequence, and that
 * every kind of draw stays in its range and spreads out evenly. All draws from one Random advance
 * a single stream, so the order of calls decides which numbers each gets. The statistical tests
 * use fixed seeds, which makes them repeatable, and they take enough draws for their limits to
 * leave ample room. The last test covers the shared instance behind Random::Game(), whose state
 * outlives any one test and so is seeded before use.
 */
#include "engine/math/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "math_test_helpers.h"

namespace engine {
namespace {

// A mix of every kind of draw, so a replay test covers all the mappings.
std::vector<float> Draws(Random& random, int count) {
    std::vector<float> out;
    // Each round adds five values, so a count of 200 compares 1000 numbers. Integer literals pick
    // the int Range and float literals the float one, so both mappings are covered.
    for (int i = 0; i < count; ++i) {
        out.push_back(static_cast<float>(random.Range(-50, 50)));
        out.push_back(random.Range(-2.0f, 2.0f));
        out.push_back(random.Value());
        out.push_back(random.InsideUnitSphere().x);
        out.push_back(random.Rotation().w);
    }
    return out;
}

TEST(RandomTest, SameSeedSameSequence) {
    // The third seed is the next number up, to show that neighbouring seeds don't give the same
    // run.
    Random a(1234), b(1234), other(1235);
    const std::vector<float> first = Draws(a, 200);
    EXPECT_EQ(first, Draws(b, 200));
    EXPECT_NE(first, Draws(other, 200));
    a.Seed(1234);  // reseeding starts over
    EXPECT_EQ(first, Draws(a, 200));
}

TEST(RandomTest, SequenceIsPinned) {
    // Saved replays and seeded stages depend on these exact numbers; if this fails, the generator or a
    // mapping changed and every recorded seed now plays differently.
    Random random(42);
    std::vector<int> ints;
    // The order of draws is part of what is pinned. The two float draws below continue after these
    // eight, so adding or moving a call changes their expected numbers.
    for (int i = 0; i < 8; ++i) ints.push_back(random.Range(0, 1000000));
    EXPECT_EQ(ints, (std::vector<int>{558742, 543102, 559009, 124193, 317476, 750584, 200754, 814407}));
    EXPECT_EQ(random.Value(), 0.761374414f);
    EXPECT_EQ(random.Range(-10.0f, 10.0f), 1.66698647f);
}

TEST(RandomTest, IntRangeExcludesUpperBoundAndCoversEveryValue) {
    struct Case {
        int min, max;
    };
    // The upper bound is left out, so {-3, 3} has six values, -3 to 2, and {10, 11} has one. With
    // six values, 2000 draws give each about 333 hits, so missing one by chance is practically
    // impossible.
    const Case cases[] = {{0, 6}, {-3, 3}, {10, 11}, {0, 2}, {-100, -97}};
    Random random(7);
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = random.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Every value was already checked to be in range, so a matching count means each one came
        // up.
        EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min) << c.min << ".." << c.max;
    }
}

TEST(RandomTest, IntRangeEdgeCases) {
    Random random(9);
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 2), 5);  // empty range gives the minimum
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 100; ++i) {
        // INT_MAX - INT_MIN does not fit in an int, so the span has to be computed in an unsigned
        // or wider type. Seeing both signs shows that the draws aren't stuck in one half.
        const int v = random.Range(INT_MIN, INT_MAX);  // a span wider than int
        ASSERT_LT(v, INT_MAX);
        sawNegative |= v < 0;
        sawPositive |= v > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(RandomTest, IntRangeIsEven) {
    // Every face of a die within a few percent over many throws.
    Random random(3);
    int counts[6] = {};
    const int throws = 60000;
    for (int i = 0; i < throws; ++i) ++counts[random.Range(0, 6)];
    // The expected count is 10000 with a margin of 500. Chance alone spreads it by about 91, so
    // only a real bias gets near the limit.
    for (int count : counts) EXPECT_NEAR(count, throws / 6, throws / 6 * 0.05);
}

TEST(RandomTest, FloatRangeStaysInsideAndReachesBothEnds) {
    Random random(11);
    // The extremes start on the wrong sides of the range, so the first draw replaces both.
    float lowest = 10, highest = -10, sum = 0;
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) {
        const float v = random.Range(2.0f, 5.0f);
        ASSERT_GE(v, 2.0f);
        // The upper bound itself is allowed here, unlike in the int version.
        ASSERT_LE(v, 5.0f);
        lowest = Mathf::Min(lowest, v);
        highest = Mathf::Max(highest, v);
        sum += v;
    }
    // With 100000 draws over a width of 3, about 33 should fall within 0.001 of each end.
    EXPECT_LT(lowest, 2.001f);
    EXPECT_GT(highest, 4.999f);
    EXPECT_NEAR(sum / draws, 3.5f, 0.02f);

    EXPECT_EQ(random.Range(3.0f, 3.0f), 3.0f);
    for (int i = 0; i < 100; ++i) {
        const float v = random.Range(5.0f, 2.0f);  // reversed bounds stay between them
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 5.0f);
    }
    for (int i = 0; i < 1000; ++i) {
        const float v = random.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(RandomTest, InsideShapesStayInsideAndFillThem) {
    Random random(5);
    Vector3 sum;
    float farthest = 0;
    for (int i = 0; i < 5000; ++i) {
        const Vector3 p = random.InsideUnitSphere();
        // The limit is exact, so a point even slightly outside the sphere fails.
        ASSERT_LE(p.sqrMagnitude(), 1.0f);
        sum += p;
        farthest = Mathf::Max(farthest, p.magnitude());
    }
    // Points spread evenly cancel out, so their average must be close to the centre; a lean to one
    // side would show here.
    EXPECT_TRUE(math_test::Near(sum / 5000, Vector3::zero(), 0.05f));
    // About 14 percent of a ball's volume lies beyond 0.95 of its radius, so 5000 points that fill
    // it must reach there.
    EXPECT_GT(farthest, 0.95f);

    Vector2 sum2;
    // Cleared because it still holds the sphere's result, which would make the circle's check pass
    // by itself.
    farthest = 0;
    for (int i = 0; i < 5000; ++i) {
        const Vector2 p = random.InsideUnitCircle();
        ASSERT_LE(p.sqrMagnitude(), 1.0f);
        sum2 += p;
        farthest = Mathf::Max(farthest, p.magnitude());
    }
    EXPECT_LT((sum2 / 5000).magnitude(), 0.05f);
    EXPECT_GT(farthest, 0.95f);
}

TEST(RandomTest, OnUnitSphereHasLengthOneAndCoversTheSphere) {
    Random random(6);
    Vector3 sum;
    for (int i = 0; i < 5000; ++i) {
        const Vector3 p = random.OnUnitSphere();
        ASSERT_NEAR(p.magnitude(), 1.0f, 1e-5f);
        sum += p;
    }
    EXPECT_TRUE(math_test::Near(sum / 5000, Vector3::zero(), 0.05f));
}

TEST(RandomTest, RotationIsUnitAndPointsEveryWay) {
    Random random(8);
    Vector3 sum;
    for (int i = 0; i < 5000; ++i) {
        const Quaternion q = random.Rotation();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
        // Each rotation is reduced to where it sends forward. If all directions are equally
        // likely, these unit vectors average out near zero.
        sum += q * Vector3::forward();
    }
    EXPECT_TRUE(math_test::Near(sum / 5000, Vector3::zero(), 0.05f));
}

// The game's source is one stream for the whole game: seeding it replays a run, and every caller draws
// the next numbers of that one stream.
TEST(RandomTest, TheGameSourceIsOneSeededStream) {
    // Earlier draws may have moved the shared stream on, so it has to be seeded before it can
    // match a fresh Random.
    Random::Game().Seed(2024);
    Random same(2024);
    EXPECT_EQ(Draws(Random::Game(), 50), Draws(same, 50));

    Random::Game().Seed(77);
    Random reference(77);
    const int first = reference.Range(0, 1000000);
    const int second = reference.Range(0, 1000000);
    // Holds a reference and not a copy, so a draw through it also moves on what the next
    // Random::Game() call returns.
    Random& caller = Random::Game();
    EXPECT_EQ(caller.Range(0, 1000000), first);
    EXPECT_EQ(Random::Game().Range(0, 1000000), second) << "a second caller goes on where the first stopped";

    Random::Game().Seed(77);
    EXPECT_EQ(Random::Game().Range(0, 1000000), first) << "seeding again starts the run over";
}

}  // namespace
}  // namespace engine
