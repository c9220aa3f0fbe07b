/*
 * Fills an item slot from a shared item and switches its overlays. A slot gets its item and click
 * action from Create, from CloneUISlot or, as a recycled grid cell, from ScrollCellIndex. Create
 * and ScrollCellIndex then run Init, which resets the pictures and fills them by item type. The
 * part-change overlays must come after Init, because Init hides the highlight. CreateRewardSlot
 * stands apart: it makes no use of the slot's fields and fills plain child objects found by name.
 */
#include "game/lobby/item_element.h"

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/text_format.h"
#include "game/account/player_info.h"
#include "game/data/robo_part_infos.h"
#include "game/lobby/lobby_scene.h"
#include "game/lobby/ui_inventory.h"
#include "game/lobby/ui_item_build_up.h"
#include "game/lobby/ui_lobby.h"
#include "game/robot/robo_part.h"
#include "game/text/ui_text_tool.h"

using Infos::RoboPartType;

namespace {

// Null both for an item that holds no UseItem and for one whose info is null; UseTypeOf turns
// either case into None, so callers can compare types without a check of their own.
const Infos::UseItemInfo* UseInfoOf(const Infos::Item& item) {
    const auto* use = item.Get<Infos::UseItem>();
    return use ? use->info() : nullptr;
}

Infos::UseItemType UseTypeOf(const Infos::Item& item) {
    const Infos::UseItemInfo* info = UseInfoOf(item);
    return info ? info->useItemType : Infos::UseItemType::None;
}

// End stands for "no part type" and is the answer for use items as well as for parts without an
// info record.
RoboPartType PartTypeOf(const Infos::Item& item) {
    const auto* part = item.Get<Infos::RoboPart>();
    const Infos::RoboPartInfo* info = part ? part->info() : nullptr;
    return info ? info->partType : RoboPartType::End;
}

// The rank option's value; -1, logged, when the item has none.
long long RankOf(const Infos::Item& item) {
    if (const Infos::ItemOption* rank = item.FindOptionKey(Infos::ItemOptionKey::Rank)) return rank->Value;
    engine::Debug::LogError("ItemElement: " + item.itemName + " has no Rank option");
    // As a grade, -1 fails the lower bound check in Init, so no glow is lit for it.
    return -1;
}

// The pilot named by a resume or ID card; none, logged, without the option or the pilot table.
Infos::PilotInfo* PilotOf(const Infos::Item& item) {
    const Infos::ItemOption* name = item.FindOptionKey(Infos::ItemOptionKey::PilotName);
    Infos::PilotInfos* table = Infos::PlayerInfo::Get().PilotInfos.get();
    if (!name || !table) {
        engine::Debug::LogError("ItemElement: no pilot for " + item.itemName);
        return nullptr;
    }
    // The pilot is keyed by the option's text, ValueStr, whereas RankOf reads the numeric Value of
    // its option.
    return table->FindPilotInfo(name->ValueStr);
}

// An item without a table record gives an empty name, which SetSprite takes as "change nothing".
std::string IconOf(const Infos::Item& item) {
    if (!item.info) {
        engine::Debug::LogError("ItemElement: " + item.itemName + " has no table record");
        return {};
    }
    return ui_support::SpriteName(item.info->itemIcon.path);
}

// A null image or an empty name is skipped, so the image keeps the sprite it already has and
// callers need no check before the call.
void SetSprite(engine::Image* image, const std::string& sprite) {
    if (image && !sprite.empty()) image->sprite = sprite;
}

}  // namespace

