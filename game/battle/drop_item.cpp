/*
 * Carries a pick-up from its jump to its removal, using flags that coroutines poll. OnStart begins
 * the jump and Land raises randing; the coroutines wait for that flag, and those that move the
 * pick-up also wait for player, so hand-over and landing may come in either order. Touch, flight,
 * HUD coin and self-collection all end in CountItem, where collected_ lets only the first through.
 * ItemCount is shared by all pick-ups, and counted_ remembers whether this one is still included.
 */
#include "game/battle/drop_item.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/ui_drop_item.h"
#include "game/data/robo_part_infos.h"
#include "game/data/use_item_infos.h"
#include "game/framework/robo_resources.h"
#include "game/framework/sound_manager.h"
#include "game/framework/utility_tool.h"
#include "game/robot/robo_part.h"
#include "game/text/ui_text_base.h"
#include "game/ui/reward_panel.h"

using engine::Routine;
using engine::Vector3;
using Type = DropItemSetter::DropItemType;

namespace {

constexpr const char* kCollectEffect = "Prefabs/Effect/FX_CoinDrop_Get_1";
constexpr float kCollectEffectSeconds = 2;
// The limit for accTime, which grows by two physics steps per step. With a step of 0.02 s that is
// 0.04 each time, so a flight ends after about 75 steps, or 1.5 s.
constexpr float kFlightEnd = 3;

// Chooses between the two flights: these types follow a HUD coin, the others move straight to the
// robot.
bool IsCoin(Type type) { return type == Type::Coin || type == Type::LastCoin || type == Type::RCoin; }

// The name a usable item or a part shows over its pick-up.
std::string ItemNameText(const Infos::Item& item) {
    if (auto* part = dynamic_cast<const Infos::RoboPart*>(&item)) {
        if (const Infos::RoboPartInfo* info = part->info(); info && info->Name_Entity) return info->Name_Entity->GetText();
    } else if (auto* use = dynamic_cast<const Infos::UseItem*>(&item)) {
        if (const Infos::UseItemInfo* info = use->info(); info && info->Name_Entity) return info->Name_Entity->GetText();
    }
    // Also reached by a part or usable item whose info or name entry is missing.
    return item.itemName;
}

}  // namespace

void DropItem::DeclareFields(engine::FieldTable<DropItem>& f) {
    f.Add("sprtieRenderer", &DropItem::sprtieRenderer)
        .Add("motion", &DropItem::motion)
        .Add("dropSpeed", &DropItem::dropSpeed)
        .Add("dropItemType", &DropItem::dropItemType)
        .Add("itemkey", &DropItem::itemkey)
        .Add("randingRand", &DropItem::randingRand_);
}

void DropItem::OnStart() {
    if (collected_) return;  // collected before its first frame
    transform()->SetLocalRotation(engine::Quaternion::identity());
    Vector3 at = transform()->position();
    Vector3 landing(at.x, at.y, at.z);
    if (randingRand_) {
        engine::Random& random = engine::Random::Game();
        Vector3 direction(random.Range(-1.0f, 1.0f), 0, random.Range(-1.0f, 1.0f));
        // A draw very close to zero has no usable direction to normalize, so it falls back to the
        // x axis.
        direction = direction.sqrMagnitude() > 1e-8f ? direction.normalized() : Vector3(1, 0, 0);
        const UtilityTool& tool = UtilityTool::Get();
        // The two axes are scaled by separate draws, so the landing point need not lie along the
        // direction drawn above.
        landing.x += direction.x * tool.GetRangeRandom(-1, 1, 10);
        landing.z += direction.z * tool.GetRangeRandom(-1, 1, 10);
    }
    landing.y = 0;
    // Counted before the jump starts, so a pick-up still in the air is already included.
    ItemCount += 1;
    counted_ = true;
    if (!motion) motion = GetComponent<::Motion>();
    if (!motion) {
        // A template without its jump lands where it is; it stays collectable.
        transform()->SetPosition(landing);
        Land();
        return;
    }
    // The jump may finish after the pick-up is gone; the Ref then tests false and the callback
    // does nothing.
    engine::Ref<DropItem> self(this);
    motion->StartJumpMotion(landing, dropSpeed, [self] {
        if (self) self->Land();
    });
}

// Releases the coroutines waiting for randing and puts the pick-up at height 0, whatever height
// the jump ended at.
void DropItem::Land() {
    randing = true;
    Vector3 at = transform()->position();
    at.y = 0;
    transform()->SetPosition(at);
}

// Reached on collection and again on destruction; counted_ makes the second call do nothing. The
// floor of 0 matters when the total was reset while older pick-ups were still counted: 0 - 1 would
// otherwise give -1.
void DropItem::LeaveCount() {
    if (!counted_) return;
    counted_ = false;
    ItemCount = std::max(0, ItemCount - 1);
}

void DropItem::OnDestroyed() { LeaveCount(); }

void DropItem::OnTriggerEnter(engine::Collider* other) {
    // Touching does nothing before the hand-over, because player is still empty then.
    if (!other || !player || collected_) return;
    if (!other->sceneObject()->CompareTag("Player") || !other->GetComponentInParent<RoboPlayer>()) return;
    // Ends a flight or fade in progress, so that no coroutine goes on moving a pick-up that is
    // being collected.
    StopAllRoutines();
    CountItem();
}

void DropItem::AcquisitionDropItem(engine::Transform* playerTr, bool follower) {
    // A null collector does not use up the one hand-over; a later call with a real one still
    // works.
    if (player || !playerTr) return;
    player = playerTr;
    // Without follower the pick-up stays where it is and is collected when the robot touches it.
    if (!follower) return;
    if (IsCoin(dropItemType))
        StartRoutine(GetCoinMotion(), "GetCoinMotion");
    else
        StartRoutine(GetMotion(), "GetMotion");
    if (sprtieRenderer) StartRoutine(RefreshAlpha(), "RefreshAlpha");
}

