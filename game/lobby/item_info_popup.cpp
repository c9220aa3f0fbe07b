/*
 * Fills the item detail view from an inventory cell and turns its buttons into account and
 * inventory actions. The two set-up methods are the entry points: each puts a copy of the cell
 * into the view, writes the texts and picks the buttons to show, with separate panels for robot
 * parts and use items. For a part, set-up also takes a snapshot of the upgrade cost and owned
 * material, and the level-up button acts on that snapshot. A level-up reply, good or bad, leads
 * back into the part set-up in refresh mode, which redraws the view and makes the button usable
 * again. Callbacks that can run later hold engine references and test them first, because the
 * cell, the popup or the lobby may be gone by then.
 */
#include "game/lobby/item_info_popup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/text_format.h"
#include "game/account/lobby_operations.h"
#include "game/account/player_info.h"
#include "game/data/item_manager.h"
#include "game/data/robo_part_infos.h"
#include "game/data/robo_static.h"
#include "game/lobby/lobby_shop_link.h"
#include "game/lobby/ui_decomposition_popup.h"
#include "game/lobby/ui_inventory.h"
#include "game/lobby/ui_lobby.h"
#include "game/robot/robo_status.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_popup.h"
#include "game/ui/widgets.h"

using Infos::RoboPartType;
using Infos::UIText;
using Infos::UseItemType;

namespace {

Infos::PlayerInfo& Account() { return Infos::PlayerInfo::Get(); }

// A label missing from the template is skipped, so callers can pass any reference without testing
// it.
void SetText(engine::Text* text, const std::string& value) {
    if (text) text->text = value;
}

// The old listeners go first, because set-up runs again for each item and each refresh; otherwise
// one click would also run the handlers of items shown earlier. An empty handler leaves the button
// with no action. Do not use this on the close and decomposition buttons, whose listeners are
// added once in OnCreated.
void SetButton(Qelt_Button* button, std::function<void()> handler) {
    if (!button) return;
    button->onClick.RemoveAllListeners();
    if (handler) button->onClick.AddListener(std::move(handler));
}

// The fraction is dropped when it is zero: 12.5 reads "12.5" and 12 reads "12".
std::string OneDecimal(float value) { return engine::Format("{0:0.#}", value); }

// The colour at index; an index outside the list is logged and gives white.
engine::Color ColorAt(const std::vector<engine::Color>& colors, long long index) {
    // The index stays signed until it has passed the range test, so a negative value is rejected
    // instead of wrapping to a huge position.
    if (index >= 0 && index < static_cast<long long>(colors.size())) return colors[static_cast<size_t>(index)];
    engine::Debug::LogError("ItemInfoPopup rarityColor: index " + std::to_string(index) + " outside its " +
                            std::to_string(colors.size()) + " colours");
    return engine::Color::white();
}

// Pairs the material a part consumes with the text key of that material's name. The arms differ:
// the left one uses weapon memory, the right one arm memory. Both pet types, and any type not
// listed, fall to pet memory.
std::pair<UseItemType, Infos::UIUseItemKey> MemoryOf(RoboPartType type) {
    switch (type) {
        case RoboPartType::Arm_Left: return {UseItemType::Memory_Weapon, Infos::UIUseItemKey::Memory_Weapon};
        case RoboPartType::Arm_Right: return {UseItemType::Memory_Arm, Infos::UIUseItemKey::Memory_Arm};
        case RoboPartType::Body: return {UseItemType::Memory_Body, Infos::UIUseItemKey::Memory_Body};
        case RoboPartType::Leg: return {UseItemType::Memory_Leg, Infos::UIUseItemKey::Memory_Leg};
        default: return {UseItemType::Memory_Pet, Infos::UIUseItemKey::Memory_Pet};
    }
}

// The first owned entry of the kind supplies the count; later entries of the same kind are not
// added. Null entries, other sorts of item and use items without a table record are passed over,
// and 0 means none is owned.
int64_t OwnedCount(UseItemType kind) {
    for (const auto& owned : Account().hasItemList) {
        const auto* use = owned ? owned->Get<Infos::UseItem>() : nullptr;
        if (use && use->info() && use->info()->useItemType == kind) return use->itemValue;
    }
    return 0;
}

// Gives null both for a null parent and for a name that is not found, so the caller needs one test
// only.
engine::SceneObject* ChildNamed(engine::Transform* at, const char* name) {
    engine::Transform* found = at ? at->Find(name) : nullptr;
    return found ? found->sceneObject() : nullptr;
}

}  // namespace