// The keys are plain strings, so renaming a member leaves its key as it was; the spelling
// "typeSprties" is part of the key. The members item, clickAction and equipPartSetIDX are not
// declared, as they are only filled while the game runs.
void ItemElement::DeclareFields(engine::FieldTable<ItemElement>& f) {
    f.Add("createType", &ItemElement::createType)
        .Add("uiParent", &ItemElement::uiParent)
        .Add("button", &ItemElement::button)
        .Add("itemIcon", &ItemElement::itemIcon)
        .Add("exclamMark", &ItemElement::exclamMark)
        .Add("typeMark", &ItemElement::typeMark)
        .Add("raritySprites", &ItemElement::raritySprites)
        .Add("typeSprties", &ItemElement::typeSprties)
        .Add("rarityEffects", &ItemElement::rarityEffects)
        .Add("typeIcon", &ItemElement::typeIcon)
        .Add("lvText", &ItemElement::lvText)
        .Add("checkIcon", &ItemElement::checkIcon)
        .Add("unActiveImage", &ItemElement::unActiveImage)
        .Add("blockPanel", &ItemElement::blockPanel)
        .Add("equipItemObject", &ItemElement::equipItemObject)
        .Add("changeSelectImage", &ItemElement::changeSelectImage)
        .Add("equipItemSetText", &ItemElement::equipItemSetText)
        .Add("image_IDCard_Rank", &ItemElement::image_IDCard_Rank)
        .Add("image_IDCard_Pilot", &ItemElement::image_IDCard_Pilot)
        .Add("sprites_IDCard_Ranks", &ItemElement::sprites_IDCard_Ranks)
        .Add("petType", &ItemElement::petType)
        .Add("checkBox", &ItemElement::checkBox)
        .Add("checkBox_Choice", &ItemElement::checkBox_Choice);
}

void ItemElement::OnCreated() {
    // The listener is added once and reads clickAction at the time of the tap. A recycled cell can
    // therefore take a new action without touching the button.
    if (engine::Button* tap = button.get()) tap->onClick.AddListener([this] { OnClickItem(); });
}

ItemElement* ItemElement::Create(engine::Transform* parent, const ItemElement* prototype, ItemPtr item,
                                 ClickAction clickAction) {
    if (!prototype) {
        engine::Debug::LogError("ItemElement::Create has no template");
        return nullptr;
    }
    engine::SceneObject* made = engine::Instantiate(prototype->sceneObject(), parent);
    made->SetActive(true);
    auto* element = made->GetComponent<ItemElement>();
    element->SetUpStretch(parent, false);
    element->item = std::move(item);
    element->clickAction = std::move(clickAction);
    // Init reads item, so it has to follow the assignment above.
    element->Init();
    return element;
}

UIInventory* ItemElement::Inventory() {
    // The lobby's inventory is looked up only while uiParent is unset and then kept there. The
    // result stays null when there is no lobby scene or no lobby screen, so callers have to test
    // it.
    if (!uiParent) {
        if (LobbyScene* scene = Infos::PlayerInfo::Get().GetLobbyScene())
            if (UILobby* lobby = scene->uiLobby.get()) uiParent = lobby->uiInventory.get();
    }
    return uiParent.get();
}

// Resets first and fills afterwards, because a recycled cell still carries the look of its
// previous entry. It does not touch blockPanel, the check marks or the set numbers; those belong
// to the calls that switch them.
void ItemElement::Init() {
    Inventory();
    sceneObject()->SetActive(true);
    ui_support::SetShown(button.get(), true);
    ui_support::SetShown(changeSelectImage.get(), false);
    ui_support::SetShown(exclamMark.get(), item && item->isMark);
    // Both pictures start hidden and only the branch for the item's type shows one again. An item
    // that is neither a use item nor a robot part keeps its frame but shows no icon.
    ui_support::SetShown(itemIcon.get(), false);
    ui_support::SetShown(image_IDCard_Rank.get(), false);
    // Without an item the slot stays visible as an empty one: the frame, glow and text are left as
    // they are.
    if (!item) return;

    const int grade = GradeIndex();
    SetSprite(itemIcon.get(), IconOf(*item));
    // A grade outside the frames keeps the template's frame.
    if (engine::Button* frame = button.get())
        ui_support::ShowSpriteAt(frame->sceneObject()->GetComponent<engine::Image>(), raritySprites, grade,
                                 "ItemElement raritySprites");
    // All glows go off before one goes on, otherwise a cell reused from grade 3 to grade 1 would
    // show both.
    for (const engine::Ref<engine::SceneObject>& glow : rarityEffects) ui_support::SetShown(glow.get(), false);
    // The glow list may be shorter than the frame list. With 6 frames and 5 glows, an item without
    // a grade has index 5 and gets the last frame and no glow.
    if (grade >= 0 && grade < static_cast<int>(rarityEffects.size()))
        ui_support::SetShown(rarityEffects[grade].get(), true);

    if (item->itemType == Infos::ItemType::Use) {
        ui_support::SetShown(typeMark.get(), false);
        if (engine::Text* line = lvText.get()) line->text = "X " + std::to_string(item->itemValue);
        Init_UseItem();
    } else if (item->itemType == Infos::ItemType::RoboPart) {
        ui_support::SetShown(typeMark.get(), true);
        ui_support::ShowSpriteAt(typeIcon.get(), typeSprties, static_cast<long long>(PartTypeOf(*item)),
                                 "ItemElement typeSprties");
        if (engine::Text* line = lvText.get()) line->text = "Lv" + std::to_string(item->itemLevel);
        ui_support::SetShown(itemIcon.get(), true);
    }
}

