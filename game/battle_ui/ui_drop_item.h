#pragma once
// The floating name over a dropped item. It follows its item on screen and closes when the item is gone
// or starts flying to the robot, or after deadTimer seconds of game time.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "game/ui/ui_base.h"

class DropItem;

class UIDropItem : public UIBase {
    KORVANE_COMPONENT(UIDropItem, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UIDropItem>& f);
    static constexpr std::string_view skillPath = "UI/UIDropSkill";
    static constexpr std::string_view useItemPath = "UI/UIDropUseItem";

    std::vector<engine::Ref<engine::Text>> nameTexts;  // the name and its shadow copy
    float offsetHeight = 0;
    float deadTimer = 3;
    engine::Ref<engine::Text> textOutLine;  // drawn behind the name in the rarity's colour
    std::vector<engine::Color> rarityColor;
    engine::Ref<DropItem> target;

    static UIDropItem* Create_Skill(DropItem* item, const std::string& name);
    static UIDropItem* Create_UseItem(DropItem* item, const std::string& name);
    // A part's label; rarity 2 and above takes that rarity's outline colour.
    static UIDropItem* Create_PartItem(DropItem* item, int rarity, const std::string& name);

protected:
    void OnPhysicsStep() override;

private:
    static UIDropItem* Create(std::string_view path, DropItem* item, const std::string& name);
    void Follow();
};
