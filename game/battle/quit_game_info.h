#pragma once
// A chapter run stored when the game went to the background, so the lobby can offer to resume it.
#include <string>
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
};