// Ties each name to the member that holds it, with odd spellings such as "specical" the same on
// both sides. State made at run time (addOptions, textHeight, itemElement, setUp_) is left out,
// since set-up and OnCreated fill it.
void ItemInfoPopup::DeclareFields(engine::FieldTable<ItemInfoPopup>& f) {
    f.Add("partInfoPanel", &ItemInfoPopup::partInfoPanel)
        .Add("itemName", &ItemInfoPopup::itemName)
        .Add("itemMaxLevel", &ItemInfoPopup::itemMaxLevel)
        .Add("itemContentLevel", &ItemInfoPopup::itemContentLevel)
        .Add("itemLevelText", &ItemInfoPopup::itemLevelText)
        .Add("itemLevel", &ItemInfoPopup::itemLevel)
        .Add("itemRarity", &ItemInfoPopup::itemRarity)
        .Add("partSetEffectParent", &ItemInfoPopup::partSetEffectParent)
        .Add("partSetEffect1_Text", &ItemInfoPopup::partSetEffect1_Text)
        .Add("partSetEffect1_On", &ItemInfoPopup::partSetEffect1_On)
        .Add("partSetEffect1_Off", &ItemInfoPopup::partSetEffect1_Off)
        .Add("partSetEffect2_Text", &ItemInfoPopup::partSetEffect2_Text)
        .Add("partSetEffect2_On", &ItemInfoPopup::partSetEffect2_On)
        .Add("partSetEffect2_Off", &ItemInfoPopup::partSetEffect2_Off)
        .Add("partSetEffect3_Text", &ItemInfoPopup::partSetEffect3_Text)
        .Add("partSetEffect3_On", &ItemInfoPopup::partSetEffect3_On)
        .Add("partSetEffect3_Off", &ItemInfoPopup::partSetEffect3_Off)
        .Add("itemDesc", &ItemInfoPopup::itemDesc)
        .Add("itemUpgradeCnt", &ItemInfoPopup::itemUpgradeCnt)
        .Add("itemUpgradeDesc", &ItemInfoPopup::itemUpgradeDesc)
        .Add("itemLevelUpCoinCost", &ItemInfoPopup::itemLevelUpCoinCost)
        .Add("basic_Option", &ItemInfoPopup::basic_Option)
        .Add("basic_Option_Parent", &ItemInfoPopup::basic_Option_Parent)
        .Add("special_Option", &ItemInfoPopup::special_Option)
        .Add("specical_Option_Parent", &ItemInfoPopup::specical_Option_Parent)
        .Add("specical_Option_Position", &ItemInfoPopup::specical_Option_Position)
        .Add("propertyDatas", &ItemInfoPopup::propertyDatas)
        .Add("itemElementParent", &ItemInfoPopup::itemElementParent)
        .Add("upgradeIcon", &ItemInfoPopup::upgradeIcon)
        .Add("okButton", &ItemInfoPopup::okButton)
        .Add("releaseButton", &ItemInfoPopup::releaseButton)
        .Add("levelUpButton", &ItemInfoPopup::levelUpButton)
        .Add("changeButton", &ItemInfoPopup::changeButton)
        .Add("decompositionButton_Part", &ItemInfoPopup::decompositionButton_Part)
        .Add("decompositionButton_Use", &ItemInfoPopup::decompositionButton_Use)
        .Add("levelUpBlockPanel", &ItemInfoPopup::levelUpBlockPanel)
        .Add("uiInven", &ItemInfoPopup::uiInven)
        .Add("fxUpgrade", &ItemInfoPopup::fxUpgrade)
        .Add("rarityColor", &ItemInfoPopup::rarityColor)
        .Add("memoryNormal", &ItemInfoPopup::memoryNormal)
        .Add("memoryRed", &ItemInfoPopup::memoryRed)
        .Add("partSetOn_Color", &ItemInfoPopup::partSetOn_Color)
        .Add("partSetOff_Color", &ItemInfoPopup::partSetOff_Color)
        .Add("useItemInfoPanel", &ItemInfoPopup::useItemInfoPanel)
        .Add("itemElementParent_Use", &ItemInfoPopup::itemElementParent_Use)
        .Add("itemName_Use", &ItemInfoPopup::itemName_Use)
        .Add("itemLevel_Use", &ItemInfoPopup::itemLevel_Use)
        .Add("itemDesc_Use", &ItemInfoPopup::itemDesc_Use)
        .Add("itemRarity_Use", &ItemInfoPopup::itemRarity_Use)
        .Add("backButton", &ItemInfoPopup::backButton)
        .Add("levelUpAnimations", &ItemInfoPopup::levelUpAnimations)
        .Add("ignoreClone", &ItemInfoPopup::ignoreClone);
}

// Runs the wiring that does not depend on the item shown. The height of the basic option line is
// measured here because ShowOptions multiplies it to place the special block; without that label
// it stays 0 and the block does not move down.
void ItemInfoPopup::OnCreated() {
    if (engine::Text* line = basic_Option.get())
        if (auto* rect = line->sceneObject()->rectTransform()) textHeight = rect->sizeDelta().y;
    // The template's close control.
    if (engine::Transform* close = transform()->Find("CloseButton"))
        if (auto* button = close->sceneObject()->GetComponent<engine::Button>()) button->onClick.AddListener([this] { Hide(); });
    // Both decomposition buttons share one handler, which reads itemElement at the moment of the
    // click, so it needs no new binding when another item is shown.
    if (Qelt_Button* button = decompositionButton_Part.get()) button->onClick.AddListener([this] { OnClickDecomposition(); });
    if (Qelt_Button* button = decompositionButton_Use.get()) button->onClick.AddListener([this] { OnClickDecomposition(); });
}

