#pragma once
// Operations that many parts of the game share, on one object made on first use that lives for the whole
// run. It holds the weighted random pick for now; the element matrix, the camera and screen conversions,
// stage positions, the drop roll, time texts and the language look-ups join it with the rest of the
// framework.
#include <vector>

class UtilityTool {
public:
    static UtilityTool& Get();

    // Picks an index by percent weights: with r drawn uniformly from 0 to 100 (both ends possible), the
    // first index whose running sum reaches r from below (sum before it < r <= sum up to it); the last
    // index when none does (r above the total, or exactly 0). -1, logged, for no weights at all.
    int ExportRandomValue(const std::vector<float>& probabilitys) const;

private:
    UtilityTool() = default;
};
