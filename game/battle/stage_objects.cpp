/*
 * Runs the arena's exit, the loading fade and the gold-event shower, all of which report to the
 * battle driver, looked up at the moment it is needed. The robot entering the gate asks the driver
 * for the fade, and the fade's Loading method asks it for the next stage. The shower lays coins
 * over a grid read from anchors, and each pick-up raises a shared gold total that the driver
 * displays.
 */
#include <cmath>
#include <cstdlib>

#include "engine/animation/animation_clip.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/ui/graphic.h"
#include "engine/core/template.h"
#include "game/battle/drop_item.h"
#include "game/battle/fade_setter.h"
#include "game/framework/robo_resources.h"
#include "game/battle/play_manager.h"
#include "game/battle/stage_gate.h"
#include "game/battle/stage_gold_event.h"
#include "game/battle/stage_setter.h"

// ---- StageSetter --------------------------------------------------------------------------------------

void StageSetter::DeclareFields(engine::FieldTable<StageSetter>& f) {
    f.Add("chapter", &StageSetter::chapter)
        .Add("gate", &StageSetter::gate)
        .Add("npcPoint", &StageSetter::npcPoint)
        .Add("playerPoint", &StageSetter::playerPoint)
        .Add("stageScale", &StageSetter::stageScale)
        .Add("stageColor", &StageSetter::stageColor)
        .Add("goldEvent", &StageSetter::goldEvent)
        .Add("cameraMaxX", &StageSetter::cameraMaxX)
        .Add("cameraMaxZ", &StageSetter::cameraMaxZ)
        .Add("cameraMinZ", &StageSetter::cameraMinZ);
}

// ---- StageGate ----------------------------------------------------------------------------------------

void StageGate::DeclareFields(engine::FieldTable<StageGate>& f) {
    f.Add("stageText", &StageGate::stageText)
        .Add("close_number1", &StageGate::close_number1)
        .Add("open_number1", &StageGate::open_number1)
        .Add("close_n2", &StageGate::close_n2)
        .Add("open_n2", &StageGate::open_n2);
}

namespace {

// The gate's opening clip switches its trigger on through this property.
[[maybe_unused]] const bool kColliderEnabledAnimates = [] {
    // Animation curves carry floats, so anything above 0.5 counts as on. The constant exists only
    // to run this registration at start-up.
    engine::AnimatedProperties::Register("Collider", "enabled", [](engine::Component& component, float value) {
        static_cast<engine::Collider&>(component).SetEnabled(value > 0.5f);
    });
    return true;
}();

}  // namespace

void StageGate::OnStart() {
    // The opening clip turns the trigger on again.
    if (auto* trigger = GetComponent<engine::Collider>()) trigger->SetEnabled(false);
}

void StageGate::OnTriggerEnter(engine::Collider* other) {
    // Monsters and bullets without the Player tag pass through without effect.
    if (!other || !other->sceneObject()->CompareTag("Player")) return;
    if (auto* driver = Managers::PlayManager::FindExisting()) driver->LoadFadeStart();
    // Switching the gate off keeps a second entry from starting the fade again.
    sceneObject()->SetActive(false);
}

void StageGate::SetOpen() {
    openGate_ = true;
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger("Open");
}

