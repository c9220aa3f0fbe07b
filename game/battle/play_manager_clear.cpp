// The battle driver's stage clear: the hand-out of a stage's drops to its monsters, the two clear routines
// (single spawn and waves), the character after a stage, the pick-up sweep, and the gold event's end of a
// run.
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/ui/graphic.h"
#include "game/account/player_info.h"
#include "game/battle/drop_item.h"
#include "game/battle/play_manager.h"
#include "game/battle/stage_gate.h"
#include "game/battle/stage_gold_event.h"
#include "game/battle/stage_setter.h"
#include "game/data/reward_tables.h"
#include "game/robot/robo_status.h"

namespace Managers {

using engine::Routine;
using engine::Vector3;

namespace {

// Heal amount given to each heart, whether a monster carries it or it falls at the centre.
constexpr int kHeartHp = 300;

}  // namespace

// Each item, skill and heart draws its carrier on its own, so one monster may end up with several
// drops and another with none.
void PlayManager::HandOut(const std::vector<Infos::ItemID>& items, int skills, int hearts) {
    std::vector<Monster*> live = GetMonsters();
    if (live.empty()) {
        // Nothing left to carry them: the drops fall at the stage's centre instead of being lost.
        const Vector3 center = GetStageCenterPos();
        for (Infos::ItemID id : items)
            if (id != Infos::ItemID::none_drop) DropItem(center, id);
        for (int i = 0; i < skills; ++i) DropSkill(center);
        if (hearts > 0) DropHealingHearts(hearts, center, kHeartHp, false);
        return;
    }
    engine::Random& random = engine::Random::Game();
    // The roll is used directly as an index, so it relies on Range leaving out its upper bound and
    // on the early return for an empty list.
    auto anyone = [&]() { return live[static_cast<size_t>(random.Range(0, static_cast<int>(live.size())))]; };
    for (Infos::ItemID id : items)
        if (id != Infos::ItemID::none_drop) anyone()->AddDropItem(id);
    for (int i = 0; i < skills; ++i) anyone()->AddDropSkill();
    for (int i = 0; i < hearts; ++i) anyone()->AddHealingHeart(kHeartHp);
}

// The first row for this chapter and stage decides: the result is its full dropCount or 0, never a
// part of it. stageIDX counts from 0, the table's stages from 1.
int PlayManager::RollStageHearts(int stageIDX) {
    const Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    if (stageIDX < 0 || !account.DropStageTable) return 0;
    for (const Infos::DropHealingHeart_Ratios& row : account.DropStageTable->Entities_DropHealingHeart_Ratios) {
        if (row.chapter != chapter || row.stage != stageIDX + 1) continue;
        const float ratio = RoboPlayer && RoboPlayer->Status ? RoboPlayer->Status->HealingHeartDropRatio : 0;
        // The robot's ratio scales the row's chance: on = 20 with a ratio of 0.5 gives 30, so
        // rolls 0 to 29 drop the hearts.
        return row.on + row.on * ratio > static_cast<float>(engine::Random::Game().Range(0, 100)) ? row.dropCount : 0;
    }
    return 0;
}

Routine PlayManager::WaitStageEmpty() {
    while (true) {
        // While the pilot's skill plays the monsters are not even counted, so a stage emptied by
        // the skill is not clear until the skill ends.
        if (hooks.PilotSkillPlaying && hooks.PilotSkillPlaying()) {
            co_await engine::WaitForEndOfFrame();
            continue;
        }
        if (GetMonsters().empty()) co_return;
        co_await engine::WaitForEndOfFrame();
    }
}

bool PlayManager::EndRunIfLastStage() {
    // A pending gold event keeps this false even on the last stage, because GoldEventCountdown
    // then ends the run itself.
    if (stage < maxStage || showGoldEvent) return false;
    engine::Debug::Log("clear");
    SetPauseTime(true);
    EndRunAfterFade(stage == maxStage);
    return true;
}

// Drops are chosen by stageIDX, while the end-of-run test and the character use the member stage.
// Every exit empties clearCheck.
Routine PlayManager::ClearStageRoutine(std::optional<std::vector<Infos::ItemID>> dropItemIDs, int stageIDX) {
    co_await engine::WaitForSeconds(1);
    const int skills = stageIDX >= 0 && stageIDX < static_cast<int>(dropSkillCounts.size())
                           ? dropSkillCounts[static_cast<size_t>(stageIDX)]
                           : 0;
    HandOut(dropItemIDs.value_or(std::vector<Infos::ItemID>{}), skills, RollStageHearts(stageIDX));
    co_await WaitStageEmpty();

    if (EndRunIfLastStage()) {
        clearCheck = {};
        co_return;
    }
    engine::Ref<StageGate> gate = StageSetter && StageSetter->gate ? StageSetter->gate : engine::Ref<StageGate>();
    // Without a gate, with a true result from OpenGate, or with a gold event pending, the routine
    // stops before any character, sweep or fire stop.
    if (!gate || gate->OpenGate() || showGoldEvent) {
        clearCheck = {};
        co_return;
    }
    CallStageNpc();
    co_await engine::WaitForSecondsRealtime(1);
    engine::Ref<PlayManager> self(this);
    StartRoutine(ClearItemRoutine(
                     [self, gate] {
                         // Tested when the sweep is over, not when it starts: a character still on
                         // the field leaves the gate unopened by this callback.
                         if (self && gate && self->GetFieldNpc().empty()) gate->SetOpen();
                     },
                     0.5f),
                 "ClearItemRoutine");
    PlayerFire = false;
    co_await engine::WaitForSecondsRealtime(1.5f);
    // This must come after CallStageNpc, which reads the same BossHP state to choose the
    // Management character.
    if (hooks.SliderInState && hooks.SliderInState("BossHP") && hooks.SetSliderTrigger) hooks.SetSliderTrigger("LevelUP");
    clearCheck = {};
}

// The order of the tests is the priority: the boss bar's character first, none on an NPC layout,
// then broker, supply and secretary. The last three are limited by counters kept on the driver.
void PlayManager::CallStageNpc() {
    if (!hooks.CreateNpc) return;
    if (!StageSetter || !StageSetter->npcPoint) {
        engine::Debug::LogError("The stage has no point for a character");
        return;
    }
    engine::Transform* point = StageSetter->npcPoint.get();
    const Vector3 own = point->position();
    if (hooks.SliderInState && hooks.SliderInState("BossHP")) {
        hooks.CreateNpc(Npc::NpcType::Management, monsterParent.get(), point, own);
        return;
    }
    if (currentStageInfo && currentStageInfo->stageType == Infos::StageType::NPC) return;
    const Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    const bool broker = account.Total_Reward && account.Total_Reward->IsBrokerReward(chapter, stage - 1);
    const bool roulette = account.Total_Reward && account.Total_Reward->IsRayReward(chapter, stage - 1);
    // Each character already on the field shifts the new one 5 units towards negative z: with two
    // present it stands at z - 10.
    const Vector3 moved = own - Vector3(0, 0, 5.0f * static_cast<float>(GetFieldNpc().size()));
    if (broker && brokerCount > 0) {
        brokerCount -= 1;
        hooks.CreateNpc(Npc::NpcType::Broker, monsterParent.get(), point, moved);
    } else if (jackieChpaterCount <= 0 && !Supply_Jackie && engine::Random::Game().Range(0, 100) <= 9) {
        hooks.CreateNpc(Npc::NpcType::Supply, monsterParent.get(), point, moved);
        jackieChpaterCount += 1;
    } else if (rayChapterCount <= 0 && roulette) {
        hooks.CreateNpc(Npc::NpcType::Sercretary, monsterParent.get(), point, own);
        rayChapterCount += 1;
    }
}

// One call watches one wave, the one at waveIdx, then starts itself again for the next and passes
// the three drop maps on.
Routine PlayManager::ClearWaveRoutine(std::map<int, std::vector<Infos::ItemID>> dropItemID_Waves,
                                      std::map<int, int> dropSkills_Wave, std::map<int, int> dropHearts_Wave) {
    auto* layout = currentStageInfo ? currentStageInfo->Get<Infos::WaveStageInfo>() : nullptr;
    if (!layout || waveIdx < 0 || waveIdx >= static_cast<int>(layout->waveInfos.size())) {
        engine::Debug::LogError("No wave " + std::to_string(waveIdx) + " to watch");
        clearCheck = {};
        co_return;
    }
    // Kept across the waits, so the next wave is loaded from the layout this routine began with
    // even if currentStageInfo changes meanwhile.
    Infos::StageInfo* watched = currentStageInfo;
    const int waves = static_cast<int>(layout->waveInfos.size());
    const bool hasNext = waveIdx + 1 < waves;
    const Infos::WaveCheck check = layout->waveInfos[static_cast<size_t>(waveIdx)].waveCheck;
    if (currentStageInfo->stageType == Infos::StageType::Battle && hooks.SetHudText)
        hooks.SetHudText("waveText", std::to_string(waveIdx + 1) + "/" + std::to_string(waves));
    // A wave absent from a map yields an empty list or 0, so it simply hands out nothing.
    HandOut(dropItemID_Waves[waveIdx], dropSkills_Wave[waveIdx], dropHearts_Wave[waveIdx]);

    bool timed = check.clearType == Infos::WaveClearType::Timer;
    float timer = 0;
    if (timed) {
        if (hooks.SetHudText) hooks.SetHudText("timerText", std::string());
        // stof throws on text that is not a number or is out of range; that and an empty list both
        // turn the wave into one that ends only with its monsters.
        try {
            if (check.values.empty()) throw std::invalid_argument("no value");
            timer = std::stof(check.values.front());
        } catch (const std::exception&) {
            engine::Debug::LogError(watched->name() + ": wave " + std::to_string(waveIdx) +
                                    " has no readable time; it waits for its monsters");
            timed = false;
        }
    }
    bool firstTest = true;
    while (true) {
        // A pause freezes both the monster test and the timer, so a wave cannot end during it.
        if (PausePlay) {
            co_await engine::WaitForEndOfFrame();
            co_await engine::WaitForEndOfFrame();
            continue;
        }
        if (GetMonsters().empty()) break;
        // The timer is first shown and reduced on the second pass. From 1.0 with 0.5 s frames it
        // shows 1, 0, 0 and breaks at -0.5. Only a wave with a successor can time out; the last
        // one hides the text and waits for its monsters.
        if (timed && !firstTest) {
            if (hasNext) {
                if (timer < 0) break;
                if (hooks.SetHudText) hooks.SetHudText("timerText", std::to_string(static_cast<int>(std::trunc(timer))));
                timer -= engine::Time::deltaTime();
            } else if (hooks.SetHudText) {
                hooks.SetHudText("timerText", std::nullopt);
            }
        }
        firstTest = false;
        co_await engine::WaitForEndOfFrame();
    }

    clearCheck = {};
    if (hasNext) {
        // The index moves first because the new routine reads it. The objects are loaded before
        // that routine starts, since it hands out drops without a delay and would drop them at the
        // centre if no monster were live. Monsters left by a timed-out wave can receive them too.
        waveIdx += 1;
        LoadObjects(watched, layout->waveInfos[static_cast<size_t>(waveIdx)].infos, watched->stageType, true);
        clearCheck = StartRoutine(ClearWaveRoutine(std::move(dropItemID_Waves), std::move(dropSkills_Wave),
                                                   std::move(dropHearts_Wave)),
                                  "ClearWaveRoutine");
        co_return;
    }
    if (hooks.SetHudText) {
        hooks.SetHudText("waveText", std::nullopt);
        hooks.SetHudText("timerText", std::nullopt);
    }
    co_await engine::WaitForSeconds(1);
    // The last wave of the run's last stage ends the run as a single-spawn stage does.
    if (EndRunIfLastStage()) co_return;
    // Unlike the single-spawn clear, this path calls no character and opens the gate without
    // checking for one.
    engine::Ref<StageGate> gate = StageSetter && StageSetter->gate ? StageSetter->gate : engine::Ref<StageGate>();
    StartRoutine(ClearItemRoutine(
                     [gate] {
                         if (gate) gate->SetOpen();
                     },
                     0.5f),
                 "ClearItemRoutine");
}

// Pulls the pick-ups to the robot again each frame until itemParent has no children. A child that
// is not a DropItem also holds the loop, and without a robot it only waits.
Routine PlayManager::ClearItemRoutine(Action after, float afterTime) {
    while (itemParent && itemParent->childCount() > 0) {
        if (RoboPlayer) {
            for (int i = 0; i < itemParent->childCount(); ++i)
                if (auto* drop = itemParent->GetChild(i)->sceneObject()->GetComponent<::DropItem>())
                    drop->AcquisitionDropItem(RoboPlayer->transform(), true);
        }
        co_await engine::WaitForEndOfFrame();
    }
    co_await engine::WaitForSeconds(afterTime);
    if (after) after();
}

// ---- gold event ----------------------------------------------------------------------------------------

void PlayManager::ReadyGoldEvent() { showGoldEvent = true; }

void PlayManager::ShowGoldEvent() {
    if (hooks.ShowHudGroup) hooks.ShowHudGroup("menuPanel", false);
    if (countText) countText->sceneObject()->SetActive(true);
    // The countdown starts later, from the event's callback, so the reference is tested again
    // there. StartEvent runs on the gold event object, the countdown on the driver.
    engine::Ref<PlayManager> self(this);
    auto countdown = [self] {
        if (self) self->StartRoutine(self->GoldEventCountdown(), "GoldEventCountdown");
    };
    if (StageSetter && StageSetter->goldEvent) {
        StageSetter->goldEvent->StartRoutine(StageSetter->goldEvent->StartEvent(countdown), "StartEvent");
        return;
    }
    // Without a shower the run still has to end.
    engine::Debug::LogError("The stage has no gold event: the countdown starts at once");
    countdown();
}

Routine PlayManager::GoldEventCountdown() {
    constexpr float kSeconds = 6;
    float counter = kSeconds;
    engine::Random& random = engine::Random::Game();
    while (counter > 0) {
        if (countText) {
            countText->text = std::to_string(static_cast<int>(std::trunc(counter)));
            engine::Transform* shaken = countText->transform();
            // The shake grows as time runs out: at 3 of 6 seconds the offset reaches up to 0.9,
            // near the end 1.8. It is added to the current position, so the text drifts instead of
            // returning to its place.
            shaken->SetLocalPosition(shaken->localPosition() +
                                     random.InsideUnitSphere() * ((1 - counter / kSeconds) * 1.8f));
        }
        // Unscaled time keeps the countdown running at the same pace whatever the time scale.
        counter -= engine::Time::unscaledDeltaTime();
        co_await engine::WaitForFrame();
    }
    if (countText) countText->sceneObject()->SetActive(false);
    SetPauseTime(true);
    EndRunAfterFade(stage == maxStage);
}

}  // namespace Managers