std::string ItemInfoPopup::HexRGBA(const engine::Color& color) {
    // Clamping before scaling keeps each channel within two hex digits: 0.5 becomes 127.5, rounds
    // to 128 and prints as 80, while 1.7 is cut to 1 and prints as FF.
    const auto byte = [](float channel) { return static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255)); };
    // Eight digits and the terminating zero.
    char text[9];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b), byte(color.a));
    return text;
}

// The screen's back button is disabled while the popup is open. Hide turns it on again, so closing
// the popup by any other way would leave it dead.
void ItemInfoPopup::Show() {
    sceneObject()->SetActive(true);
    if (engine::Button* back = backButton.get()) back->interactable = false;
}

// Undoes Show and removes the cell copies made by the set-up methods, from both panels, whichever
// was in use. The handlers that leave the popup come through here.
void ItemInfoPopup::Hide() {
    // The children are walked from last to first, so a removal cannot shift the ones still to be
    // visited.
    for (engine::Transform* parent : {itemElementParent.get(), itemElementParent_Use.get()})
        if (parent)
            for (int i = parent->childCount() - 1; i >= 0; --i) engine::Destroy(parent->GetChild(i)->sceneObject());
    ui_support::SetShown(fxUpgrade.get(), false);
    sceneObject()->SetActive(false);
    if (engine::Button* back = backButton.get()) back->interactable = true;
}

// ---- a robot part ----

