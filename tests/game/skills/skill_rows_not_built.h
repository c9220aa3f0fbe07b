#pragma once
// A battle driver registers the shipped skill table and names each row whose skill the game has not built
// yet (the row's name + "없음"). That is the registry's own report, not a fault of the content a test reads.
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/account/player_info.h"
#include "game/data/skill_infos.h"

namespace korvane_test {

inline bool IsSkillRowNotBuilt(const engine::LogLine& line) {
    static const std::string kSuffix = "없음";
    const Infos::SkillInfos* table = Infos::PlayerInfo::Get().SkillInfos.get();
    if (line.level != engine::LogLevel::Error || !table || !line.text.ends_with(kSuffix)) return false;
    const std::string name = line.text.substr(0, line.text.size() - kSuffix.size());
    for (const Infos::SkillInfo& row : table->infos)
        if (row.skillName == name) return true;
    return false;
}

// Drops those lines from what the capture holds, keeping everything else in order.
inline void ForgetSkillRowsNotBuilt(engine::LogCapture& log) {
    const std::vector<engine::LogLine> lines = log.Lines();
    log.Clear();
    for (const engine::LogLine& line : lines)
        if (!IsSkillRowNotBuilt(line)) log.Add(line.level, line.text);
}

}  // namespace korvane_test