void DropItem::SetItemSprite(std::shared_ptr<Infos::Item> inItem) {
    item = std::move(inItem);
    if (item) {
        // A usable item gets an icon only if its type comes before IDCard, so this depends on the
        // order of the enum values. Otherwise iconPath keeps its former value.
        if (auto* part = dynamic_cast<Infos::RoboPart*>(item.get()); part && part->info()) {
            iconPath = part->info()->itemIcon.path;
        } else if (auto* use = dynamic_cast<Infos::UseItem*>(item.get()); use && use->info() &&
                   static_cast<int>(use->info()->useItemType) < static_cast<int>(Infos::UseItemType::IDCard)) {
            iconPath = use->info()->itemIcon.path;
        }
    }
    // Half transparent while it waits; RefreshAlpha fades it to full white after the hand-over.
    if (sprtieRenderer) sprtieRenderer->SetColor({1, 1, 1, 0.5f});
}

void DropItem::Init(std::shared_ptr<Infos::Item> inItem, bool setSprite) {
    if (setSprite)
        SetItemSprite(std::move(inItem));
    else
        item = std::move(inItem);
}

void DropItem::DirectGet() { StartRoutine(GetCoinDirect(), "GetCoinDirect"); }

void DropItem::CountItem() {
    if (collected_) return;
    // Raised before the action runs, so an action that leads back here cannot grant twice.
    collected_ = true;
    LeaveCount();
    // Moved to a local and then cleared, since a moved-from std::function has no guaranteed
    // content.
    Action after = std::move(afterAction);
    afterAction = nullptr;
    if (after) after();
    if (dropItemType == Type::LastCoin || dropItemType == Type::Coin)
        Managers::SoundManager::GetManager()->PlaySound(Managers::SoundManager::SoundActionTypes::AddCoin,
                                                        Managers::SoundManager::SoundTypes::Fx,
                                              dropItemType == Type::LastCoin ? 0.6f : 0.2f);
    Managers::PlayManager* driver = Managers::PlayManager::FindExisting();
    // The effect hangs under the driver's bulletParent because the pick-up itself is destroyed
    // below and would take a child with it.
    if (driver && driver->bulletParent) {
        if (const auto* effect = RoboResources::Load<engine::TemplateAsset>(kCollectEffect, "effect")) {
            engine::SceneObject* shown = engine::Instantiate(effect->root(), driver->bulletParent.get(), false);
            shown->transform()->SetPosition(transform()->position());
            engine::Destroy(shown, kCollectEffectSeconds);
        }
    }
    engine::Destroy(sceneObject());
}

Routine DropItem::GetCoinMotion() {
    while (!player || !randing) co_await engine::WaitForFrame();
    co_await engine::WaitForSeconds(0.1f);
    Managers::PlayManager* driver = Managers::PlayManager::FindExisting();
    UIRetain* flying = nullptr;
    if (driver)
        flying = dropItemType == Type::RCoin ? driver->CreateUIRCoin(transform()) : driver->CreateUICoin(transform());
    // Kept as a Ref so that the loop also ends if the HUD coin disappears on its way; the pick-up
    // is then still collected.
    uiCoin = flying;
    // Without a HUD coin to follow the pick-up is collected where it is.
    while (uiCoin && !uiCoin->IsEnd()) {
        transform()->SetPosition(UtilityTool::Get().GetWorldPosition(uiCoin->transform()->position(), 1));
        co_await engine::WaitForFrame();
    }
    CountItem();
}

Routine DropItem::GetMotion() {
    if (item) {
        // Items of other kinds fly without a name label.
        if (dynamic_cast<Infos::RoboPart*>(item.get()) || dynamic_cast<Infos::UseItem*>(item.get()))
            UIDropItem::Create_UseItem(this, ItemNameText(*item));
    } else if (dropItemType == Type::Skill) {
        UIDropItem::Create_Skill(this, itemkey);
    }
    // The label gets at least half a second, even if the pick-up has long landed.
    co_await engine::WaitForSeconds(0.5f);
    while (!player || !randing) co_await engine::WaitForFrame();
    followPlayer = true;
    while (accTime < kFlightEnd) {
        co_await engine::WaitForPhysicsStep();
        // If the robot vanishes in flight, the loop stops but the pick-up is still collected.
        if (!player) break;
        // Serves as both clock and step length, so the flight speeds up. With a physics step of
        // 0.02 s the moves are 0.04, 0.08, 0.12 and so on, up to 2.2 units in total after ten
        // steps. It grows even when the time scale is 0, where only the move is skipped.
        accTime += 2 * engine::Time::fixedDeltaTime();
        if (engine::Time::timeScale() != 0)
            transform()->SetPosition(Vector3::MoveTowards(transform()->position(), player->position(), accTime));
    }
    CountItem();
}

// Does not wait for player, so no hand-over is needed.
Routine DropItem::GetCoinDirect() {
    while (!randing) co_await engine::WaitForFrame();
    co_await engine::WaitForSeconds(0.5f);
    CountItem();
}

Routine DropItem::RefreshAlpha() {
    if (!sprtieRenderer) co_return;
    const engine::Color from = sprtieRenderer->color();
    float timer = 0;
    while (timer <= 1) {
        // Runs at ten times frame time, so the fade takes about a tenth of a second. The last step
        // may pass 1 and is capped for the blend.
        timer += 10 * engine::Time::deltaTime();
        if (!sprtieRenderer) co_return;
        sprtieRenderer->SetColor(engine::Color::Lerp(from, engine::Color::white(), std::min(timer, 1.0f)));
        co_await engine::WaitForFrame();
    }
}