// Hides both pictures itself, so it also gives the right result when called without Init just
// before it.
void ItemElement::Init_UseItem() {
    ui_support::SetShown(itemIcon.get(), false);
    ui_support::SetShown(image_IDCard_Rank.get(), false);
    if (!item) return;
    switch (UseTypeOf(*item)) {
        case Infos::UseItemType::Resume:
            ui_support::SetShown(itemIcon.get(), true);
            // The pilot's picture replaces the table icon that Init has set; when no pilot is
            // found, that icon stays.
            if (Infos::PilotInfo* pilot = PilotOf(*item))
                SetSprite(itemIcon.get(), ui_support::SpriteName(pilot->remuseSprite.path));
            break;
        case Infos::UseItemType::IDCard:
            // An ID card is drawn with the rank image and the pilot image, so itemIcon stays
            // hidden in this case.
            ui_support::SetShown(image_IDCard_Rank.get(), true);
            ui_support::ShowSpriteAt(image_IDCard_Rank.get(), sprites_IDCard_Ranks, RankOf(*item),
                                     "ItemElement sprites_IDCard_Ranks");
            if (Infos::PilotInfo* pilot = PilotOf(*item))
                SetSprite(image_IDCard_Pilot.get(), ui_support::SpriteName(pilot->idCardIcon.path));
            break;
        default:
            ui_support::SetShown(itemIcon.get(), true);
            break;
    }
}

// For parts and ID cards the rank itself is the index, -1 included when the option is missing.
// Everything else gets the last frame, for example 5 with 6 frames, or -1 when the list is empty.
// Callers must check the range before indexing.
int ItemElement::GradeIndex() const {
    const int noGrade = static_cast<int>(raritySprites.size()) - 1;
    if (!item) return noGrade;
    if (item->itemType == Infos::ItemType::RoboPart || UseTypeOf(*item) == Infos::UseItemType::IDCard)
        return static_cast<int>(RankOf(*item));
    return noGrade;
}

// Dropping clickAction makes OnClickItem do nothing, and dropping item releases this slot's share
// of it. SetEquipItem(false, 0) also forgets the set numbers; its 0 is not used.
void ItemElement::Clear() {
    item = nullptr;
    clickAction = nullptr;
    SetEquipItem(false, 0);
    ui_support::SetShown(changeSelectImage.get(), false);
    ui_support::SetShown(blockPanel.get(), false);
    ui_support::SetShown(checkIcon.get(), false);
    ui_support::SetShown(checkBox.get(), false);
    ui_support::SetShown(unActiveImage.get(), false);
    sceneObject()->SetActive(false);
}

