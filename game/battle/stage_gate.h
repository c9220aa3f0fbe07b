#pragma once
// The arena's exit. It starts closed with its trigger off; its opening clip turns the trigger on, and
// the robot walking in starts the loading fade. Its digits show the next stage's number or the boss mark.
#include "engine/core/behaviour.h"
#include "engine/render/renderer.h"

namespace engine {
class Text;
}

class StageGate : public engine::Behaviour {
    KORVANE_COMPONENT(StageGate, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<StageGate>& f);

    engine::Ref<engine::Text> stageText;  // not used
    engine::Ref<engine::Renderer> close_number1;  // the units digit on the closed gate
    engine::Ref<engine::Renderer> open_number1;   // and on the open one
    engine::Ref<engine::Renderer> close_n2;       // the tens digits, made when first needed
    engine::Ref<engine::Renderer> open_n2;

    bool OpenGate() const { return openGate_; }

    void OnStart() override;
    void OnTriggerEnter(engine::Collider* other) override;
    // Opens the gate: the flag, then the opening clip.
    void SetOpen();
    // Shows stageNumber + 1, or the boss mark before a boss stage.
    void SetStageNumber(int stageNumber, bool isBossStage);

    // The atlas cell of the boss mark; cells 0 to 9 are the digits.
    static constexpr int kBossCell = 10;

private:
    bool openGate_ = false;
};
