#pragma once
// A non-player character standing in the battle field. The characters' work builds their models, talk
// boxes and events on this base; the driver only needs the kind and whether the talk box shows.
#include "engine/core/behaviour.h"
#include "engine/core/scene_object.h"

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

    NpcType myType = NpcType::None;
    engine::Ref<engine::SceneObject> npcTalkBox;  // the speech bubble over it
    bool pass = false;                            // its event has been triggered
};