void ItemElement::ScrollCellIndex(int idx) {
    switch (createType) {
        case CreateType::ItemBuildUp: {
            LobbyScene* scene = Infos::PlayerInfo::Get().GetLobbyScene();
            UILobby* lobby = scene ? scene->uiLobby.get() : nullptr;
            UIItem_BuildUp* buildUp = lobby ? lobby->uiItem_BuildUp.get() : nullptr;
            // The page and the range are tested together, so a list that has shrunk since the grid
            // was laid out ends in an empty cell and not in a read past its end.
            if (!buildUp || idx < 0 || idx >= static_cast<int>(buildUp->CurrentItemElements.size())) {
                Clear();
                return;
            }
            item = buildUp->CurrentItemElements[idx];
            // The action holds a Ref and tests it on the tap, so a tap after the page is gone does
            // nothing. A raw pointer would dangle there.
            engine::Ref<UIItem_BuildUp> page(buildUp);
            clickAction = [page](ItemElement* element) {
                if (page) page->OnClickItemElement(element);
            };
            Init();
            buildUp->RefreshItemSlot(this);
            return;
        }
        case CreateType::Inventory: {
            UIInventory* inventory = Inventory();
            if (!inventory || idx < 0 || idx >= static_cast<int>(inventory->CurrentItemList.size())) {
                Clear();
                return;
            }
            item = inventory->CurrentItemList[idx];
            engine::Ref<UIInventory> screen(inventory);
            clickAction = [screen](ItemElement* element) {
                if (screen) screen->ItemElementClick(element);
            };
            Init();
            // Runs after Init, once item is the new entry, so that the set marks are worked out
            // for the item now in the cell.
            inventory->SetPartSetItems(this);
            // Cells scrolled into view during a part change need the highlight or the cover too.
            // Outside that mode the cover has to be taken off here, since Init leaves blockPanel
            // as the previous entry had it.
            if (inventory->isChangePartMode) {
                OnChangeEquipItem(inventory->changedPartType);
            } else {
                OnChangeEquipItem_Hide();
            }
            return;
        }
        // A slot that belongs to no list ignores the grid call and keeps its content.
        case CreateType::End:
            return;
    }
}

void ItemElement::OnClickItem() {
    // The slot passes itself, so one action can serve many slots and read the tapped item from its
    // argument.
    if (clickAction) clickAction(this);
}

void ItemElement::RoboPartAction(UIInventory* inventory) {
    // An item that is already equipped is ignored, as are an empty slot and a missing inventory.
    if (!item || item->equipItem || !inventory) return;
    const RoboPartType type = PartTypeOf(*item);
    if (type == RoboPartType::Pet1 || type == RoboPartType::Pet2) {
        inventory->ChangeRoboPet(item);
    } else {
        inventory->ChangeRoboPart(type, item, false);
    }
}

// Both pet slots take the same kind of item, and pets are matched as Pet1. For Pet2 the call keeps
// Pet2 in petType and then compares with Pet1, so pets are highlighted and other parts covered.
void ItemElement::OnChangeEquipItem(RoboPartType type) {
    if (type == RoboPartType::Pet1 || type == RoboPartType::Pet2) {
        petType = type;
        type = RoboPartType::Pet1;
    }
    // An empty slot counts as not fitting and gets the cover. Exactly one of the two overlays is
    // requested on each call.
    const bool fits = item && PartTypeOf(*item) == type;
    ui_support::SetShown(changeSelectImage.get(), fits);
    ui_support::SetShown(blockPanel.get(), !fits);
}

void ItemElement::OnChangeEquipItem_Hide() {
    ui_support::SetShown(changeSelectImage.get(), false);
    ui_support::SetShown(blockPanel.get(), false);
}

// Clones the scene object with its present look, so Init is not run. The item and the action are
// handed over by hand because they are not declared fields; both slots then share one Item, and a
// change to it through either reaches the other.
ItemElement* ItemElement::CloneUISlot(engine::Transform* parent, bool raycastTarget) {
    engine::SceneObject* made = engine::Instantiate(sceneObject(), parent);
    made->SetActive(true);
    auto* copy = made->GetComponent<ItemElement>();
    copy->SetUpStretch(parent, false);
    copy->item = item;
    copy->clickAction = clickAction;
    if (engine::Button* tap = copy->button.get())
        if (auto* image = tap->sceneObject()->GetComponent<engine::Image>()) image->raycastTarget = raycastTarget;
    // The source may have been showing these two marks when it was cloned, and a popup picture
    // should not carry them.
    ui_support::SetShown(copy->exclamMark.get(), false);
    ui_support::SetShown(copy->changeSelectImage.get(), false);
    return copy;
}

// Called once for each set that holds the item: true with 1 and then true with 3 shows "1,3".
// Numbers are only added, without a check for duplicates, so a false call must come first when the
// slot is filled anew.
void ItemElement::SetEquipItem(bool flag, int setNum) {
    ui_support::SetShown(equipItemObject.get(), flag);
    if (!flag) {
        equipPartSetIDX.clear();
        return;
    }
    equipPartSetIDX.push_back(setNum);
    std::string joined;
    for (size_t i = 0; i < equipPartSetIDX.size(); ++i)
        joined += (i ? "," : "") + std::to_string(equipPartSetIDX[i]);
    if (engine::Text* text = equipItemSetText.get())
        text->text = engine::Format(UITextTool::Get().GetUIText(Infos::UIText::ITEM_BUILD_13), joined);
}