void ItemInfoPopup::SetUpPopupRoboPartInfo(ItemElement* element, UIInventory* uiInventory, bool isRefresh,
                                           bool unActiveButtons) {
    // Shared by the first opening and by refreshes after a level-up. With isRefresh the popup is
    // taken to be open already: Show and the OK binding are skipped, and the changed numbers are
    // pulsed. A null or empty cell leaves the view untouched.
    if (!element || !element->item) return;
    auto part = std::dynamic_pointer_cast<Infos::RoboPart>(element->item);
    const Infos::RoboPartInfo* record = part ? part->info() : nullptr;
    // Everything below reads the table record, so an item that is not a part, or a part without a
    // record, is turned away before any widget changes.
    if (!record) {
        engine::Debug::LogError("ItemInfoPopup: " + element->item->itemName + " is no part with a table record");
        return;
    }
    // The equip state is switched off on the copy only; the inventory's own cell keeps its state.
    if (ItemElement* copy = element->CloneUISlot(itemElementParent.get(), false)) copy->SetEquipItem(false, 0);
    // The original cell is remembered here, not the copy; OnClickDecomposition hands it on later.
    itemElement = element;
    ui_support::SetShown(decompositionButton_Part.get(), false);

    std::vector<Action> actions;
    if (!isRefresh) {
        Show();
        ui_support::SetShown(partInfoPanel.get(), true);
        ui_support::SetShown(useItemInfoPanel.get(), false);
        if (uiInventory) {
            // The handler keeps references instead of raw pointers, so a cell destroyed before the
            // click is noticed; the popup then just closes.
            engine::Ref<ItemElement> shown(element);
            engine::Ref<UIInventory> inventory(uiInventory);
            SetButton(okButton.get(), [this, shown, inventory] {
                if (shown) shown->RoboPartAction(inventory.get());
                Hide();
            });
            // The new-item badge is hidden on the inventory's cell only when the account accepts
            // the check. Parts without the mark do not reach the account call.
            if (part->isMark && Account().CheckMarkItem(part)) {
                ui_support::SetShown(element->exclamMark.get(), false);
            }
        }
    }

    // Texts.
    const int grade = static_cast<int>(part->GetRoboPartRarity());
    // The level cap follows from rarity alone. It feeds the "/cap" label, the stat rows and the
    // refusal test below, which must agree with each other.
    const int cap = RoboStatic::GetPartRarityMaxLevel(part->GetRoboPartRarity());
    SetText(itemName.get(), record->Name_Entity ? record->Name_Entity->GetText() : part->itemName);
    SetText(itemDesc.get(), record->Desc_Entity ? record->Desc_Entity->GetText() : "");
    SetText(itemRarity.get(), "[" + Infos::NameOf(part->GetRoboPartRarity()) + "]");
    // The rarity's numeric value is the index into rarityColor, so the list has to follow the
    // order of the enum.
    const engine::Color gradeColor = ColorAt(rarityColor, grade);
    if (itemName) itemName->color = gradeColor;
    if (itemRarity) itemRarity->color = gradeColor;
    SetText(itemContentLevel.get(), std::to_string(part->itemLevel));
    SetText(itemLevel.get(), std::to_string(part->itemLevel));
    SetText(itemLevelText.get(), UITextTool::Get().GetUIText(UIText::LEVEL) + ":");
    SetText(itemMaxLevel.get(), "/" + std::to_string(cap));

    ShowPartSetBlock(*part);
    if (isRefresh && itemLevel)
        actions.push_back(GetRefreshAction(itemLevel->sceneObject()->GetComponent<engine::Animation>()));

    // Stat rows: now, and what the next level adds.
    if (engine::Transform* rows = propertyDatas.get())
        for (int i = 0; i < rows->childCount(); ++i) rows->GetChild(i)->sceneObject()->SetActive(false);
    // A scratch part with the same record and options stands for the next level; it is used for
    // comparison only and is not added to the account here. The cast is needed because the record
    // is held as const while the factory takes a plain pointer.
    std::shared_ptr<Infos::RoboPart> next =
        Infos::ItemManager::RoboPart_Create(false, const_cast<Infos::RoboPartInfo*>(record), part->itemOptions);
    // The level has to be raised before FillRarityStat, so that the stats filled in belong to the
    // level above.
    next->itemLevel = part->itemLevel + 1;
    if (Account().RoboPartInfos) Account().RoboPartInfos->FillRarityStat(*next);
    const bool maxLevel = part->itemLevel == cap;
    // The order of this table is the order of the rows on screen. Each entry holds the table's
    // base value and the rarity share at the current and the next level; the last field adds a
    // percent sign.
    const struct {
        UIText key;
        float base, now, then;
        bool percent;
    } stats[] = {
        {UIText::HP, record->hp, part->Rarity_Health, next->Rarity_Health, false},
        {UIText::ATK, record->atk, part->Rarity_Atk, next->Rarity_Atk, false},
        {UIText::ATK_SPD, record->atk_spd, part->Rarity_Atk_spd, next->Rarity_Atk_spd, false},
        {UIText::CRI, record->critical, part->Rarity_Critical, next->Rarity_Critical, true},
        {UIText::RECOVERY, record->recovery, part->Rarity_Recovery, next->Rarity_Recovery, true},
        {UIText::DEF_MELEE, record->def_melee, part->Rarity_Def_melee, next->Rarity_Def_melee, false},
        {UIText::DEF_RANGED, record->def_ranged, part->Rarity_Def_ranged, next->Rarity_Def_ranged, false},
        {UIText::EVASION, record->evasion, part->Rarity_Evasion, next->Rarity_Evasion, true},
        {UIText::MOVE_SPD, record->move_spd, part->Rarity_Move_spd, next->Rarity_Move_spd, false},
    };
    int dataCount = 0;
    for (const auto& stat : stats) {
        // A stat with a zero base takes no row, even if its rarity share is not zero. The counter
        // moves only for stats that are shown, so the rows stay without gaps.
        if (stat.base == 0) continue;
        // Base and current share are summed, and only the growth is given as the next value. With
        // base 100, share 20 now and 25 at the next level, the row reads "+120 (+5)".
        SetPropertyData(dataCount, maxLevel, isRefresh ? &actions : nullptr,
                        "-" + UITextTool::Get().GetUIText(stat.key), OneDecimal(stat.now + stat.base),
                        OneDecimal(stat.then - stat.now), stat.percent);
    }

    ShowOptions(*part);
    if (SelectSprtieArr* icon = upgradeIcon.get()) icon->SelectSprtie(static_cast<int>(record->partType));

    // The next level's cost: the row at the level, the last row past the table.
    SetUp now;
    now.element = element;
    now.inventory = uiInventory;
    now.part = part;
    const auto [memoryType, memoryName] = MemoryOf(record->partType);
    now.memoryType = memoryType;
    const Infos::C_User_01_UpgradeCost* costs = Account().UpgradeCostInfos.get();
    // Without cost rows the view is still drawn, but hasCost stays false and forces the level-up
    // to be refused.
    const bool hasCost = costs && !costs->Entities_PartUpgrade.empty();
    if (hasCost) {
        const auto& rows = costs->Entities_PartUpgrade;
        // The level is used directly as the row index and held inside the table: with 10 rows,
        // level 3 reads row 3, level 12 reads row 9 and a negative level reads row 0.
        now.cost = rows[std::min(static_cast<size_t>(std::max(0, part->itemLevel)), rows.size() - 1)];
    } else {
        engine::Debug::LogError("ItemInfoPopup: no part upgrade-cost rows");
    }
    now.ownedMemory = OwnedCount(memoryType);
    SetText(itemUpgradeCnt.get(), "X" + std::to_string(now.cost.memory));
    SetText(itemLevelUpCoinCost.get(), "X" + std::to_string(now.cost.coin));
    // Shows the amount needed and, in brackets, the amount owned, coloured by whether it is
    // enough: with 5 needed and 3 owned, the 3 appears in memoryRed.
    SetText(itemUpgradeDesc.get(),
            engine::Format("{0} X {1} (<color=#{2}>{3}</color>)", UITextTool::Get().GetUIUseItemText(memoryName),
                           now.cost.memory, HexRGBA(now.ownedMemory < now.cost.memory ? memoryRed : memoryNormal),
                           now.ownedMemory));

    // Buttons.
    const bool pet = record->partType == RoboPartType::Pet1 || record->partType == RoboPartType::Pet2;
    // Only a pet that is not a basic part can be taken off, and only when there is an inventory to
    // do it.
    const bool canRelease = pet && !record->basicPart && uiInventory;
    // Cleared even when nothing new is bound, since the same button served the part shown before.
    SetButton(releaseButton.get(), nullptr);
    if (canRelease) {
        engine::Ref<UIInventory> inventory(uiInventory);
        engine::Ref<ItemElement> shown(element);
        SetButton(releaseButton.get(), [inventory, shown] {
            if (inventory) inventory->ReleaseItem(shown.get());
        });
    }
    const Infos::User* user = Account().user.get();
    // One failed condition is enough to refuse. The part must be below both its rarity cap and the
    // user's level: a level 10 part of a level 10 user is refused even if the cap is 20.
    // RefuseLevelUp later works out which reason to show.
    const bool refused = !hasCost || now.ownedMemory < now.cost.memory || !user || user->Gold < now.cost.coin ||
                         part->itemLevel >= cap || part->itemLevel >= Account().CalculationUserLevel();
    // Stays clickable even when refused, because the click is what explains the refusal. This also
    // ends the lock that OnClickLevelUp sets while a request is running.
    if (Qelt_Button* button = levelUpButton.get()) button->interactable = true;
    ui_support::SetShown(levelUpBlockPanel.get(), refused);
    // Kept for OnClickLevelUp, which passes it to the failure path; it has to match the part the
    // button is bound to.
    setUp_ = now;
    if (refused) {
        SetButton(levelUpButton.get(), [this, now] { RefuseLevelUp(now); });
    } else {
        SetButton(levelUpButton.get(), [this, now] {
            OnClickLevelUp(now.part, now.cost.coin, now.memoryType, now.cost.memory, now.element.get());
        });
    }
    SetButton(changeButton.get(), nullptr);
    // Equipped parts offer change, and release where allowed; parts not equipped offer OK instead.
    ui_support::SetShown(changeButton.get(), part->equipItem);
    if (part->equipItem) {
        engine::Ref<ItemElement> shown(element);
        SetButton(changeButton.get(), [this, shown] { OnClickChangeButton(shown.get()); });
    }
    ui_support::SetShown(releaseButton.get(), part->equipItem && canRelease);
    ui_support::SetShown(okButton.get(), !part->equipItem);
    // A part that belongs to one of the account's part sets cannot be decomposed from here.
    ui_support::SetShown(decompositionButton_Part.get(), !Account().IsHasPartSet(part->instanceID));
    // Started after all texts are written, so the pulses play over the new values.
    if (isRefresh) StartRoutine(RefreshActionRoutine(std::move(actions)), "RefreshActionRoutine");
    // Comes last because it overrides the visibility chosen above; earlier, the lines before it
    // would show the buttons again.
    if (unActiveButtons)
        for (Qelt_Button* button : {changeButton.get(), releaseButton.get(), levelUpButton.get(), okButton.get(),
                                    decompositionButton_Part.get()})
            ui_support::SetShown(button, false);
}

