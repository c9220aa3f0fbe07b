#pragma once
// A stationary monster that another monster keeps alive as a source of strength (a boss's antenna): it
// draws a line from itself to the monster it buffs, keeps the line on both every frame, and when it dies
// runs the action its creator gave it (which ends the buff) and removes the line. It is hit and killed
// like any monster and drops what it was given.
#include <functional>

#include "engine/assets/asset_slot.h"
#include "game/monsters/monster.h"

namespace engine {
class AnimationClip;
class LineRenderer;
}  // namespace engine

class BuffMonster : public Monster {
    KORVANE_COMPONENT(BuffMonster, Monster)

public:
    BuffMonster();
    static void DeclareFields(engine::FieldTable<BuffMonster>& f);

    engine::AssetSlot<engine::AnimationClip> normalClip;  // the idle; its length paces Normal
    engine::Ref<engine::LineRenderer> lineRenderer;       // the buff line, two points
    float startWidth = 2;
    float endWidth = 2;
    engine::Ref<Monster> BuffTarget;  // set by the creator before the first frame
    std::function<void()> After;      // run once when the death begins
    bool IsStopDrawLine = false;
    bool isDrawLine = false;  // the line has been set up since the last pause

    void OnStart() override;
    void InitPause() override;
    // Runs After, removes the line at once, then the ordinary death.
    engine::Routine Die() override;

    engine::Routine Normal();

private:
    engine::Routine LineRoutine(engine::Ref<Monster> dst, engine::Ref<Monster> src);
    void SetLine(const engine::Vector3& from, const engine::Vector3& to);
    // One line routine at a time: a pause only asks for the widths to be set again.
    engine::RoutineHandle lineRoutine_;
};
