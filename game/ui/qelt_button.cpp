/*
 * Adds a click sound to the engine's button, played after the base class has handled the click.
 */
#include "game/ui/qelt_button.h"

#include "game/framework/sound_manager.h"

void Qelt_Button_Editor::SetInteractable(bool flag) {
    if (engine::SceneObject* panel = blockPanel.get()) panel->SetActive(flag);
}

void Qelt_Button::OnPointerClick(engine::PointerEvent& event) {
    // Read first, because the click handlers may change either value.
    const bool clicks = interactable && isLive();
    engine::Button::OnPointerClick(event);
    if (clicks)
        Managers::SoundManager::GetManager()->PlaySound(kClickSound, Managers::SoundManager::SoundTypes::UI, 1);
}