// The block is hidden first and shown only once a matching row is found, so every early return
// leaves no trace of the part shown before.
void ItemInfoPopup::ShowPartSetBlock(const Infos::RoboPart& part) {
    ui_support::SetShown(partSetEffectParent.get(), false);
    const Infos::RoboPartInfo* record = part.info();
    Infos::PlayerInfo& player = Account();
    if (!record || record->partsetType == Infos::PartSetType::None || !player.RoboPartInfos) return;
    // All three labels are required here because the loop at the end uses them without further
    // tests.
    if (!partSetEffect1_Text || !partSetEffect2_Text || !partSetEffect3_Text) return;
    const Infos::PartSetInfo* row = nullptr;
    // The search does not stop at a match, so if two rows share a set type the later one is used.
    for (const Infos::PartSetInfo& candidate : player.RoboPartInfos->datas.Entities_PartSetInfos)
        if (candidate.partsetType == record->partsetType) row = &candidate;
    if (!row) return;
    ui_support::SetShown(partSetEffectParent.get(), true);
    UITextTool& texts = UITextTool::Get();
    const std::string effect1 = engine::Format(texts.GetUIText(UIText::PARTSET_EFFECT1), row->commonStatUp);
    // An empty string marks an effect the set does not have: the second needs a pilot name, the
    // third a value above zero. The loop below hides label and marks for an empty text.
    const std::string effect2 =
        row->effect1_PilotName.empty()
            ? ""
            : engine::Format(texts.GetUIText(UIText::PARTSET_EFFECT2),
                             texts.GetPilotText(row->effect1_PilotName, Infos::UIPilotText::PilotName),
                             texts.GetStatText(row->effect1_Type) + " " + OneDecimal(row->effect1_Value));
    const std::string effect3 = row->effect2_Value > 0
                                    ? engine::Format(texts.GetUIText(UIText::PARTSET_EFFECT3),
                                                     texts.GetStatText(row->effect2_Type) + " " +
                                                         OneDecimal(row->effect2_Value))
                                    : "";
    // Set effects count as active only when this part is equipped and the current sets are
    // complete, so a spare part of the same set shows them as off. The second effect also needs
    // the named pilot to be the current one.
    const bool complete = part.equipItem && RoboStatus::IsSet(player.currentPartSets);
    const bool pilotBonus = complete && player.currentPilot && player.currentPilot->PilotName() == row->effect1_PilotName;
    // The texts are held by reference, so the three strings above must outlive this array.
    const struct {
        engine::Text* text;
        const std::string& value;
        engine::SceneObject *on, *off;
        bool active, offShown;
    } effects[] = {
        {partSetEffect1_Text.get(), effect1, partSetEffect1_On.get(), partSetEffect1_Off.get(), complete, !complete},
        {partSetEffect2_Text.get(), effect2, partSetEffect2_On.get(), partSetEffect2_Off.get(), pilotBonus, !pilotBonus},
        {partSetEffect3_Text.get(), effect3, partSetEffect3_On.get(), partSetEffect3_Off.get(), complete, !complete},
    };
    for (const auto& effect : effects) {
        effect.text->text = effect.value;
        ui_support::SetShown(effect.text, !effect.value.empty());
        // An active effect shows the on mark and an inactive one the off mark. With no text
        // neither appears, whatever the active flag says.
        const bool on = effect.active && !effect.value.empty();
        ui_support::SetShown(effect.on, on);
        ui_support::SetShown(effect.off, effect.offShown && !effect.value.empty());
        effect.text->color = on ? partSetOn_Color : partSetOff_Color;
    }
}

