#include "game/robot/robo_player.h"

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "game/robot/robo_status.h"

RoboPlayer::~RoboPlayer() {
    ReleaseWallWalker();
}

bool RoboPlayer::WallWalker() const {
    return wallWalkerReasons_[0] || wallWalkerReasons_[1];
}

void RoboPlayer::SetWallWalker(WallWalkerReason reason, bool on) {
    const bool before = WallWalker();
    wallWalkerReasons_[static_cast<int>(reason)] = on;
    if (WallWalker() != before) ApplyWallPass(WallWalker());
}

void RoboPlayer::ReleaseWallWalker() {
    SetWallWalker(WallWalkerReason::Option, false);
    SetWallWalker(WallWalkerReason::Skill, false);
}

void RoboPlayer::ApplyWallPass(bool ignore) {
    const int player = engine::LayerMask::NameToLayer("Player");
    const int wallPass = engine::LayerMask::NameToLayer("Wall_Pass");
    if (player < 0 || wallPass < 0) {
        engine::Debug::LogError(
            "the layers \"Player\" and \"Wall_Pass\" are not set up; wall walking changes no collision");
        return;
    }
    if (ignore) {
        wallPassIgnoredBefore_ = engine::Physics::GetIgnoreLayerCollision(player, wallPass);
        engine::Physics::IgnoreLayerCollision(player, wallPass, true);
    } else {
        engine::Physics::IgnoreLayerCollision(player, wallPass, wallPassIgnoredBefore_);
    }
}