namespace {

// Cell k of the 4 × 4 digit atlas.
engine::Vector2 AtlasCell(int k) { return {static_cast<float>(k % 4) * 0.25f, -static_cast<float>(k / 4) * 0.25f}; }

void ShowCell(engine::Renderer* renderer, int k) {
    // A gate may lack any of its digit renderers; the missing ones are skipped.
    if (!renderer) return;
    // Cells run left to right, then down, which is why the vertical offset is negative: cell 7
    // lies at (0.75, -0.25) and the boss cell 10 at (0.5, -0.5).
    if (engine::Material* material = renderer->material()) material->SetMainTextureOffset(AtlasCell(k));
}

// A copy of the units renderer beside it as the tens renderer; both at 0.8, 0.18 apart either side.
engine::Renderer* MakeTens(engine::Renderer* units) {
    if (!units) return nullptr;
    engine::Transform* unitsTransform = units->transform();
    // Taken before anything moves, since both digits are placed from this one centre.
    const engine::Vector3 at = unitsTransform->localPosition();
    engine::SceneObject* copy = engine::Instantiate(units->sceneObject(), unitsTransform->parent(), false);
    engine::Transform* tensTransform = copy->transform();
    // The tens digit must be scaled before the units digit: in the other order it would take the
    // already reduced scale and end at 0.64.
    tensTransform->SetLocalScale(unitsTransform->localScale() * 0.8f);
    unitsTransform->SetLocalScale(unitsTransform->localScale() * 0.8f);
    tensTransform->SetLocalPosition(at + engine::Vector3(-0.18f, 0, 0));
    unitsTransform->SetLocalPosition(at + engine::Vector3(0.18f, 0, 0));
    return copy->GetComponent<engine::Renderer>();
}

}  // namespace

void StageGate::SetStageNumber(int stageNumber, bool isBossStage) {
    if (isBossStage) {
        ShowCell(close_number1.get(), kBossCell);
        ShowCell(open_number1.get(), kBossCell);
        return;
    }
    const int n = stageNumber + 1;
    if (n <= 9) {
        ShowCell(close_number1.get(), n);
        ShowCell(open_number1.get(), n);
        return;
    }
    // Made once and kept. MakeTens shrinks and shifts the units digit each time, so a second run
    // on the same gate would spoil its layout.
    if (!close_n2) close_n2 = MakeTens(close_number1.get());
    if (!open_n2) open_n2 = MakeTens(open_number1.get());
    // Stage index 11 is shown as 12: tens 1, units 2.
    const int tens = (n / 10) % 10;
    const int units = n % 10;
    ShowCell(close_number1.get(), units);
    ShowCell(open_number1.get(), units);
    ShowCell(close_n2.get(), tens);
    ShowCell(open_n2.get(), tens);
}

// ---- FadeSetter ---------------------------------------------------------------------------------------

FadeSetter::FadeSetter() { RegisterMethod("Loading", &FadeSetter::Loading); }

void FadeSetter::DeclareFields(engine::FieldTable<FadeSetter>& f) {
    f.Add("animator", &FadeSetter::animator).Add("startTriggerName", &FadeSetter::startTriggerName);
}

void FadeSetter::OnStart() {
    // The component on this object replaces whatever the declared field held.
    animator = GetComponent<engine::Animator>();
    if (!startTriggerName.empty()) SetTirgger(startTriggerName);
}

void FadeSetter::SetTirgger(const std::string& trigger) {
    if (animator) animator->SetTrigger(trigger);
}

// Registered by name in the constructor, so it can be invoked without a direct call; renaming the
// string breaks that link.
void FadeSetter::Loading() {
    if (auto* driver = Managers::PlayManager::FindExisting()) driver->LoadStage(false, std::nullopt);
}

// ---- StageGoldEvent -----------------------------------------------------------------------------------

void StageGoldEvent::DeclareFields(engine::FieldTable<StageGoldEvent>& f) {
    // The four bounds are not declared because ReadArea derives them from the anchors.
    f.Add("positions", &StageGoldEvent::positions).Add("coinPrefabPath", &StageGoldEvent::coinPrefabPath);
}

void StageGoldEvent::OnCreated() { ReadArea(); }

void StageGoldEvent::ReadArea() {
    // In anchor order, so the index picks both the bound and the axis: x for the first two, z for
    // the others.
    float* bounds[4] = {&minX, &maxX, &minZ, &maxZ};
    for (size_t i = 0; i < 4 && i < positions.size(); ++i) {
        if (!positions[i]) continue;
        const engine::Vector3 at = positions[i]->position();
        *bounds[i] = i < 2 ? at.x : at.z;
    }
}