// Rebuilds the option lines from nothing: lines of the previous call are destroyed, then one is
// cloned per option from the basic or the special prototype.
void ItemInfoPopup::ShowOptions(const Infos::RoboPart& part) {
    for (const engine::Ref<engine::Text>& line : addOptions)
        if (line) engine::Destroy(line->sceneObject());
    addOptions.clear();
    int d = 1;
    bool first = true;
    // value_or returns its own vector, which the loop keeps alive to the end, so the options can
    // be read by reference. A part without options gives an empty list and d stays 1.
    for (const Infos::ItemOption& option : part.GetPartOption().value_or(std::vector<Infos::ItemOption>{})) {
        // Keys below 301 go to the basic list, the rest to the special one. Options ordered basic,
        // basic, special give d = 2.
        const bool basic = static_cast<int>(option.Key) < 301;
        // Counted as the screen always counted it: 1, plus each basic option after the first option.
        if (!first && basic) ++d;
        first = false;
        engine::Text* prototype = basic ? basic_Option.get() : special_Option.get();
        engine::Transform* parent = basic ? basic_Option_Parent.get() : specical_Option_Parent.get();
        if (!prototype) continue;
        engine::SceneObject* made = engine::Instantiate(prototype->sceneObject(), parent);
        // The prototype is hidden at the end of each call, so a clone may start hidden and has to
        // be switched on.
        made->SetActive(true);
        ui_support::AttachAt(made->transform(), parent);
        auto* line = made->GetComponent<engine::Text>();
        line->text = option.GetOptionText();
        addOptions.emplace_back(line);
    }
    ui_support::SetShown(basic_Option.get(), false);
    ui_support::SetShown(special_Option.get(), false);
    if (engine::Transform* block = specical_Option_Position.get()) {
        const engine::Vector3 at = block->localPosition();
        block->SetLocalPosition({at.x, kOptionBlockTop - textHeight * d, at.z});
    }
}

// Fills the next unused stat row and advances the caller's counter. The rows already exist in the
// template; the part set-up switches them all off beforehand and this turns on those in use.
void ItemInfoPopup::SetPropertyData(int& dataCount, bool maxLevel, std::vector<Action>* refreshActions,
                                    const std::string& propertyName, const std::string& propertyData,
                                    const std::string& nextPropertyData, bool percentSign) {
    engine::Transform* rows = propertyDatas.get();
    // The counter still moves when a row is missing, so each further stat is logged under its own
    // number.
    if (!rows || dataCount >= rows->childCount()) {
        engine::Debug::LogError("ItemInfoPopup: no stat row " + std::to_string(dataCount));
        ++dataCount;
        return;
    }
    engine::Transform* row = rows->GetChild(dataCount);
    row->sceneObject()->SetActive(true);
    const std::string percent = percentSign ? "%" : "";
    engine::SceneObject* name = ChildNamed(row, "Text_Property");
    engine::SceneObject* data = ChildNamed(row, "Text_Data");
    if (auto* text = name ? name->GetComponent<engine::Text>() : nullptr) text->text = propertyName;
    if (auto* text = data ? data->GetComponent<engine::Text>() : nullptr) {
        text->text = "+" + propertyData + percent;
        // At the cap there is no next level, so the bracket is left out; below it a percent stat
        // reads like "+12.5% (+0.5%)".
        if (!maxLevel)
            text->text += std::string(" (<color=#") + kNextLevelColor + ">+" + nextPropertyData + percent + "</color>)";
    }
    if (refreshActions && data) refreshActions->push_back(GetRefreshAction(data->GetComponent<engine::Animation>()));
    ++dataCount;
}

// Wraps the animation in an action that tests its target when run. A null target, or one destroyed
// while earlier pulses play, makes the action do nothing.
ItemInfoPopup::Action ItemInfoPopup::GetRefreshAction(engine::Animation* target) {
    engine::Ref<engine::Animation> animation(target);
    return [animation] {
        if (animation) animation->Play();
    };
}

// Takes the list by value because the routine goes on after its caller has returned and must own
// the actions. They run in order, kPulseSeconds apart: four actions start at 0, 0.15, 0.30 and
// 0.45 seconds.
engine::Routine ItemInfoPopup::RefreshActionRoutine(std::vector<Action> actions) {
    for (size_t i = 0; i < actions.size(); ++i) {
        if (actions[i]) actions[i]();
        co_await engine::WaitForSeconds(kPulseSeconds);
    }
}