void ItemElement::SetCheckIcon(bool flag) { ui_support::SetShown(checkIcon.get(), flag); }

void ItemElement::OnCheckMode(bool flag) {
    // Whether the item is in a part set is read from the visible set label, so SetEquipItem has to
    // run before this. Such an item gets no check box.
    const bool held = equipItemObject && equipItemObject->activeSelf();
    ui_support::SetShown(checkBox.get(), flag && !held);
}

void ItemElement::OnCheckChoice(bool flag) { ui_support::SetShown(checkBox_Choice.get(), flag); }

// The tick's own active flag is the only record of the choice. activeSelf is used, so hiding a
// parent object does not change the answer.
bool ItemElement::IsCheckChoice() const { return checkBox_Choice && checkBox_Choice->activeSelf(); }

// The caller gets the bare scene object, and the item is only read during the call, so later
// changes to it do not show in the slot.
engine::SceneObject* ItemElement::CreateRewardSlot(const engine::SceneObject* prototype, engine::Transform* parent,
                                                   const Infos::Item& item) {
    if (!prototype) {
        engine::Debug::LogError("ItemElement::CreateRewardSlot has no template");
        return nullptr;
    }
    engine::SceneObject* slot = engine::Instantiate(prototype, parent);
    slot->SetActive(true);
    ui_support::AttachAt(slot->transform(), parent);
    // Gives null when the template lacks the named child; every use below tests for that, so a
    // template may leave pieces out.
    auto child = [slot](const char* name) -> engine::SceneObject* {
        engine::Transform* found = slot->transform()->Find(name);
        return found ? found->sceneObject() : nullptr;
    };
    engine::SceneObject* icon = child("Icon");
    engine::Image* iconImage = icon ? icon->GetComponent<engine::Image>() : nullptr;
    SetSprite(iconImage, IconOf(item));
    engine::SceneObject* count = child("CountText");
    engine::Text* countText = count ? count->GetComponent<engine::Text>() : nullptr;
    // Items other than use items have no count to show; the text is emptied so that the template's
    // sample text does not remain.
    if (item.itemType != Infos::ItemType::Use) {
        if (countText) countText->text = "";
        return slot;
    }
    const Infos::UseItemType type = UseTypeOf(item);
    if (type == Infos::UseItemType::Resume) {
        if (Infos::PilotInfo* pilot = PilotOf(item))
            SetSprite(iconImage, ui_support::SpriteName(pilot->remuseSprite.path));
    } else if (type == Infos::UseItemType::IDCard) {
        // The card pictures take the place of the plain icon.
        ui_support::SetShown(icon, false);
        if (engine::SceneObject* cards = child("Idcards")) {
            cards->SetActive(true);
            engine::Transform* frames = cards->transform();
            // Idcards has one child per rank, in rank order. All are switched off and then one on,
            // so rank 2 shows the third child whatever the template had active.
            for (int i = 0; i < frames->childCount(); ++i) frames->GetChild(i)->sceneObject()->SetActive(false);
            const long long rank = RankOf(item);
            // A missing rank arrives here as -1 and is logged a second time with the number of
            // frames; no frame is shown then.
            if (rank >= 0 && rank < frames->childCount()) {
                frames->GetChild(static_cast<int>(rank))->sceneObject()->SetActive(true);
            } else {
                engine::Debug::LogError("ItemElement::CreateRewardSlot: rank " + std::to_string(rank) +
                                        " outside its " + std::to_string(frames->childCount()) + " Idcards");
            }
        }
        if (engine::SceneObject* picture = child("Idcard_pilot")) {
            picture->SetActive(true);
            if (Infos::PilotInfo* pilot = PilotOf(item))
                SetSprite(picture->GetComponent<engine::Image>(), ui_support::SpriteName(pilot->idCardIcon.path));
        }
    }
    // Reached by use items of every type, so resumes and ID cards show their count too.
    if (countText) countText->text = "X" + std::to_string(item.itemValue);
    return slot;
}