// Walks the rows in alternating directions. With x from -3 to 3, z from 0 to 4 and steps of 2, the
// first row gives x = -1, 1, 3 and the second 3, 1, -1, -3. The row at maxZ itself is left out.
std::vector<engine::Vector3> StageGoldEvent::GetTotalStagePos(float rangedX, float rangedZ) const {
    std::vector<engine::Vector3> points;
    if (rangedX <= 0 || rangedZ <= 0) {
        // Such a step never leaves the area.
        engine::Debug::LogError("Gold-event grid with the steps " + std::to_string(rangedX) + " and " +
                                std::to_string(rangedZ) + ": no points");
        return points;
    }
    // The walk steps before it stores, so the starting corner is not a point.
    engine::Vector3 p(minX, 0, minZ);
    float d = 1;
    // Both ends of a row are tested by the distance from x = 0 against this one bound, so the area
    // is taken as centred there; minX only sets the start.
    const long boundX = static_cast<long>(std::trunc(maxX));
    while (p.z < maxZ) {
        while (true) {
            p.x += d * rangedX;
            if (std::labs(static_cast<long>(std::trunc(std::fabs(p.x)))) > boundX) break;
            points.push_back(p);
            if (p.z >= maxZ) return points;
        }
        p.z += rangedZ;
        // The walk has just stepped outside the area, so the first step back lands on the x where
        // the last row ended.
        d = -d;
    }
    return points;
}

void StageGoldEvent::OnStart() {
    Managers::PlayManager* driver = Managers::PlayManager::FindExisting();
    if (driver) monsterParent = driver->monsterParent;
    engine::Ref<StageGoldEvent> self(this);
    // Each coin adds half a gold and passes on the total so far. It must stay a float: an int
    // would select the adding overload and count earlier coins again.
    after = [self] {
        if (!self) return;
        self->goldAddCoin += 0.5f;
        if (Managers::PlayManager* owner = Managers::PlayManager::FindExisting()) owner->SetBattleDropCoin(self->goldAddCoin);
    };
}

engine::Routine StageGoldEvent::StartEvent(std::function<void()> inAfter) {
    co_await engine::WaitForSeconds(1);
    Managers::PlayManager* driver = Managers::PlayManager::FindExisting();
    // The sweep runs as the driver's own routine and is not awaited, so the shower goes on at
    // once.
    if (driver) driver->StartRoutine(driver->ClearItemRoutine(nullptr, 0.5f), "ClearItemRoutine");
    engine::Transform* robot = driver && driver->RoboPlayer ? driver->RoboPlayer->transform() : nullptr;
    for (const engine::Vector3& point : GetTotalStagePos(2, 2)) {
        DropItem* coin = CreateCoin(point);
        // With no robot the coins are still laid out, only without this call.
        if (coin && robot) coin->AcquisitionDropItem(robot, false);
    }
    if (driver) driver->SetBattleDropCoin(static_cast<int>(std::trunc(goldAddCoin)));
    // Runs once the grid is laid, without waiting for the coins to be collected.
    if (inAfter) inAfter();
}

DropItem* StageGoldEvent::CreateCoin(const engine::Vector3& pos) {
    const auto* prefab = RoboResources::Load<engine::TemplateAsset>(coinPrefabPath, "dropItem");
    if (!prefab) {
        engine::Debug::LogError("No shower coin " + coinPrefabPath + ": its gold is granted at once");
        if (after) after();
        return nullptr;
    }
    engine::SceneObject* placed = engine::Instantiate(prefab->root(), monsterParent.get(), false);
    // Set in world space after parenting, so the parent's own position does not shift the coin off
    // its grid point.
    placed->transform()->SetPosition(pos);
    placed->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    DropItem* coin = placed->GetComponent<DropItem>();
    if (!coin) {
        engine::Debug::LogError("Shower coin " + coinPrefabPath + " has no DropItem: its gold is granted at once");
        // The placed object is removed, since without the component it could not be collected.
        engine::Destroy(placed);
        if (after) after();
        return nullptr;
    }
    coin->dropItemType = DropItemSetter::DropItemType::LastCoin;
    coin->SetRandingRand(false);
    // The coin takes the callback as it is now, so OnStart must have filled it before the shower
    // begins.
    coin->afterAction = after;
    return coin;
}
