#pragma once
// The battle driver of the battle scene. Its start-of-battle operations are what a scene change into the
// battle scene calls; the driver itself fills them in.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/battle/play_type.h"
#include "game/battle/quit_game_info.h"
#include "engine/core/transform.h"
#include "game/framework/base_manager.h"
#include "game/combat/projectile.h"
#include "game/ranked/global_battle_play.h"
#include "game/robot/robo_player.h"

class JoyStickCtrl;
class Monster;
class PushPopUp;
class SkillDataSetter;
class TouchArea;
class UIBattleUI;
class UIHpBar;

namespace Managers {

class PlayManager : public Base::BaseManager<PlayManager> {
    KORVANE_COMPONENT(PlayManager, Base::BaseManager<PlayManager>)

public:
    using PlayType = Managers::PlayType;

    engine::Ref<::RoboPlayer> RoboPlayer;    // the run's robot; none until the first stage is loaded
    engine::Ref<engine::Transform> bulletParent;  // parent of bullets and one-shot effects

    // Set in the scene: the battle interface's objects.
    engine::Ref<TouchArea> touchArea;
    engine::Ref<JoyStickCtrl> joyStick;
    engine::Ref<engine::Transform> battleUIparent;     // battle popups and floating labels
    engine::Ref<engine::Transform> battleHpBarParent;  // hit-point bars
    engine::Ref<UIHpBar> bossHpbar;
    engine::Ref<UIBattleUI> uiBattleUI;
    engine::Ref<PushPopUp> battlePopUp;  // the battle's toast stack
    std::shared_ptr<::SkillDataSetter> SkillDataSetter;  // the scene's skill registry

    int chapter = 0;  // the run's chapter, set by GameStart
    PlayType CurrentPlayType = PlayType::BasicNormalMode;  // the run's mode, set by GameStart
    engine::Ref<GlobalBattlePlay> globalBattlePlay;         // the ranked cycle; none outside the ranked mode

    // The driver of the battle in play, or none: unlike GetManager it never makes one, so code that only
    // reads the battle's state can run outside a battle.
    static PlayManager* FindExisting();

    // Starts a chapter run; a saved interrupted run resumes from its record.
    virtual void GameStart(int chapter, int stage, int maxStage, PlayType playType,
                           std::optional<QuitGameInfo> quitGameinfo);
    // Starts a ranked run.
    virtual void GlobalBattleStart();

    // Fires a copy of bulletObject under bulletParent from bulletPoint at bulletTarget (Bullet::Clone) and
    // plays its sound.
    Bullet* FireAddSkillBullet(engine::Transform* bulletTarget, const engine::Vector3& bulletDir,
                               const Bullet* bulletObject, engine::Transform* bulletPoint,
                               const Bullet::SkillList* bulletSkillDatas, float destoryTime, float speed,
                               const Infos::DamageInfoPtr& DmgFunc, int layerMask, bool rotation);

    // The battle's live monsters.
    std::vector<Monster*> GetMonsters();
    // Shows text on the battle's toast stack.
    void PushBattlePopUp(const std::string& text);
};

}  // namespace Managers
