#pragma once
// The arena's gold-event area, from four anchors: the first gives minX, the second maxX, the third minZ,
// the fourth maxZ. The area also gives the stage's random and centre positions and where the healing
// drone stands.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/vector3.h"

class DropItem;

class StageGoldEvent : public engine::Behaviour {
    KORVANE_COMPONENT(StageGoldEvent, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<StageGoldEvent>& f);

    std::vector<engine::Ref<engine::Transform>> positions;
    std::string coinPrefabPath = "Prefabs/DropItem/Coin";
    float minX = 0;
    float maxX = 0;
    float minZ = 0;
    float maxZ = 0;
    engine::Ref<engine::Transform> monsterParent;
    std::function<void()> after;  // what each coin of the shower runs when picked up
    float goldAddCoin = 0;

    void OnCreated() override;
    // Takes the driver's monster parent and makes each shower coin add half a gold to the event's gold.
    void OnStart() override;
    // Reads the area from the anchors' world positions; an anchor that is missing leaves its bound as it was.
    void ReadArea();
    // The zig-zag grid over the area with these steps.
    std::vector<engine::Vector3> GetTotalStagePos(float rangedX, float rangedZ) const;
    // The coin shower: after 1 s the waiting pick-ups are swept, a coin lands on every grid point (steps 2
    // and 2), each collectable by walking over it; then after runs.
    engine::Routine StartEvent(std::function<void()> after);
    // One shower coin at pos; none, with after run at once, when its template does not load.
    DropItem* CreateCoin(const engine::Vector3& pos);
};
