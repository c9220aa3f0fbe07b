#include "game/battle/battle_scene.h"

#include "game/account/player_info.h"
#include "game/account/user.h"
#include "game/battle/play_manager.h"
#include "game/battle/quit_game_writer.h"
#include "game/battle/stage_gate.h"
#include "game/battle/stage_setter.h"
#include "game/services/google_admob.h"
#include "game/skills/skill_ctrl.h"
#include "game/ui/ui_base.h"

using Managers::PlayManager;

std::optional<QuitGameInfo> BattleScene::BuildRecord(const PlayManager& driver) {
    const Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    if (account.user && account.user->IsTutorial) return std::nullopt;
    if (driver.stage <= 0 || driver.EndGame || !driver.RoboPlayer || driver.RoboPlayer->destroyed) return std::nullopt;
    QuitGameInfo record;
    record.PlayType = driver.CurrentPlayType;
    record.Chapter = driver.chapter;
    const bool gateOpen = driver.StageSetter && driver.StageSetter->gate && driver.StageSetter->gate->OpenGate();
    const bool npcStage = driver.currentStageInfo && driver.currentStageInfo->stageType == Infos::StageType::NPC;
    // An unfinished stage is played again; a cleared one, or a character's stage, is passed.
    record.Stage = !gateOpen && !npcStage ? driver.stage - 1 : driver.stage;
    record.Level = driver.RoboPlayer->BattleLevel;
    record.Exp = driver.PlayerExp;
    if (const SkillCtrl* skills = driver.RoboPlayer->skillCtrl.get()) {
        for (const std::shared_ptr<Skill>& skill : skills->GetHasAllSkillDatas()) {
            if (!skill) continue;
            for (int i = 0; i < skill->SkillCount; ++i) record.Skills.push_back(skill->SkillName);
        }
        for (const DropSkill& offer : skills->DropSkillList) record.DropSkills.push_back(offer.SkillName);
    }
    return record;
}

void BattleScene::OnApplicationPause(bool pause) {
    if (!pause) return;
    PlayManager* driver = PlayManager::FindExisting();
    if (!driver || driver->CurrentPlayType == PlayManager::PlayType::GlobalBattle) return;
    // A rewarded ad on screen sends the game to the background: its run goes on when the ad ends.
    const GoogleAdmob* ads = Infos::PlayerInfo::Get().googleAdmob.get();
    if (ads && ads->IsAdmob) return;
    if (!clearRecord_) {
        clearRecord_ = [] {
            if (Infos::User* user = Infos::PlayerInfo::Get().user.get()) user->QuitGame.reset();
            QuitGameWriter::GetManager()->Write("");
        };
    }
    // A popup closed this frame is still there until the frame ends, but its close has run.
    if (UIBase* popup = UIBase::battlePopup.get(); popup && !popup->isClosed())
        popup->baseCloseAction = clearRecord_;
    else
        driver->OnClickMenu(clearRecord_);
    if (std::optional<QuitGameInfo> record = BuildRecord(*driver)) {
        driver->recordStored = true;
        QuitGameWriter::GetManager()->Write(record->ToJson());
    }
}
