#pragma once
// A pick-up in the field. It jumps to its landing point, waits there, and once it has been handed to the
// robot it is collected: by flying to the robot (coins through a flying HUD coin), by the robot walking
// over it, or by itself (ranked coins). Collecting runs its after-action once, which grants what it
// carries.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "game/battle/drop_item_setter.h"
#include "game/combat/motion.h"
#include "game/data/item.h"

class UIRetain;

class DropItem : public engine::Behaviour {
    KORVANE_COMPONENT(DropItem, engine::Behaviour)

public:
    using Action = std::function<void()>;
    static void DeclareFields(engine::FieldTable<DropItem>& f);

    // Pick-ups in the field: raised when one starts, lowered when it is collected or destroyed before, never
    // below 0. The driver sets it to 0 at each battle start.
    inline static int ItemCount = 0;
    engine::Ref<engine::SpriteRenderer> sprtieRenderer;  // an item's icon; optional
    engine::Ref<::Motion> motion;                         // the landing jump
    float dropSpeed = 3;
    DropItemSetter::DropItemType dropItemType = DropItemSetter::DropItemType::None;
    std::string itemkey;  // a skill pick-up's display name
    Action afterAction;
    bool followPlayer = false;  // set when it starts flying to the robot
    std::shared_ptr<Infos::Item> item;
    engine::Ref<engine::Transform> player;  // the collector, set once
    float accTime = 0;
    bool randing = false;  // has landed
    engine::Ref<UIRetain> uiCoin;
    std::string iconPath;  // the item's icon picture, when it has one

    bool randingRand() const { return randingRand_; }
    void SetRandingRand(bool on) { randingRand_ = on; }

    void OnStart() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnDestroyed() override;

    // Hands the pick-up to the collector; only the first call counts. With follower it flies there.
    void AcquisitionDropItem(engine::Transform* playerTr, bool follower);
    void SetItemSprite(std::shared_ptr<Infos::Item> inItem);
    void Init(std::shared_ptr<Infos::Item> inItem, bool setSprite);
    // Collects itself 0.5 s after landing.
    void DirectGet();
    // Runs the after-action once, with the sound and the effect, and removes the pick-up.
    void CountItem();
    bool Collected() const { return collected_; }

    engine::Routine GetCoinMotion();
    engine::Routine GetMotion();
    engine::Routine GetCoinDirect();
    engine::Routine RefreshAlpha();

private:
    void Land();
    void LeaveCount();
    bool randingRand_ = true;
    bool counted_ = false;  // in ItemCount
    bool collected_ = false;
};
