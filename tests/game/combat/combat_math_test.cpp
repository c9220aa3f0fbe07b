// Turning one direction into another: through the smaller angle, keeping the length's blend, and for two
// opposite level directions about the vertical, so a unit half-way through a turn still faces level.
#include <gtest/gtest.h>

#include "game/combat/combat_math.h"

namespace {

using engine::Vector3;

TEST(CombatMathTest, OppositeLevelDirectionsTurnAboutTheVertical) {
    const struct {
        Vector3 from, to;
    } cases[] = {{{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-1, 0, 0}}, {{0.6f, 0, 0.8f}, {-0.6f, 0, -0.8f}}};
    for (const auto& c : cases) {
        for (float t : {0.25f, 0.5f, 0.75f}) {
            SCOPED_TRACE(t);
            const Vector3 mid = combat::SlerpDirection(c.from, c.to, t);
            EXPECT_NEAR(mid.y, 0, 1e-5f) << "stays level";
            EXPECT_NEAR(mid.magnitude(), 1, 1e-4f);
        }
        const Vector3 end = combat::SlerpDirection(c.from, c.to, 1);
        EXPECT_NEAR(Vector3::Distance(end, c.to), 0, 1e-4f);
    }
    const Vector3 up = combat::SlerpDirection({0, 1, 0}, {0, -1, 0}, 0.5f);
    EXPECT_NEAR(up.magnitude(), 1, 1e-4f) << "a vertical direction still turns";
    const Vector3 quarter = combat::SlerpDirection({0, 0, 2}, {2, 0, 0}, 0.5f);
    EXPECT_NEAR(quarter.x, quarter.z, 1e-4f);
    EXPECT_NEAR(quarter.magnitude(), 2, 1e-4f);
}

}  // namespace
