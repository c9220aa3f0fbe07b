#pragma once
// A chapter run stored when the game went to the background, so the lobby can offer to resume it. It is
// stored as the player data "QuitGame": a JSON object of its seven members, the mode as its number.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/fields.h"
#include "game/battle/play_type.h"

struct QuitGameInfo {
    Managers::PlayType PlayType = Managers::PlayType::BasicNormalMode;
    int Chapter = 0;
    int Stage = 0;
    int Level = 0;
    std::vector<std::string> Skills;
    std::vector<std::string> DropSkills;
    int Exp = 0;

    static void DeclareFields(engine::FieldTable<QuitGameInfo>& f) {
        f.Add("PlayType", &QuitGameInfo::PlayType)
            .Add("Chapter", &QuitGameInfo::Chapter)
            .Add("Stage", &QuitGameInfo::Stage)
            .Add("Level", &QuitGameInfo::Level)
            .Add("Skills", &QuitGameInfo::Skills)
            .Add("DropSkills", &QuitGameInfo::DropSkills)
            .Add("Exp", &QuitGameInfo::Exp);
    }

    // The stored text.
    std::string ToJson() const;
    // The run stored in text, members read by name. Text that is not such an object (not JSON, a member
    // missing or of another type, a mode other than 0 or 1) is logged and gives none; never throws.
    static std::optional<QuitGameInfo> Read(std::string_view text);
};
