/*
 * Puts a text label over a dropped item and keeps it there. The creators pick a template and hand
 * over to Create, which writes the name, places the label and schedules its removal. From then on
 * each physics step either moves the label or closes it, whichever of the item's state and the
 * timer ends it first.
 */
#include "game/battle_ui/ui_drop_item.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/battle/drop_item.h"
#include "game/battle/play_manager.h"
#include "game/framework/utility_tool.h"

void UIDropItem::DeclareFields(engine::FieldTable<UIDropItem>& f) {
    f.Add("nameTexts", &UIDropItem::nameTexts)
        .Add("offsetHeight", &UIDropItem::offsetHeight)
        .Add("deadTimer", &UIDropItem::deadTimer)
        .Add("textOutLine", &UIDropItem::textOutLine)
        .Add("rarityColor", &UIDropItem::rarityColor);
}

UIDropItem* UIDropItem::Create(std::string_view path, DropItem* item, const std::string& name) {
    Managers::PlayManager* driver = Managers::PlayManager::FindExisting();
    engine::Transform* parent = driver ? driver->battleUIparent.get() : nullptr;
    if (!parent || !item) {
        engine::Debug::LogError("The label \"" + name + "\" has no " + (item ? "parent" : "item"));
        return nullptr;
    }
    UIDropItem* label = Instantiate<UIDropItem>(path, parent);
    if (!label) return nullptr;
    label->SetUpBasic(parent);
    label->target = item;
    for (const engine::Ref<engine::Text>& text : label->nameTexts)
        if (text) text->text = name;
    // Needs target to be set already, since Follow does nothing without it. Placing the label now
    // avoids showing it at the template's position until the first physics step.
    label->Follow();
    engine::Destroy(label->sceneObject(), label->deadTimer);
    return label;
}

UIDropItem* UIDropItem::Create_Skill(DropItem* item, const std::string& name) {
    return Create(skillPath, item, name);
}

UIDropItem* UIDropItem::Create_UseItem(DropItem* item, const std::string& name) {
    return Create(useItemPath, item, name);
}

UIDropItem* UIDropItem::Create_PartItem(DropItem* item, int rarity, const std::string& name) {
    UIDropItem* label = Create_UseItem(item, name);
    if (!label || rarity < 2) return label;
    // Colours are indexed by rarity - 1: rarity 2 reads entry 1, and entry 0 is not used here.
    // With four colours, rarity 4 reads entry 3, while rarity 5 is logged and the label is
    // returned with its template outline.
    if (rarity - 1 >= static_cast<int>(label->rarityColor.size())) {
        engine::Debug::LogError("The label \"" + name + "\" has no outline colour for rarity " +
                                std::to_string(rarity));
        return label;
    }
    if (label->textOutLine) label->textOutLine->color = label->rarityColor[rarity - 1];
    return label;
}

void UIDropItem::Follow() {
    const DropItem* item = target.get();
    if (!item) return;
    const engine::Vector3 screen = UtilityTool::Get().GetScreenPosition(item->transform()->position());
    transform()->SetPosition(screen + engine::Vector3(0, offsetHeight, 0));
}

void UIDropItem::OnPhysicsStep() {
    // A closed label may still get steps; this keeps it from moving or closing again.
    if (isClosed()) return;
    // The empty reference must be tested first, as the other two tests read through it.
    if (!target || target->sceneObject()->IsDestroying() || target->followPlayer) {
        Close();
        return;
    }
    Follow();
}
