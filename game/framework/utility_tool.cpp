#include "game/framework/utility_tool.h"

#include "engine/core/log.h"
#include "engine/math/random.h"

UtilityTool& UtilityTool::Get() {
    static UtilityTool* instance = new UtilityTool();  // never released, as the game keeps it
    return *instance;
}

int UtilityTool::ExportRandomValue(const std::vector<float>& probabilitys) const {
    if (probabilitys.empty()) {
        engine::Debug::LogError("ExportRandomValue: no weights to pick from");
        return -1;
    }
    const float r = engine::Random::Game().Range(0.0f, 100.0f);
    float below = 0;
    for (size_t i = 0; i < probabilitys.size(); ++i) {
        const float upTo = below + probabilitys[i];
        if (below < r && r <= upTo) return static_cast<int>(i);
        below = upTo;
    }
    return static_cast<int>(probabilitys.size()) - 1;
}
