#pragma once
// The robot's pets (part slots 4 and 5). The pet work builds them; until then no pet is spawned, which is
// said once in the log.
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "game/combat/unit.h"

namespace Infos {
class RoboPart;
}
namespace engine {
class Transform;
}
class RoboPlayer;

class Pet : public Unit {
    KORVANE_COMPONENT(Pet, Unit)

public:
    // The battle pet of that part at anchor, following player.
    static Pet* SpawnBattle(const std::shared_ptr<Infos::RoboPart>& part, engine::Transform* anchor,
                            RoboPlayer* player) {
        (void)part;
        (void)anchor;
        (void)player;
        NotBuiltYet();
        return nullptr;
    }
    // A display model of the pet item of that name at anchor.
    static Pet* SpawnLobby(const std::string& itemName, engine::Transform* anchor) {
        (void)itemName;
        (void)anchor;
        NotBuiltYet();
        return nullptr;
    }
    // The head-shot chance (percent) the robot's head-shot skill gives the pet's shots.
    bool IsHeadShot = false;
    float HeadShotRatio = 0;

    // Puts the pet at pos when the robot is placed for a stage.
    virtual void ResetPosition(const engine::Vector3& pos) { (void)pos; }

private:
    static void NotBuiltYet() {
        static bool logged = false;
        if (logged) return;
        logged = true;
        engine::Debug::Log("pets are not in the game yet: the part set's pets are not spawned");
    }
};
