#pragma once
// The black fade that ends a run: the clear or defeat sound and the pilot's voice, a wait, a fade to
// black, the caller's action (which opens the result panel) and a fade back, all on real time.
#include <string_view>

#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "game/ui/ui_base.h"

class UIBattleFade : public UIBase {
    KORVANE_COMPONENT(UIBattleFade, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UIBattleFade>& f);
    static constexpr std::string_view path = "UI/UIBattleFade";

    engine::Ref<engine::Image> target;  // the full-screen image
    Action after;                       // runs between the fade in and the fade out
    bool allClear = false;
    float waitForSecond = 1.5f;
    float lerpTime = 1;
    float maxAlpha = 1;

    // The fade over the interface root; the battle's current popup. Without its template the action
    // runs at once, so the run still reaches its result.
    static UIBattleFade* Create(Action after, bool allClear);

    void OnStart() override;

private:
    engine::Routine FadeRoutine();
    engine::Routine Lerp(float fromAlpha, float toAlpha);
};