// ---- level-up ----

void ItemInfoPopup::RefuseLevelUp(const SetUp& setUp) {
    // Gives one reason, the first that applies: user level, rarity cap, missing cost table
    // (silent), material, then gold. If both material and gold are short, only the material is
    // mentioned. Levels and gold are read at the click, while cost and owned material come from
    // the snapshot.
    const std::shared_ptr<Infos::RoboPart>& part = setUp.part;
    if (!part) return;
    Infos::PlayerInfo& player = Account();
    UILobby* lobby = player.LobbyUI;
    UITextTool& texts = UITextTool::Get();
    const auto say = [lobby, &texts](UIText key) {
        if (lobby) lobby->PushPopUpText(texts.GetUIText(key));
    };
    const int cap = RoboStatic::GetPartRarityMaxLevel(part->GetRoboPartRarity());
    if (part->itemLevel >= player.CalculationUserLevel()) return say(UIText::PARTLVUP_CHECK1);
    if (part->itemLevel >= cap) return say(UIText::PARTLVUP_CHECK2);
    const Infos::C_User_01_UpgradeCost* costs = player.UpgradeCostInfos.get();
    if (!costs || costs->Entities_PartUpgrade.empty()) return;  // logged at set-up
    if (setUp.ownedMemory < setUp.cost.memory) return say(UIText::PARTLVUP_CHECK3);
    // With enough gold at the time of the click no reason is left to report, so nothing is shown.
    if (!player.user || player.user->Gold >= setUp.cost.coin) return;
    engine::Ref<ItemInfoPopup> self(this);
    // Copied because the argument belongs to the button's handler, which the next set-up replaces,
    // while the dialog's answer may come later.
    const SetUp kept = setUp;
    UIPopUp::Create(texts.GetUIText(UIText::NONE_GOLD), texts.GetUIText(UIText::NEED_STORE3), "", [self, kept] {
        UILobby* shown = Account().LobbyUI;
        if (!self || !shown || !kept.element) return;
        if (UIInventory* inventory = self->uiInven.get()) inventory->isKeepScrollPos = true;
        // The list and the part's id are kept instead of the cell, since the cell may have been
        // rebuilt by the time the shop is left.
        engine::Ref<engine::Transform> parent(kept.element->transform()->parent());
        const std::string id = kept.part->instanceID;
        // Read before the shop tab is opened, as it is the tab to return to.
        const int back = shown->currentIdx;
        engine::Ref<UILobby> lobbyRef(shown);
        engine::Ref<UIInventory> inventory = kept.inventory;
        OpenShopTab(*shown, 2, [self, lobbyRef, back, parent, id, inventory] {
            // The earlier tab is brought back before the search, so the part is looked up in the
            // list as it stands after the return.
            if (lobbyRef) lobbyRef->OnClickTab(back);
            if (!self || !parent) return;
            ItemElement* found = nullptr;
            for (int i = 0; i < parent->childCount() && !found; ++i) {
                auto* cell = parent->GetChild(i)->sceneObject()->GetComponent<ItemElement>();
                if (cell && cell->item && cell->item->instanceID == id) found = cell;
            }
            if (!found) return;
            // An equipment slot holding the same part takes precedence over the list cell, but the
            // slots are looked at only after the list has given a match.
            if (inventory)
                for (const engine::Ref<ItemElement>& slot : inventory->CharEquipSlots)
                    if (slot && slot->item && slot->item->instanceID == id) found = slot.get();
            // Opened as a first showing, not a refresh, so that Show runs and the OK button is
            // bound again.
            self->SetUpPopupRoboPartInfo(found, inventory.get(), false, false);
        });
    }, nullptr);
}

// Sends the level-up and locks the button until the outcome is known, so a second click cannot
// send another. Each outcome reaches the part set-up, which lifts the lock, provided the popup and
// the cell still exist.
void ItemInfoPopup::OnClickLevelUp(const std::shared_ptr<Infos::RoboPart>& part, int spendCoin,
                                   UseItemType memoryType, int spendMemory, ItemElement* element) {
    if (Qelt_Button* button = levelUpButton.get()) button->interactable = false;
    ui_support::SetShown(levelUpBlockPanel.get(), true);
    engine::Ref<ItemInfoPopup> self(this);
    engine::Ref<ItemElement> shown(element);
    // A local copy is needed: the failure path runs set-up again, which overwrites setUp_ and
    // replaces the handler this call came from.
    const SetUp now = setUp_;
    const bool sent = Infos::PartLevelUp(
        Account(), part, spendCoin, memoryType, spendMemory,
        [self, shown] {
            if (!self || !shown) return;
            // The cell is brought up to date before the popup is, because the set-up clones it.
            shown->Init();
            if (UILobby* lobby = Account().LobbyUI) lobby->RefreshResourcesTab();
            if (UIInventory* inventory = self->uiInven.get()) inventory->RefreshInfo();
            // Switching the effect off and on restarts it when it is still showing from the
            // previous level-up.
            ui_support::SetShown(self->fxUpgrade.get(), false);
            ui_support::SetShown(self->fxUpgrade.get(), true);
            self->SetUpPopupRoboPartInfo(shown.get(), self->uiInven.get(), true, false);
        },
        [self, now] {
            if (self) self->LevelUpFailed(now, true);
        });
    // A request that was not sent redraws the popup at once, without the toast that a failed reply
    // gets.
    if (!sent) LevelUpFailed(now, false);
}

