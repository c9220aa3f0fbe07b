/*
 * Brings sound, render quality, dash sensor and voice language in line with the stored
 * preferences, filling in defaults as it goes.
 */
#include "game/shop/ui_option.h"

#include "engine/core/preferences.h"
#include "engine/render/screen.h"
#include "game/data/robo_static.h"
#include "game/framework/sound_manager.h"
#include "game/framework/utility_tool.h"

namespace Shop {

namespace {

// Writes the fallback for a missing key, so later readers of the preferences find a value even if
// the player never changes the option.
int StoredInt(const std::string& key, int fallback) {
    if (!engine::Preferences::HasKey(key)) engine::Preferences::SetInt(key, fallback);
    return engine::Preferences::GetInt(key, fallback);
}

// A stored switch is on when it holds 1.
float Volume(int stored) {
    return stored == 1 ? 1.0f : 0.0f;
}

}  // namespace

void UIOption::InitSet() {
    using Managers::SoundManager;
    engine::QualitySettings::SetQualityLevel(StoredInt("Quality", 1) == 1 ? 2 : 0);
    SoundManager* sound = SoundManager::GetManager();
    sound->SetVolumeBGM(Volume(StoredInt("BGM", 1)));
    const float effects = Volume(StoredInt("FX", 1));
    // Effects and interface sounds share the one "FX" switch.
    sound->SetVolumeSFX(SoundManager::SoundTypes::Fx, effects);
    sound->SetVolumeSFX(SoundManager::SoundTypes::UI, effects);
    sound->SetVolumeSFX(SoundManager::SoundTypes::Voice, Volume(StoredInt("Voice", 1)));
    if (!engine::Preferences::HasKey("DashSensor")) engine::Preferences::SetFloat("DashSensor", 0.5f);
    RoboStatic::SetDashSensor(engine::Preferences::GetFloat("DashSensor", 0.5f));
    // Tested by content rather than by key, so a stored but empty language is replaced too.
    if (engine::Preferences::GetString("VoiceLanguage").empty())
        engine::Preferences::SetString("VoiceLanguage", UtilityTool::Get().GetLocalVoiceCode());
}

}  // namespace Shop
