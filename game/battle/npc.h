#pragma once
// A non-player character standing in the battle field. When the robot walks into its trigger it opens
// its kind's event panel through the driver (play pauses until the container closes), once; after the
// first stage it greets the player once. The supply plane is the one kind without a panel: it drops
// its reward by itself two real seconds after it comes, and leaves a second later.
#include <string>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/math/vector3.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine
namespace Infos {
enum class JackieRewardType : int;
}

class Npc : public engine::Behaviour {
    KORVANE_COMPONENT(Npc, engine::Behaviour)

public:
    enum class NpcType : int {
        None = 0,
        Broker = 1,
        Management = 2,
        Operator = 3,
        Sercretary = 4,
        Supply = 5,
        Supply_Plane = 6,
    };
    static void DeclareFields(engine::FieldTable<Npc>& f) {
        f.Add("myType", &Npc::myType).Add("npcTalkBox", &Npc::npcTalkBox);
    }

    static constexpr std::string_view kBundle = "npc";
    static constexpr std::string_view kPlanePath = "Models/Npc/Npc_Cat_Airplane_1_Field";
    static constexpr float kGreetingDelay = 0.2f;
    static constexpr float kPlaneDropDelay = 2;   // real seconds
    static constexpr float kPlaneLeaveDelay = 1;  // real seconds after the drop
    static constexpr int kPlaneHeartHp = 300;

    NpcType myType = NpcType::None;
    engine::Ref<engine::SceneObject> npcTalkBox;  // the speech bubble over it
    bool pass = false;                            // its event has been triggered
    bool playSound = false;                       // its greeting has started

    // The model of a field kind (Broker to Supply); empty for the others.
    static std::string ModelPath(NpcType type);
    // The kind's model under parent at the world point, turned to the reference's local yaw (its own x
    // and z angles kept). None, logged, for a kind without a model or a model that does not load.
    static Npc* Create(NpcType type, engine::Transform* parent, engine::Transform* reference,
                       const engine::Vector3& point);
    // The supply plane under parent at local zero, its drop started. None, logged, when it does not load.
    static Npc* CreateSupplyJackie(engine::Transform* parent);
    // Starts the drop on a plane already placed.
    void InitPlane();
    // The plane's drop of that reward at its position, each with its toast.
    void GiveSupply(Infos::JackieRewardType kind, int amount);

protected:
    void OnTriggerEnter(engine::Collider* other) override;
    void OnLateUpdate() override;

private:
    engine::Routine Greet(std::string voice);
    engine::Routine DropSupply();
};