void ItemInfoPopup::LevelUpFailed(const SetUp& setUp, bool toast) {
    // A failure that arrives after the popup was closed, or after its cell was destroyed, is
    // dropped; a refresh does not reopen the popup.
    if (!sceneObject()->activeSelf() || !setUp.element) return;
    if (toast)
        UIToastMessage::Create(nullptr, UITextTool::Get().GetUIText(UIText::TRY), UILobby::kToastSeconds, true);
    setUp.element->Init();
    SetUpPopupRoboPartInfo(setUp.element.get(), setUp.inventory.get(), true, false);
}

// ---- the other actions ----

void ItemInfoPopup::OnClickChangeButton(ItemElement* element) {
    // Closing first does no harm to element, which is the inventory's cell and not one of the
    // copies that Hide destroys.
    Hide();
    UIInventory* inventory = uiInven.get();
    if (!inventory || !element || !element->item) return;
    const auto* part = element->item->Get<Infos::RoboPart>();
    const RoboPartType type = part && part->info() ? part->info()->partType : RoboPartType::End;
    // For a pet the slot comes from the cell's petType and not from the record, so the change
    // applies to the slot the pet sits in. An item that is no part with a record passes End.
    inventory->OnChangeEquipRoboPart(type == RoboPartType::Pet1 || type == RoboPartType::Pet2 ? element->petType : type);
}

// Acts on the cell that the last set-up stored. When the popup it opens reports back, the
// resources and the inventory are refreshed before this view closes.
void ItemInfoPopup::OnClickDecomposition() {
    if (!UIDecompositionPopUp::Create) {
        engine::Debug::LogError("ItemInfoPopup: the popup UIDecompositionPopUp is missing");
        return;
    }
    engine::Ref<ItemInfoPopup> self(this);
    UIDecompositionPopUp::Create(itemElement.get(), rarityColor, [self] {
        if (!self) return;
        if (UILobby* lobby = Account().LobbyUI) lobby->RefreshResourcesTab();
        if (UIInventory* inventory = self->uiInven.get()) inventory->Refresh(true, false, true, false);
        self->Hide();
    });
}

// ---- a use item ----

void ItemInfoPopup::SetUpPopupUseItemInfo(ItemElement* element) {
    // Has no refresh mode: each call opens the popup and switches from the part panel to the use
    // item panel.
    if (!element || !element->item) return;
    for (const engine::Ref<engine::Animation>& animation : levelUpAnimations)
        if (animation) animation->Sample();
    ItemElement* copy = element->CloneUISlot(itemElementParent_Use.get(), false);
    // Unlike the part set-up, this stores the copy, so decomposition works on the copy and the
    // reference is valid only until Hide destroys it.
    itemElement = copy;
    Show();
    ui_support::SetShown(partInfoPanel.get(), false);
    ui_support::SetShown(useItemInfoPanel.get(), true);
    ui_support::SetShown(decompositionButton_Use.get(), false);
    const std::shared_ptr<Infos::Item>& item = element->item;
    // Items that are only on display do not reach the account's check. The badge is hidden on both
    // cells because the copy was made before the check.
    if (item->isMark && !item->isOnlyShow && Account().CheckMarkItem(item)) {
        if (copy) ui_support::SetShown(copy->exclamMark.get(), false);
        ui_support::SetShown(element->exclamMark.get(), false);
    }
    const auto* use = item->Get<Infos::UseItem>();
    const Infos::UseItemInfo* record = use ? use->info() : nullptr;
    SetText(itemName_Use.get(), record && record->Name_Entity ? record->Name_Entity->GetText() : item->itemName);
    SetText(itemDesc_Use.get(), record && record->Desc_Entity ? record->Desc_Entity->GetText() : "");
    // The rank option decides the grade shown; its value serves both as the pilot rank and as the
    // index of the colour. Without one the label is hidden and the name gets the first colour, so
    // the previous item's colour does not remain.
    if (const Infos::ItemOption* rank = item->FindOptionKey(Infos::ItemOptionKey::Rank)) {
        ui_support::SetShown(itemRarity_Use.get(), true);
        SetText(itemRarity_Use.get(), "[" + Infos::NameOf(static_cast<Infos::PilotRank>(rank->Value)) + "]");
        const engine::Color color = ColorAt(rarityColor, rank->Value);
        if (itemName_Use) itemName_Use->color = color;
        if (itemRarity_Use) itemRarity_Use->color = color;
    } else {
        ui_support::SetShown(itemRarity_Use.get(), false);
        if (itemName_Use && !rarityColor.empty()) itemName_Use->color = rarityColor[0];
    }
    // Without a record the type is None, which also keeps decomposition hidden.
    const UseItemType type = record ? record->useItemType : UseItemType::None;
    ui_support::SetShown(decompositionButton_Use.get(), type == UseItemType::Resume || type == UseItemType::IDCard);
    SetText(itemLevel_Use.get(), "X " + std::to_string(item->itemValue));
}
