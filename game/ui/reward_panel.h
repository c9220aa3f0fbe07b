#pragma once
// Reward presentation: the reward panel that lists received items as slots one after another
// (UIRewardSimplePanel with RewardSlotElement), and icons that fly from where a reward appeared to the
// counter it raises (UIRetain). Slot delays run on game time, flights on real time.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/data/item.h"
#include "game/ui/ui_base.h"
#include "game/ui/ui_templates.h"

using ItemPtr = std::shared_ptr<Infos::Item>;

class RewardSlotElement : public engine::Behaviour {
    KORVANE_COMPONENT(RewardSlotElement, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<RewardSlotElement>& f);
    static constexpr std::string_view path = ui_templates::kElementTemplates[0];

    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Transform> idCards;  // one frame per rank, and the child image "Idcard_pilot"
    engine::Ref<engine::Text> countText;
    engine::Ref<engine::Image> icon_panel;
    std::vector<std::string> rank_panel_Sprites;
    std::string material_panel_Sprite;
    engine::Ref<engine::Button> button;  // the slot's button, bound to OnClick
    std::function<void(const ItemPtr&)> clickAction;
    ItemPtr item;

    // A filled slot under parent; none, logged, without its template.
    static RewardSlotElement* CreateRewardSlot(engine::Transform* parent, ItemPtr item,
                                               std::function<void(const ItemPtr&)> clickAction);
    void OnClick();
    void OnCreated() override;

private:
    void Fill();
};

class UIRewardSimplePanel : public UIBase {
    KORVANE_COMPONENT(UIRewardSimplePanel, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UIRewardSimplePanel>& f);
    static constexpr std::string_view path = ui_templates::PathOf("UIRewardSimplePanel");

    engine::Ref<engine::Transform> grid;
    engine::Ref<engine::SceneObject> decompositionEffect;
    engine::Ref<engine::Button> button_Close;
    std::vector<ItemPtr> items;

    static UIRewardSimplePanel* Create(const std::vector<ItemPtr>& rewards, bool decomposition, float getTimer);
    void Init(const std::vector<ItemPtr>& rewards, bool decomposition, float getTimer);
    // One slot per item, getTimer seconds of game time apart (all at once for 0).
    engine::Routine GetRoutine(float timer);
    using UIBase::Close;
    void Close() override;
    void OnCreated() override;
};

class UIRetain : public engine::Behaviour {
    KORVANE_COMPONENT(UIRetain, engine::Behaviour)

public:
    enum class RetainType : int { None = 0, Coin = 1, Exp = 2, Ruby = 3 };
    static void DeclareFields(engine::FieldTable<UIRetain>& f) { f.Add("retainImages", &UIRetain::retainImages); }
    static constexpr std::string_view path = ui_templates::kElementTemplates[1];

    std::vector<engine::Ref<engine::Image>> retainImages;  // by type - 1
    std::function<void()> after;
    bool IsEnd() const { return isEnd_; }

    // Battle pick-ups: from the interface point over from's world position to target's position.
    static UIRetain* Create(engine::Transform* parent, engine::Transform* from, engine::Transform* target,
                            std::function<void()> after);
    // Lobby screens: from an interface point to target's position, showing the type's image.
    static UIRetain* Create_UI(RetainType type, engine::Transform* parent, engine::Vector3 from,
                               engine::Transform* target, std::function<void()> after);

    // The flight's path: at t = 2 it is at dest, swinging sideways by pull on the way.
    static engine::Vector3 FlightPosition(engine::Vector3 start, engine::Vector3 dest, float pull, float t);

private:
    struct Flight {
        float pull, speed, timeLimit;
        bool setsEnd;
    };
    static UIRetain* Make(engine::Transform* parent, std::function<void()> after);
    engine::Routine Fly(engine::Vector3 dest, Flight flight);
    bool isEnd_ = false;
};
