// The battle driver's economy and drops: the run's gold, ranking coins, battle experience and level, the
// roulette's battle options, and the entry points every dropper goes through.
#include <charconv>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "game/account/player_info.h"
#include "game/battle/drop_item.h"
#include "game/battle/drop_item_setter.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/ui_battle_ui.h"
#include "game/data/robo_static.h"
#include "game/framework/effect_manager.h"
#include "game/framework/utility_tool.h"
#include "game/robot/robo_status.h"
#include "game/skills/skill_data_setter.h"
#include "game/text/ui_text_base.h"
#include "game/ui/animate_ui.h"
#include "game/ui/reward_panel.h"

namespace Managers {

using engine::Routine;
using engine::Vector3;

namespace {

// The fraction is cut toward zero, so 2.9 gives 2 and -2.9 gives -2; gold and charge amounts are
// never rounded up here.
int Truncated(float value) { return static_cast<int>(std::trunc(value)); }

// A float as its shortest text that reads back the same ("12.5", "3").
std::string FloatText(float value) {
    // to_chars writes no terminating zero, so the string is built from the start of the buffer and
    // the returned end. The shortest form of a float fits well within 32 characters.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// Gives 0 while the account has no level table, which LevelUpChecking reads as no threshold at
// all.
int LevelExp(int chapter, int level) {
    const Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    return account.BattleLevelExp ? account.BattleLevelExp->GetBattleLevelExp(chapter, level) : 0;
}

}  // namespace

// ---- gold and ranking coins ----------------------------------------------------------------------------

void PlayManager::SetBattleDropCoin(int cnt) {
    // This overload adds to the run's gold, while the float one replaces the event's gold, so the
    // argument's type decides which happens. In debug neither the counter nor the HUD changes.
    if (debug) return;
    battleDropCoin += cnt;
    if (hooks.SetHudText)
        hooks.SetHudText(CurrentPlayType == PlayType::GlobalBattle ? "globalGoldText" : "goldText",
                         std::to_string(battleDropCoin));
}

// Takes the gold event's running total, not an increment: 1.5 and then 2.0 leave goldEventCoin at
// 1 and then 2. It stays apart from battleDropCoin; the two are summed for the label here and for
// the payout in GetTotalCoin.
void PlayManager::SetBattleDropCoin(float totalAddCnt) {
    goldEventCoin = Truncated(totalAddCnt);
    if (hooks.SetHudText) hooks.SetHudText("goldText", std::to_string(goldEventCoin + battleDropCoin));
}

void PlayManager::SetGlobalBattleDropRCoin(float cnt) {
    // Ranking coins keep their fraction, which is why the label goes through FloatText and not
    // through a whole number.
    globalBattleRcoin += cnt;
    if (hooks.SetHudText) hooks.SetHudText("globalRcoinText", FloatText(globalBattleRcoin));
}

void PlayManager::PlayerAddRCoin(float coin) { SetGlobalBattleDropRCoin(coin); }

void PlayManager::SetGlobalBattleScore(int score) {
    if (hooks.SetHudText) hooks.SetHudText("globalScoreText", std::to_string(score));
}

// Applies the robot's clear bonus to both gold counters without changing them, so asking twice
// gives the same sum. A bonus of 0.25 on 101 coins makes 126.25 and pays 126; with no robot or
// status the plain sum is paid.
int PlayManager::GetTotalCoin() {
    const float more = RoboPlayer && RoboPlayer->Status ? RoboPlayer->Status->Op_Clear_more_coin : 0;
    return Truncated((more + 1) * static_cast<float>(battleDropCoin + goldEventCoin));
}

// ---- experience and battle level -----------------------------------------------------------------------

void PlayManager::ShowLevelBar(float min, float max, float value) {
    // The bounds are remembered even when no HUD hook is set.
    levelBarMin_ = min;
    levelBarMax_ = max;
    if (hooks.SetLevelBar) hooks.SetLevelBar(min, max, value);
}

void PlayManager::SetSkillGageAddExp(int exp) {
    const float more = RoboPlayer && RoboPlayer->Status ? RoboPlayer->Status->Op_Skiil_more_exp : 0;
    // The bonus counts only when positive: 0.5 on 5 experience gives 7.5 and charges 7. Otherwise
    // the experience goes to the gauge unchanged.
    const int charge = more > 0 ? Truncated((more + 1) * static_cast<float>(exp)) : exp;
    if (hooks.ChargeSkillGage) hooks.ChargeSkillGage(charge);
}

// The table is read one below the current level, so a robot at level 1 is measured against entry
// 0. exp is the total of the run, not the amount since the last level, and a threshold of 0 or
// less never grants a level.
bool PlayManager::LevelUpChecking(int inChapter, int level, int exp) {
    const int threshold = LevelExp(inChapter, level - 1);
    return threshold > 0 && exp >= threshold;
}

// Gold and gauge are credited first, so they count even with no robot or at the top level. At most
// one level is gained per call; experience that already covers a further threshold is tested again
// at the next pick-up.
void PlayManager::PlayerAddGoldExp(int gold, int exp) {
    SetBattleDropCoin(gold);
    SetSkillGageAddExp(exp);
    if (!RoboPlayer) return;
    ::RoboPlayer& robot = *RoboPlayer;
    // At the top level PlayerExp stops growing and the bar is pinned full by the range 0 to 1 with
    // the value 1.
    if (robot.BattleLevel >= RoboStatic::MaxBattleLevel) {
        if (hooks.SetHudText) hooks.SetHudText("levelBarText", std::string("Lv.Max"));
        ShowLevelBar(0, 1, 1);
        return;
    }
    // The battle experience grows by the gold; the pick-up's experience only charges the gauge.
    PlayerExp += gold;
    ShowLevelBarValue(static_cast<float>(PlayerExp));
    if (!LevelUpChecking(chapter, robot.BattleLevel, PlayerExp)) return;

    // Must run before BattleLevel is raised. Leaving level 3, the bar starts at entry 2, the
    // threshold just reached, and ends at entry 3, the one LevelUpChecking tests at level 4.
    ShowLevelBar(static_cast<float>(LevelExp(chapter, robot.BattleLevel - 1)),
                 static_cast<float>(LevelExp(chapter, robot.BattleLevel)), static_cast<float>(PlayerExp));
    robot.BattleLevel += 1;
    if (RoboStatus* status = robot.Status.get()) {
        // First met on reaching level 9. The flag lets the critical bonus in once, whereas the
        // attack and defence options below are applied again at every level gained.
        if (robot.BattleLevel > 8 && !status->Is_Op_BattleLvCritical) {
            status->Is_Op_BattleLvCritical = true;
            status->After_Option_Critical += status->Op_BattleLvCritical;
            status->SetUpAbiltyStat(Infos::StatType::Critical);
        }
        if (status->Op_Levelup_attack > 0) status->SetUpDamage_Add(status->Op_Levelup_attack);
        if (status->Op_Levelup_def_melee > 0) status->SetUpDefMelee_Add(status->Op_Levelup_def_melee);
        if (status->Op_Levelup_def_ranged > 0) status->SetUpDefRanged_Add(status->Op_Levelup_def_ranged);
    }
    if (hooks.SetHudText) hooks.SetHudText("levelBarText", engine::Format("Lv.{0:00}", robot.BattleLevel));
    StartRoutine(ShowLevelUpUI(nullptr), "ShowLevelUpUI");
}

// Heals the robot and plays the effect, waits, then pauses the battle for the skill choice. The
// battle resumes only when the callback handed to the event runs. addAfter is taken by value
// because the routine outlives the call that started it.
Routine PlayManager::ShowLevelUpUI(Action addAfter) {
    engine::Ref<engine::SceneObject> effect;
    if (RoboPlayer) {
        engine::Transform* at = RoboPlayer->transform();
        effect = EffectManager::GetManager()->PlayOneShot(EffectManager::ActionType::LevelUpEffect, at, at->position(),
                                                          false, true);
        if (hooks.HealRobot) hooks.HealRobot(*RoboPlayer, static_cast<int>(RoboStatic::levelHealing), true);
    }
    co_await engine::WaitForSeconds(1.5f);
    if (effect) engine::Destroy(effect.get());
    SetPauseTime(true);
    // The callback may run after the driver is gone: the pause is then left alone, but addAfter
    // still runs.
    engine::Ref<PlayManager> self(this);
    auto after = [self, addAfter = std::move(addAfter)] {
        if (self) self->SetPauseTime(false);
        if (addAfter) addAfter();
    };
    if (hooks.CreateBattleEvent)
        hooks.CreateBattleEvent(battleUIparent.get(), UIBattleEvent::EventType::SelectSkill, RoboPlayer.get(), after);
    else
        after();
}

// ---- battle options ------------------------------------------------------------------------------------

void PlayManager::ApplyBattleOption(const std::string& name, float value) {
    const Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    const Infos::BattleOption* option =
        account.battleRouletteInfos ? account.battleRouletteInfos->FindBattleOption(name) : nullptr;
    if (!option) {
        engine::Debug::LogWarning("No battle option " + name + ": nothing applied");
        return;
    }
    // value / 100 rather than value × 0.01, whose float error makes 20 % of 10 gold 1.99… and drops a gold.
    const float v = value / 100.0f;
    // May be null. The gold ratio and the RoboStatic options are stored regardless, while those
    // acting on the robot's status are skipped.
    RoboStatus* status = RoboPlayer && RoboPlayer->Status ? RoboPlayer->Status.get() : nullptr;
    // The branch is chosen by the name in the found record. Each ratio stored below replaces the
    // former one, and a name that matches no branch changes nothing.
    const std::string& key = option->optionName;
    if (key == "Gold") {
        // Read by DropCoin: an option value of 20 becomes 0.2, and a drop of 10 gold is then worth
        // 12.
        goldRatio = v;
    } else if (key == "ItemDrop") {
        RoboStatic::BattleOption_DropInfo = v;
    } else if (key == "Atk_Monster") {
        RoboStatic::BattleOption_Monster_Atk = v;
    } else if (key == "Def_Monster") {
        RoboStatic::BattleOption_Monster_Def = v;
    } else if (key == "Health_Monster") {
        RoboStatic::BattleOption_Monster_Health = v;
    } else if (key == "Atk") {
        if (status) status->SetUpDamage(v);
    } else if (key == "Def") {
        if (status) {
            status->SetUpDefMeleeRatio(v);
            status->SetUpDefRagedRatio(v);
        }
    } else if (key == "Health") {
        if (RoboPlayer && hooks.SetUpHpBooster) hooks.SetUpHpBooster(*RoboPlayer, v);
    } else if (key == "Recovery") {
        // The ratio is stored before the Recovery stat is set up again; keep that order.
        RoboStatic::BattleOption_Recovery = v;
        if (status) status->SetUpAbiltyStat(Infos::StatType::Recovery);
    }
}

// ---- drops ---------------------------------------------------------------------------------------------

void PlayManager::DropCoin(const Vector3& position, float coinCnt, int gold, float expRatio, bool immediately) {
    // Only the bonus part is truncated, so small drops may gain nothing: at a ratio of 0.2, 4 gold
    // earns 0.8 and stays at 4.
    const int worth = gold + Truncated(goldRatio * static_cast<float>(gold));
    // The robot is handed over only for an immediate drop; in other cases the setter gets null.
    engine::Transform* player = immediately && RoboPlayer ? RoboPlayer->transform() : nullptr;
    ItemSetter->DropCoin(position, itemParent.get(), coinCnt, worth, expRatio, player);
}

void PlayManager::DropSkill(const Vector3& position) {
    if (CurrentPlayType == PlayType::GlobalBattle) return;
    Infos::SkillInfo* skill =
        SkillDataSetter ? SkillDataSetter->GetSelectDropRandSkill(Infos::SkillDropType::Field, chapter) : nullptr;
    if (!skill) {
        engine::Debug::LogWarning("No field skill to drop in chapter " + std::to_string(chapter));
        return;
    }
    const std::string display = skill->Name_Entity ? skill->Name_Entity->GetText() : skill->skillName;
    engine::Ref<PlayManager> self(this);
    // The callback keeps the skill's name, not the pointer to its record, and looks up the robot
    // when it runs, so a drop left lying does not depend on the robot present when it fell.
    ItemSetter->DropSkill(position, display, itemParent.get(), [self, name = skill->skillName] {
        if (self && self->RoboPlayer && self->hooks.AddDropSkill) self->hooks.AddDropSkill(*self->RoboPlayer, name);
    });
}

void PlayManager::DropItem(const Vector3& position, Infos::ItemID dropItemID) {
    ItemSetter->GetDropItem(position, itemParent.get(), dropItemID, 1);
}

// Every heart gets its own random spot and carries the full healingHP, so 3 hearts of 10 can heal
// 30. A Count of 0 or less drops none.
void PlayManager::DropHealingHearts(int Count, const Vector3& position, int healingHP, bool immediately) {
    for (int i = 0; i < Count; ++i)
        DropHealingHeart(UtilityTool::Get().GetRangeRandomXZ(0.5f, position), healingHP, immediately);
}

void PlayManager::DropHealingHeart(const Vector3& position, int healingHP, bool immediately) {
    engine::Ref<PlayManager> self(this);
    engine::Transform* player = immediately && RoboPlayer ? RoboPlayer->transform() : nullptr;
    ItemSetter->DropHealingHeart(
        position, itemParent.get(),
        [self, healingHP] {
            if (self && self->RoboPlayer && self->hooks.HealRobot) self->hooks.HealRobot(*self->RoboPlayer, healingHP, false);
        },
        player);
}

// Gives null when the battle UI or the wanted counter is missing, so callers must check. A missing
// counter animation does not stop the coin: the callback then simply does nothing.
UIRetain* PlayManager::CreateFlyingCoin(engine::Transform* target, bool ranked) {
    if (!uiBattleUI) return nullptr;
    engine::Transform* counter = ranked ? uiBattleUI->rCoinTransform.get() : uiBattleUI->coinTransform.get();
    if (!counter) return nullptr;
    engine::Ref<engine::SceneObject> anim = ranked ? uiBattleUI->rCoinAnimUI : uiBattleUI->coinAnimUI;
    return UIRetain::Create(battleUIparent.get(), target, counter, [anim] {
        if (!anim) return;
        if (auto* animate = anim->GetComponent<AnimateUI>()) animate->PlayAnimation();
    });
}

UIRetain* PlayManager::CreateUICoin(engine::Transform* target) { return CreateFlyingCoin(target, false); }
UIRetain* PlayManager::CreateUIRCoin(engine::Transform* target) { return CreateFlyingCoin(target, true); }

}  // namespace Managers
