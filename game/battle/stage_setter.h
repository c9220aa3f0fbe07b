#pragma once
// The anchors of one arena template, read by the driver when the arena is loaded; and the marker of the
// layout's monster setters.
#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "game/data/data_enums.h"

class StageGate;
class StageGoldEvent;

// The arena's colour set; the arenas carry it, nothing reads it yet.
enum class StageColor : int { Basic = 0 };

class StageSetter : public engine::Behaviour {
    KORVANE_COMPONENT(StageSetter, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<StageSetter>& f);

    int chapter = 0;
    engine::Ref<StageGate> gate;
    engine::Ref<engine::Transform> npcPoint;     // where characters appear
    engine::Ref<engine::Transform> playerPoint;  // where the robot is put
    Infos::StageScale stageScale = Infos::StageScale::S;
    StageColor stageColor = StageColor::Basic;
    engine::Ref<StageGoldEvent> goldEvent;  // its area also gives the stage's random and centre positions
    engine::Ref<engine::Transform> cameraMaxX;  // camera bounds (world positions)
    engine::Ref<engine::Transform> cameraMaxZ;
    engine::Ref<engine::Transform> cameraMinZ;
};

// Marks a layout object that sets monsters up; it has no behaviour.
class MonsterSetter : public engine::Behaviour {
    KORVANE_COMPONENT(MonsterSetter, engine::Behaviour)
};
