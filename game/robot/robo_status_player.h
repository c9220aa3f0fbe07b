#pragma once
// The members of the battle robot that its stat model reads and calls: its move speeds, the weapon in
// hand, the wall-walker and clone flags, and the option and skill effects the model starts. The battle
// robot (RoboPlayer) carries them; a display model has no robot and touches none of them.
#include <array>

#include "engine/core/object.h"
#include "game/data/data_enums.h"
#include "game/robot/weapon.h"

class RoboStatusPlayer {
public:
    RoboStatusPlayer() = default;
    RoboStatusPlayer(const RoboStatusPlayer&) = delete;
    RoboStatusPlayer& operator=(const RoboStatusPlayer&) = delete;
    // A robot that goes away gives the "Player"/"Wall_Pass" collision back.
    virtual ~RoboStatusPlayer();

    float playerMoveSpeed = 0;  // Move_spd percent of the base move speed
    float applyMoveSpeed = 0;   // playerMoveSpeed × applyMoveRatio: what moves the robot
    float applyMoveRatio = 1;
    engine::Ref<Weapon> weapon;
    bool IsCanClone = false;

    // Why the robot walks through "Wall_Pass" walls: the part option or the wall-walker skill.
    enum class WallWalkerReason { Option = 0, Skill = 1 };
    // True while any reason holds.
    bool WallWalker() const;
    // Sets or clears one reason. While any holds, the layers "Player" and "Wall_Pass" do not collide; when
    // the last one ends, the pair is as it was before the first.
    void SetWallWalker(WallWalkerReason reason, bool on);
    // Every reason ends (the battle robot is destroyed).
    void ReleaseWallWalker();

    // The unit's base move speed, which Move_spd is a percentage of.
    virtual float BaseMoveSpeed() const { return 0; }
    // Refreshes the hit-point bar after the full hit points changed.
    virtual void ResetHpBar() {}
    // The routines of the options 325 and 329, started while the model is built, with the running sum of
    // 325 and 329's own value.
    virtual void Option_Barrier_None_Hit(float value) { (void)value; }
    virtual void Option_Start_powerover_second(float value) { (void)value; }
    // Stops every routine the two calls above started (the model is being rebuilt).
    virtual void StopOptionRoutines() {}
    // Calls a shadow clone; the next is allowed after delayTime seconds.
    virtual void StartShadowClone(float delayTime) { (void)delayTime; }
    // The ranked mode's damage factor for shots of that element.
    virtual float AddElementRatio(Infos::ElementType element) {
        (void)element;
        return 0;
    }

private:
    void ApplyWallPass(bool ignore);

    std::array<bool, 2> wallWalkerReasons_{};
    bool wallPassIgnoredBefore_ = false;  // the pair's setting before the first reason
};
