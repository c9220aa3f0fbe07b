/*
 * Fills the inventory grid from the account's items, mirrors the equipped robot parts into six
 * slots, and shows the pilot, the stats and the part sets. SetUpItemElement is the centre: it
 * compares owned parts with the account's current set, and what is not equipped goes to
 * CurrentItemList, which the grid and the empty panel follow. Equipping and releasing hand the
 * change to the lobby robot, or to the account when there is no robot, and then rebuild the grid
 * from the changed set. Answers from popups and from the set switch arrive later, so their
 * callbacks first test that the screen still exists. Dragging on the preview turns that same
 * robot.
 */
#include "game/lobby/ui_inventory.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/text_format.h"
#include "engine/input/input.h"
#include "engine/ui/ui_raycast.h"
#include "game/account/player_info.h"
#include "game/data/robo_part_infos.h"
#include "game/framework/sound_manager.h"
#include "game/lobby/item_info_popup.h"
#include "game/lobby/lobby_shop_link.h"
#include "game/lobby/ui_lobby.h"
#include "game/lobby/ui_pilot_change.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_element.h"
#include "game/ui/ui_popup.h"
#include "game/ui/widgets.h"

using Infos::ItemType;
using Infos::RoboPartType;
using Infos::UIText;

namespace {

Infos::PlayerInfo& Account() { return Infos::PlayerInfo::Get(); }

// Gives End for an item that is no robot part or has no info row, so callers can compare the
// result without testing the item first.
RoboPartType PartTypeOf(const Infos::Item& item) {
    const auto* part = item.Get<Infos::RoboPart>();
    const Infos::RoboPartInfo* info = part ? part->info() : nullptr;
    return info ? info->partType : RoboPartType::End;
}

// Pet parts carry Pet1; Pet2 exists only as a slot of the robot.
RoboPartType AsPartType(RoboPartType slot) { return slot == RoboPartType::Pet2 ? RoboPartType::Pet1 : slot; }

// An item without a rank option counts as 0, so the rarity sort puts it behind every item with a
// positive rank.
long long RankValue(const Infos::Item& item) {
    const Infos::ItemOption* rank = item.FindOptionKey(Infos::ItemOptionKey::Rank);
    return rank ? rank->Value : 0;
}

// Weapon and Arm are the two arms of the robot: FilterPartType maps them to the left and the right
// one, and only Arm borrows the arm caption here. A sort not listed is captioned ALL.
UIText CaptionOf(UIInventory::ItemSortType sort) {
    using S = UIInventory::ItemSortType;
    switch (sort) {
        case S::Rarity: return UIText::RANK;
        case S::Level: return UIText::LEVEL;
        case S::Weapon: return UIText::WEPON;
        case S::Arm: return UIText::RIGHT_ARM;
        case S::Body: return UIText::BODY;
        case S::Leg: return UIText::LEG;
        case S::Pet: return UIText::SUB;
        default: return UIText::ALL;
    }
}

// End means that no part type leads, which is the answer for All, Rarity and Level; GetSortItems
// then skips the ordering by part type.
RoboPartType FilterPartType(UIInventory::ItemSortType sort) {
    using S = UIInventory::ItemSortType;
    switch (sort) {
        case S::Weapon: return RoboPartType::Arm_Left;
        case S::Arm: return RoboPartType::Arm_Right;
        case S::Body: return RoboPartType::Body;
        case S::Leg: return RoboPartType::Leg;
        case S::Pet: return RoboPartType::Pet1;
        default: return RoboPartType::End;
    }
}

std::string FormatStat(const char* pattern, float value) { return engine::Format(pattern, value); }

// Labels may be left unassigned in the scene, so a missing one is passed over and callers need no
// test of their own.
void SetText(engine::Text* text, const std::string& value) {
    if (text) text->text = value;
}

}  // namespace

// The slot buttons and the lobby robot are not declared here because OnCreated finds them itself,
// by child name and by tag.
void UIInventory::DeclareFields(engine::FieldTable<UIInventory>& f) {
    f.Add("uiPilot", &UIInventory::uiPilot)
        .Add("itemElement_Proto", &UIInventory::itemElement_Proto)
        .Add("itemSlot", &UIInventory::itemSlot)
        .Add("inventoryTabs", &UIInventory::inventoryTabs)
        .Add("charEquipParent", &UIInventory::charEquipParent)
        .Add("pilotImage", &UIInventory::pilotImage)
        .Add("pilotLv", &UIInventory::pilotLv)
        .Add("pilotRank", &UIInventory::pilotRank)
        .Add("pilotRankSprites", &UIInventory::pilotRankSprites)
        .Add("atkText", &UIInventory::atkText)
        .Add("hpText", &UIInventory::hpText)
        .Add("emptyItemPanel", &UIInventory::emptyItemPanel)
        .Add("filterPopUp", &UIInventory::filterPopUp)
        .Add("filterAni", &UIInventory::filterAni)
        .Add("filterText", &UIInventory::filterText)
        .Add("gridScrollList", &UIInventory::gridScrollList)
        .Add("setButtons", &UIInventory::setButtons)
        .Add("setButtonEffect", &UIInventory::setButtonEffect)
        .Add("buttonSetSprites", &UIInventory::buttonSetSprites)
        .Add("statPanel_Animator", &UIInventory::statPanel_Animator)
        .Add("statTexts", &UIInventory::statTexts)
        .Add("pilot_SetUpIcon", &UIInventory::pilot_SetUpIcon)
        .Add("arm_SetUpIcon", &UIInventory::arm_SetUpIcon)
        .Add("body_SetUpIcon", &UIInventory::body_SetUpIcon)
        .Add("leg_SetUpIcon", &UIInventory::leg_SetUpIcon)
        .Add("uiTab", &UIInventory::uiTab)
        .Add("robopartFilters", &UIInventory::robopartFilters)
        .Add("uiLobby", &UIInventory::uiLobby)
        .Add("itemInfoPopup", &UIInventory::itemInfoPopup);
}

// ---- lifecycle ----

void UIInventory::OnCreated() {
    // Without an object tagged Player the reference stays empty, and the screen still works:
    // ChangeRoboPart and ReleaseItem then write to the account's set directly.
    if (engine::SceneObject* tagged = engine::SceneObject::FindWithTag("Player"))
        lobbyPlayer = tagged->GetComponent<RoboPlayer>();
    if (RoboPlayer* robot = lobbyPlayer.get()) robot->LobbyPlayerInit();
    if (engine::Transform* parent = charEquipParent.get()) {
        // A slot is known by its object's name alone, so renaming a child can unbind it. Children
        // without a button or with a name GetSlotType does not know are skipped, and their entry
        // in charEquipElements stays empty.
        for (int i = 0; i < parent->childCount(); ++i) {
            engine::SceneObject* child = parent->GetChild(i)->sceneObject();
            auto* button = child->GetComponent<Qelt_Button>();
            const RoboPartType slot = GetSlotType(child->name());
            if (!button || slot == RoboPartType::End) continue;
            charEquipElements[static_cast<int>(slot)] = button;
            // The listener keeps its own copy of the name, because it runs long after this loop
            // has ended.
            const std::string name = child->name();
            button->onClick.AddListener([this, name] { OnClickSlot(name); });
        }
    }
    // The buttons the lobby scene lays out by name: the filter button and list, and the pilot change.
    const auto bind = [this](const std::string& path, std::function<void()> action) {
        // A path that is absent, or whose object has no button, is passed over without a message;
        // the screen then opens without that control.
        engine::Transform* found = transform()->Find(path);
        if (auto* button = found ? found->sceneObject()->GetComponent<engine::Button>() : nullptr)
            button->onClick.AddListener(std::move(action));
    };
    bind("Filter", [this] { OnClickFilter(); });
    bind("Pilot/ChangePilot", [this] { OnClickChangePilot(); });
    // The position in this list is cast to ItemSortType in OnClickFilterElement, so the order must
    // follow that enum. "Level", for instance, stands at index 2 and its button passes 2.
    static const char* const kFilterNames[] = {"All", "Rarity", "Level", "Weapon", "Arm", "Body", "Leg", "Pet"};
    for (int sort = 0; sort < static_cast<int>(std::size(kFilterNames)); ++sort)
        bind(std::string("FilterPanel/Filter_") + kFilterNames[sort], [this, sort] { OnClickFilterElement(sort); });
    // The preview gets the robot found above, so this has to come after the lookup by tag.
    if (engine::Transform* preview = transform()->Find("Preview"))
        if (auto* turning = preview->sceneObject()->GetComponent<InventoryRenderImage>()) turning->lobbyPlayer = lobbyPlayer;
    // The button's position is the index of the part set it selects. Empty entries are skipped
    // without shifting the later ones.
    for (size_t i = 0; i < setButtons.size(); ++i) {
        engine::Transform* set = setButtons[i].get();
        if (auto* button = set ? set->sceneObject()->GetComponent<engine::Button>() : nullptr)
            button->onClick.AddListener([this, i] { OnClickSetButton(static_cast<int>(i)); });
    }
}

void UIInventory::OnStart() {
    // The tab's position is cast to ItemTab, and buttons past the third get no listener. A tap
    // asks for the All sort unforced: on the open tab it does nothing when All is already chosen,
    // but with Level chosen it rebuilds the grid unsorted.
    for (size_t i = 0; i < inventoryTabs.size() && i < 3; ++i) {
        if (Qelt_Button* tab = inventoryTabs[i].get()) {
            const auto shown = static_cast<ItemTab>(i);
            tab->onClick.AddListener([this, shown] { SetUpItemElement(shown, ItemSortType::All, false, false, false, true); });
        }
    }
    RefreshSet();
}

void UIInventory::OnDisabled() {
    // Stops the voice with the screen, so a line still being spoken does not run on after it is
    // disabled.
    if (engine::SceneObject* sounds = engine::SceneObject::Find("SoundManager"))
        if (auto* manager = sounds->GetComponent<Managers::SoundManager>()) manager->StopPilotVoice();
}

void UIInventory::Show(bool flag) {
    UIBase::Show(flag);
    if (!flag) return;
    // What the last visit left open is closed before anything is rebuilt: the popup, the filter
    // list and the part-change mode. Hiding has returned by now and touches none of this.
    if (ItemInfoPopup* popup = itemInfoPopup.get()) popup->Hide();
    HideFilterPopup();
    EndChangePartMode();
    ChangePilotSlot();
    // isKeepScrollPos serves one showing only. It is read here and lowered below, so the next
    // showing starts at the top unless it is raised again.
    Refresh(isKeepScrollPos, true, true, true);
    RefreshInfo();
    isKeepScrollPos = false;
}

UILobby* UIInventory::Lobby() {
    // Taken from the account on first need and then kept. The result is null while the account has
    // no lobby, so callers must test it.
    if (!uiLobby) {
        if (UILobby* lobby = Account().LobbyUI) uiLobby = lobby;
    }
    return uiLobby.get();
}

int UIInventory::CurrentSetIndex() const {
    const Infos::User* record = Account().user.get();
    // Without a user record the first set is assumed, so the index is usable before the account is
    // loaded.
    return record ? record->CurrentpartsetIDX : 0;
}

// ---- the grid ----

RoboPartType UIInventory::GetSlotType(const std::string& name) {
    const auto has = [&name](const char* part) { return name.find(part) != std::string::npos; };
    // The match is by substring and is case-sensitive, and the first test that fits wins: a name
    // holding both "Body" and "Arm" is the body slot. The weapon is the left arm, while "Arm"
    // alone means the right one.
    if (has("Weapon")) return RoboPartType::Arm_Left;
    if (has("Body")) return RoboPartType::Body;
    if (has("Arm")) return RoboPartType::Arm_Right;
    if (has("Leg")) return RoboPartType::Leg;
    if (has("Pet1")) return RoboPartType::Pet1;
    if (has("Pet2")) return RoboPartType::Pet2;
    return RoboPartType::End;
}

// Builds a rank for each part type, with the chosen type first and the others in enum order behind
// it. For type 2 the result is {1, 2, 0, 3, 4}: types 0 and 1 take 1 and 2, type 2 takes 0, and
// types 3 and 4 take 3 and 4.
std::array<int, 5> UIInventory::RoboPartIdx(RoboPartType first) {
    std::array<int, 5> rank{};
    const int head = static_cast<int>(AsPartType(first));
    int next = 1;
    for (int type = 0; type < 5; ++type) rank[type] = type == head ? 0 : next++;
    return rank;
}

std::vector<UIInventory::ItemPtr> UIInventory::GetSortItems(ItemTab tab, ItemSortType sort) const {
    std::vector<ItemPtr> items;
    if (tab == ItemTab::RoboParts) {
        items = Account().GetHasItems(ItemType::RoboPart);
    } else if (tab == ItemTab::Material) {
        items = Account().GetHasItems(ItemType::Use);
    } else {
        // The remaining tab has no item list in the account; SetUpItemElement builds its entries
        // from the key counters.
        return items;
    }
    // Every sort is stable: equal keys keep the source order, so the same items give the same grid.
    if (sort == ItemSortType::Rarity) {
        // Higher rank comes first, and equal ranks are ordered by item name.
        std::stable_sort(items.begin(), items.end(), [](const ItemPtr& a, const ItemPtr& b) {
            const long long ra = RankValue(*a), rb = RankValue(*b);
            if (ra != rb) return ra > rb;
            return a->itemName < b->itemName;
        });
        return items;
    }
    // Materials know only the rarity sort; under any other they keep the account's order.
    if (tab != ItemTab::RoboParts) return items;
    if (sort == ItemSortType::Level) {
        std::stable_sort(items.begin(), items.end(),
                         [](const ItemPtr& a, const ItemPtr& b) { return a->itemLevel > b->itemLevel; });
    } else if (const RoboPartType first = FilterPartType(sort); first != RoboPartType::End) {
        // A part filter removes nothing: it moves the chosen type to the front and leaves the
        // other parts behind it.
        const std::array<int, 5> order = RoboPartIdx(first);
        const auto key = [&order](const ItemPtr& item) {
            const int type = static_cast<int>(AsPartType(PartTypeOf(*item)));
            // A type outside the five ranks gets 5, one more than the highest rank of 4, so such
            // items end up last and the array is never read out of range.
            return type >= 0 && type < 5 ? order[type] : 5;
        };
        std::stable_sort(items.begin(), items.end(),
                         [&key](const ItemPtr& a, const ItemPtr& b) { return key(a) < key(b); });
    }
    return items;
}

// Rebuilds the lists for a tab and sort. forced does so even when both are unchanged, and init
// also puts each equipped part into its slot. keepPos is handed to the grid's refill, and
// refillPool false leaves the grid's cells as they are.
void UIInventory::SetUpItemElement(ItemTab tab, ItemSortType sort, bool forced, bool init, bool keepPos,
                                   bool refillPool) {
    if (!forced && tab == currentTab && sort == currentSortType) return;
    // The mode ends while the visible cells still belong to the old list, so their marks are taken
    // off before the cells are filled anew.
    if (isChangePartMode) EndChangePartMode();
    currentTab = tab;
    currentSortType = sort;
    CurrentItemList.clear();
    SetText(filterText.get(), UITextTool::Get().GetUIText(CaptionOf(sort)));
    Infos::PlayerInfo& player = Account();
    if (tab == ItemTab::RoboParts) {
        for (const ItemPtr& part : GetSortItems(tab, sort)) {
            int slot = -1;
            // Finds the first of the six slots holding this very instance, since several parts can
            // share a name. An empty ID is never matched, because two parts without an ID would
            // otherwise count as the same one.
            for (int j = 0; j < 6 && slot < 0; ++j) {
                const auto& equipped = player.currentPartSets[j];
                if (equipped && !part->instanceID.empty() && equipped->instanceID == part->instanceID) slot = j;
            }
            // Passing true for loading matters: with false, ChangeRoboPart would play the equip
            // sound and call back into this method in the middle of the loop.
            if (init && slot >= 0) ChangeRoboPart(static_cast<RoboPartType>(slot), part, true);
            part->equipItem = slot >= 0;
            (slot >= 0 ? EquipItemList : CurrentItemList).push_back(part);
        }
    } else if (tab == ItemTab::Material) {
        CurrentItemList = GetSortItems(tab, sort);
    } else if (tab == ItemTab::Etc) {
        if (const Infos::User* record = player.user.get()) {
            // Keys are counters on the user record, not owned items, so an entry is made for
            // display with the count as its amount. Counters at zero or below give no entry, and
            // neither does a key for which no item can be created.
            const std::pair<Infos::ItemID, long long> keys[] = {
                {Infos::ItemID::Itm_SHOP_N_NBoxKey, record->RoboPartKey_Normal},
                {Infos::ItemID::Itm_SHOP_A_ABoxKey, record->RoboPartKey_Rare},
                {Infos::ItemID::Itm_SHOP_N_NPilotKey, record->PilotKey_Normal},
                {Infos::ItemID::Itm_SHOP_A_APilotKey, record->PilotKey_Rare},
            };
            for (const auto& [id, count] : keys) {
                if (count <= 0) continue;
                ItemPtr shown = player.CreateDropItem(id, static_cast<int>(count));
                if (!shown) continue;
                shown->isOnlyShow = true;
                shown->isMark = false;
                CurrentItemList.push_back(shown);
            }
        }
    }
    if (refillPool) {
        if (engine::RecyclingScrollList* grid = gridScrollList.get()) {
            // The count is set before the refill, so the cells are laid out for the new list and
            // not for the length of the old one.
            grid->totalCount = static_cast<int>(CurrentItemList.size());
            grid->RefillCells(0, keepPos);
        }
    }
    // This looks at the grid's list only, so on the parts tab the panel also appears when every
    // owned part is equipped.
    ui_support::SetShown(emptyItemPanel.get(), CurrentItemList.empty());
}

void UIInventory::Refresh(bool keepPos, bool changedPart, bool refillPool, bool changePartSet) {
    // When no part has changed, the slots and the robot stay untouched and only the lists and the
    // grid are rebuilt.
    if (!changedPart) {
        SetUpItemElement(currentTab, currentSortType, true, false, keepPos, refillPool);
        return;
    }
    // The flags are lowered before the list is emptied. SetUpItemElement rewrites them on the
    // parts tab only, so on another tab parts of the former set would stay marked as equipped.
    for (const ItemPtr& part : EquipItemList) part->equipItem = false;
    for (engine::Ref<ItemElement>& slot : CharEquipSlots) {
        if (slot) engine::Destroy(slot->sceneObject());
        slot = nullptr;
    }
    EquipItemList.clear();
    // init is true here, so with the parts tab open this call also fills the slots that were just
    // emptied.
    SetUpItemElement(currentTab, currentSortType, true, true, keepPos, refillPool);
    Infos::PlayerInfo& player = Account();
    // On the other tabs the call above has visited no part and EquipItemList is still empty, so
    // the slots are filled here straight from the current set. A part that the account no longer
    // owns, or a slot without a button, is skipped.
    if (changePartSet && EquipItemList.empty()) {
        for (int i = 0; i < 6; ++i) {
            const auto& equipped = player.currentPartSets[i];
            if (!equipped) continue;
            ItemPtr owned = player.FindItemFromID(equipped->instanceID);
            Qelt_Button* button = charEquipElements[i].get();
            if (!owned || !button) continue;
            ItemElement* element = ItemElement::Create(button->transform(), itemElement_Proto.get(), owned,
                                                       [this](ItemElement* e) { ItemElementClick(e); });
            if (!element) continue;
            owned->equipItem = true;
            CharEquipSlots[i] = element;
        }
    }
    if (RoboPlayer* robot = lobbyPlayer.get()) {
        // All six slots are passed on, the empty ones too. An empty slot goes as two empty
        // strings, the form ReleaseItem also uses to take a part off, so no part of the former set
        // stays on the robot.
        for (int i = 0; i < 6; ++i) {
            ItemElement* element = CharEquipSlots[i].get();
            const Infos::Item* shown = element ? element->item.get() : nullptr;
            robot->ChangePart(i, shown ? shown->itemName : "", shown ? shown->instanceID : "", CurrentSetIndex(),
                              changePartSet, true);
        }
    }
}

void UIInventory::Refresh(ItemTab itemTab) {
    // The grid is rebuilt only when the tab in question is the one on show; the pilot and the set
    // buttons are brought up to date either way.
    if (itemTab == currentTab) SetUpItemElement(itemTab, currentSortType, true, false, false, true);
    ChangePilotSlot();
    RefreshSet();
}

std::vector<ItemElement*> UIInventory::VisibleCells() const {
    std::vector<ItemElement*> cells;
    // The recycling list has cells for a part of the items only, so the result is what is on
    // screen and not the whole of CurrentItemList. Inactive cells are left out. Without such a
    // list, the children of itemSlot are used.
    if (const engine::RecyclingScrollList* grid = gridScrollList.get()) {
        for (const engine::Ref<engine::SceneObject>& cell : grid->cells())
            if (cell && cell->activeSelf())
                if (auto* element = cell->GetComponent<ItemElement>()) cells.push_back(element);
    } else if (engine::Transform* parent = itemSlot.get()) {
        for (int i = 0; i < parent->childCount(); ++i) {
            engine::SceneObject* cell = parent->GetChild(i)->sceneObject();
            if (auto* element = cell->activeSelf() ? cell->GetComponent<ItemElement>() : nullptr) cells.push_back(element);
        }
    }
    return cells;
}

// ---- the pilot and the stats ----

void UIInventory::ChangePilotSlot() {
    const std::shared_ptr<Infos::Pilot>& pilot = Account().currentPilot;
    // Without a pilot the picture, level and rank keep what they showed before.
    if (!pilot) return;
    if (engine::Image* image = pilotImage.get()) image->sprite = ui_support::SpriteName(pilot->SubSprite().path);
    SetText(pilotLv.get(), "Lv " + std::to_string(pilot->PilotLevel));
    ui_support::ShowSpriteAt(pilotRank.get(), pilotRankSprites, static_cast<long long>(pilot->PilotRank),
                             "UIInventory pilotRankSprites");
}

void UIInventory::RefreshInfo() {
    Infos::PlayerInfo& player = Account();
    const RoboParts& parts = player.currentPartSets;
    const std::unique_ptr<RoboStatus> status = RoboStatus::Create(player.currentPilot, &parts, nullptr);
    if (status) {
        // The order of the rows is the order of statTexts in the scene, so moving one means moving
        // both. The loop stops at the shorter of the two. The third row is a percentage: 12.5 is
        // shown as "12.5%".
        const struct {
            float value;
            const char* suffix;
        } rows[] = {
            {status->Atk, ""},      {status->Atk_spd, ""},  {status->Critical, "%"},
            {status->Full_hp, ""},  {status->Def_ranged, ""}, {status->Def_melee, ""},
            {status->Evasion, "%"}, {status->Recovery_and_lv_up, ""}, {status->Recovery, ""},
            {status->Move_spd, ""}, {status->Buff_parts, ""},
        };
        for (size_t i = 0; i < statTexts.size() && i < std::size(rows); ++i)
            SetText(statTexts[i].get(), FormatStat("{0:0.#}", rows[i].value) + rows[i].suffix);
        SetText(atkText.get(), FormatStat("{0:#}", status->Atk));
        SetText(hpText.get(), FormatStat("{0:#}", status->Full_hp));
    }
    // All markers go off first, so leaving early below, when the parts form no set, shows none
    // from an earlier set.
    for (const engine::Ref<engine::SceneObject>* marker : {&pilot_SetUpIcon, &arm_SetUpIcon, &body_SetUpIcon, &leg_SetUpIcon})
        ui_support::SetShown(marker->get(), false);
    Infos::PartSetType setType = Infos::PartSetType::None;
    // IsSet also reports through setType which set the parts form, and the loop below looks for
    // that type.
    if (!RoboStatus::IsSet(parts, setType) || !player.RoboPartInfos) return;
    for (const Infos::PartSetInfo& row : player.RoboPartInfos->datas.Entities_PartSetInfos) {
        if (row.partsetType != setType) continue;
        // The pilot's marker needs more than a full set: the row must name the current pilot. The
        // three part markers are shown for the set alone.
        const bool pilotBonus = player.currentPilot && row.effect1_PilotName == player.currentPilot->PilotName();
        if (pilotBonus && pilot_SetUpIcon) {
            pilot_SetUpIcon->SetActive(true);
            pilot_SetUpIcon->transform()->SetAsLastSibling();
        }
        for (const engine::Ref<engine::SceneObject>* marker : {&arm_SetUpIcon, &body_SetUpIcon, &leg_SetUpIcon}) {
            if (engine::SceneObject* shown = marker->get()) {
                shown->SetActive(true);
                shown->transform()->SetAsLastSibling();
            }
        }
        // The first row of the type decides; later rows with the same type are not looked at.
        return;
    }
}

// ---- taps on items and slots ----

void UIInventory::ItemElementClick(ItemElement* element) {
    // Use items and robot parts have different popups, and other types open none. The part popup
    // is given this screen as well.
    ItemInfoPopup* popup = itemInfoPopup.get();
    if (!element || !element->item || !popup) return;
    if (element->item->itemType == ItemType::Use) {
        popup->SetUpPopupUseItemInfo(element);
    } else if (element->item->itemType == ItemType::RoboPart) {
        popup->SetUpPopupRoboPartInfo(element, this, false, false);
    }
}

void UIInventory::SetPartSetItems(ItemElement* element) {
    if (!element || !element->item) return;
    // The mark is cleared first because the element may have shown another item before, and the
    // early return below must not leave the old mark standing.
    element->SetEquipItem(false, 0);
    ui_support::SetShown(element->unActiveImage.get(), false);
    const std::string& id = element->item->instanceID;
    const Infos::User* record = Account().user.get();
    if (id.empty() || !record) return;
    // The search does not stop at the first hit, and the number passed is one-based: a part in the
    // sets at index 0 and 2 is marked with 1 and then with 3.
    for (size_t s = 0; s < record->PartSetList.size(); ++s) {
        const auto& slots = record->PartSetList[s].PartSetArr;
        if (std::any_of(slots.begin(), slots.end(), [&id](const auto& slot) { return slot && *slot == id; }))
            element->SetEquipItem(true, static_cast<int>(s) + 1);
    }
}

// Puts a part into a slot. With loading true only the slot's element is brought in line, as the
// set already holds the part; with false it is the player's choice, which also sounds, is handed
// on to the robot or the account, and rebuilds the grid.
void UIInventory::ChangeRoboPart(RoboPartType type, const ItemPtr& item, bool loading) {
    const int slot = static_cast<int>(type);
    if (slot < 0 || slot >= 6 || !item) {
        engine::Debug::LogError("UIInventory::ChangeRoboPart: no slot " + std::to_string(slot));
        return;
    }
    engine::Ref<ItemElement>& shown = CharEquipSlots[slot];
    // An element already showing this instance is kept. Another one is destroyed and its item's
    // flag lowered, and clearing the reference makes the later test create the new element.
    if (shown && (!shown->item || shown->item->instanceID != item->instanceID)) {
        if (shown->item) shown->item->equipItem = false;
        engine::Destroy(shown->sceneObject());
        shown = nullptr;
    }
    if (!loading) {
        if (engine::SceneObject* sounds = engine::SceneObject::Find("SoundManager"))
            if (auto* manager = sounds->GetComponent<Managers::SoundManager>())
                manager->PlaySound("S_Ui_Equip_1", Managers::SoundManager::SoundTypes::UI, 1);
        if (RoboPlayer* robot = lobbyPlayer.get()) {
            robot->ChangePart(slot, item->itemName, item->instanceID, CurrentSetIndex(), false, true);
        } else {
            // Without a preview the equip is still recorded in the current set.
            Account().SetPartSet(CurrentSetIndex(), item->instanceID, slot, false);
        }
        // The rebuild compares the parts with the current set, so it comes after the change has
        // been handed on; earlier, the new part would still be listed in the grid. init stays
        // false, which keeps it from calling back here.
        SetUpItemElement(currentTab, currentSortType, true, false, true, true);
    }
    if (!shown) {
        Qelt_Button* button = charEquipElements[slot].get();
        if (button)
            shown = ItemElement::Create(button->transform(), itemElement_Proto.get(), item,
                                        [this](ItemElement* e) { ItemElementClick(e); });
    }
    // The flag is set even when the slot has no button and so no element, because it belongs to
    // the item.
    item->equipItem = true;
    // Both pet slots take parts of type Pet1, so the part cannot tell which slot it sits in and
    // the element has to remember it.
    if (ItemElement* element = shown.get())
        if (type == RoboPartType::Pet1 || type == RoboPartType::Pet2) element->petType = type;
    RefreshInfo();
}

void UIInventory::ChangeRoboPet(const ItemPtr& item) {
    // A pet fits either of two slots, so the player is asked which. Only slots that have a button
    // with a rect are offered as targets.
    std::vector<engine::RectTransform*> targets;
    for (RoboPartType pet : {RoboPartType::Pet1, RoboPartType::Pet2}) {
        Qelt_Button* button = charEquipElements[static_cast<int>(pet)].get();
        if (button && button->sceneObject()->rectTransform()) targets.push_back(button->sceneObject()->rectTransform());
    }
    // The choice comes later, when the screen may be gone; the reference is tested in the
    // callback, where a bare this could dangle.
    engine::Ref<UIInventory> self(this);
    UISelectGuidePopup::Create(targets, [self, item](const std::string& chosen) {
        if (!self) return;
        std::string name = chosen;
        // The name is compared in lower case. The parameter is an unsigned char because tolower is
        // undefined for negative values, which a plain char may hold. A name with neither pet in
        // it changes nothing.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name.find("pet1") != std::string::npos) {
            self->ChangeRoboPart(RoboPartType::Pet1, item, false);
        } else if (name.find("pet2") != std::string::npos) {
            self->ChangeRoboPart(RoboPartType::Pet2, item, false);
        }
    });
}

void UIInventory::ReleaseItem(ItemElement* element) {
    OnChangeEquipRoboPart_Hide();
    if (element && element->item) {
        for (int slot = 0; slot < 6; ++slot) {
            ItemElement* shown = CharEquipSlots[slot].get();
            // The match is by instance, so the element passed in may come from the grid or from
            // the slot itself. In the latter case it is the one destroyed below, and it must not
            // be read after that.
            if (!shown || !shown->item || shown->item->instanceID != element->item->instanceID) continue;
            shown->item->equipItem = false;
            engine::Destroy(shown->sceneObject());
            CharEquipSlots[slot] = nullptr;
            if (RoboPlayer* robot = lobbyPlayer.get()) {
                robot->ChangePart(slot, "", "", CurrentSetIndex(), false, true);
            } else {
                Account().SetPartSet(CurrentSetIndex(), "", slot, false);
            }
            // A freed part is listed on the parts tab only, so the other tabs need no rebuild. By
            // now the slot is empty and the release handed on, so the part appears in the grid
            // again.
            if (currentTab == ItemTab::RoboParts)
                SetUpItemElement(ItemTab::RoboParts, currentSortType, true, false, true, true);
            break;
        }
    }
    if (ItemInfoPopup* popup = itemInfoPopup.get()) popup->Hide();
}

// ---- the part-change mode ----

void UIInventory::OnChangeEquipRoboPart(RoboPartType type) {
    if (CurrentItemList.empty()) return;
    if (UITab* tabs = uiTab.get()) tabs->OnClick(0);
    // Unforced, so nothing is rebuilt when the parts tab is already set up with this sort. The
    // cells are marked only after this call, since it may fill them with other items.
    SetUpItemElement(ItemTab::RoboParts, currentSortType, false, true, false, true);
    for (ItemElement* cell : VisibleCells()) cell->OnChangeEquipItem(type);
    // Scrolls to the first part that fits the slot: if the first three parts are of other types
    // and the fourth fits, to index 3. For the second pet slot, parts of type Pet1 are sought.
    // With no match the list goes to the top.
    int first = 0;
    for (size_t i = 0; i < CurrentItemList.size(); ++i) {
        if (PartTypeOf(*CurrentItemList[i]) == AsPartType(type)) {
            first = static_cast<int>(i);
            break;
        }
    }
    if (engine::RecyclingScrollList* grid = gridScrollList.get()) grid->ScrollToCell(first, kChangeModeScrollSpeed);
    // Raised only after the grid is set up, because SetUpItemElement ends the mode when it finds
    // it on.
    isChangePartMode = true;
    changedPartType = type;
}

void UIInventory::OnChangeEquipRoboPart_Hide() {
    for (ItemElement* cell : VisibleCells()) cell->OnChangeEquipItem_Hide();
}

void UIInventory::EndChangePartMode() {
    OnChangeEquipRoboPart_Hide();
    isChangePartMode = false;
}

void UIInventory::RelaseChangedRoboPart() {
    if (isChangePartMode) EndChangePartMode();
}

void UIInventory::OnClickSlot(const std::string& name) {
    const RoboPartType slot = GetSlotType(name);
    const int index = static_cast<int>(slot);
    // The range test keeps a name that fits no slot from reading outside the six entries.
    ItemElement* shown = index >= 0 && index < 6 ? CharEquipSlots[index].get() : nullptr;
    if (shown) {
        shown->OnClickItem();
    } else if (slot != RoboPartType::End) {
        OnChangeEquipRoboPart(slot);
    }
    if (isChangePartMode) EndChangePartMode();
}

void UIInventory::OnClickChangePilot() {
    // Create is a hook that is filled elsewhere, and calling an empty std::function would throw,
    // so its absence is logged instead.
    if (!UIPilot_Change::Create) {
        engine::Debug::LogError("UIInventory: the screen UIPilot_Change is missing");
        return;
    }
    engine::Ref<UIInventory> self(this);
    UIPilot_Change::Create(
        [self] {
            if (!self) return;
            self->ChangePilotSlot();
            self->RefreshInfo();
            Infos::PlayerInfo& player = Account();
            // The effects depend on the pilot as well as on the parts, so they are set up again
            // although no part has changed.
            if (RoboPlayer* robot = self->lobbyPlayer.get(); robot && player.currentPilot)
                robot->SetUpEffectObjects(player.currentPartSets, player.currentPilot->PilotName());
        },
        this, uiPilot.get());
}

// ---- the filter list and the stat panel ----

// The filter list's two clips are built-in resources ("UI/Anim/Ui_Filter"); one missing from the animation
// is added the first time it plays.
void UIInventory::PlayFilter(const char* clip) {
    engine::Animation* animation = filterAni.get();
    if (!animation) return;
    if (!(*animation)[clip])
        if (auto* loaded = engine::Resources::Load<engine::AnimationClip>(std::string("UI/Anim/") + clip))
            animation->AddClip(loaded, clip);
    animation->Play(clip);
}

void UIInventory::OnClickFilter() {
    // The clip is chosen by the state before the toggle: an open list plays the closing one.
    PlayFilter(isFilterPopUp ? "Ui_Filter_Close" : "Ui_Filter");
    isFilterPopUp = !isFilterPopUp;
    // Ordering by part type works on robot parts only, so these entries are hidden on the other
    // tabs, where they would have no effect.
    for (const engine::Ref<engine::SceneObject>& entry : robopartFilters)
        ui_support::SetShown(entry.get(), currentTab == ItemTab::RoboParts);
}

void UIInventory::OnClickFilterElement(int idx) {
    // The index becomes an enum value below, so anything outside the enum is refused first.
    if (idx < 0 || idx >= static_cast<int>(ItemSortType::End)) {
        engine::Debug::LogError("UIInventory: no filter " + std::to_string(idx));
        return;
    }
    // Unforced, so picking the sort already in use only closes the list.
    SetUpItemElement(currentTab, static_cast<ItemSortType>(idx), false, false, false, true);
    PlayFilter("Ui_Filter_Close");
    isFilterPopUp = false;
}

void UIInventory::HideFilterPopup() {
    isFilterPopUp = false;
    // Flattens the list to zero height at once instead of playing the closing clip, so that it is
    // already shut when the screen appears.
    if (engine::Transform* list = filterPopUp.get()) list->SetLocalScale({1, 0, 1});
}

void UIInventory::OnClickStatPanel() {
    // The trigger names the state to go to, so it is chosen from the flag before the flag is
    // flipped.
    if (engine::Animator* panel = statPanel_Animator.get()) panel->SetTrigger(statPanel_On ? "Off" : "On");
    statPanel_On = !statPanel_On;
}

// ---- pointer handling ----

void UIInventory::OnPointerDown(engine::PointerEvent& event) {
    clickPoint = {event.position.x, event.position.y, 0};
}

void UIInventory::OnPointerUp(engine::PointerEvent& event) {
    const float dx = event.position.x - clickPoint.x, dy = event.position.y - clickPoint.y;
    // A pointer that has travelled farther than kTapPixels was dragging or scrolling and is no
    // tap. The distance is the straight line from the press: 3 across and 4 down count as 5.
    if (std::sqrt(dx * dx + dy * dy) > kTapPixels) return;
    OnTap(engine::RaycastInterface(event.position));
}

void UIInventory::OnTap(const std::vector<engine::SceneObject*>& hits) {
    const auto named = [&hits](const char* part) {
        return std::any_of(hits.begin(), hits.end(),
                           [part](engine::SceneObject* hit) { return hit->name().find(part) != std::string::npos; });
    };
    if (isFilterPopUp) {
        // With the list open, a tap on anything named "Filter" is left to the filter's own
        // buttons. Any other tap closes the list and still goes on to the part-change mode below.
        if (named("Filter")) return;
        PlayFilter("Ui_Filter_Close");
        isFilterPopUp = false;
    }
    if (!isChangePartMode) return;
    const bool onGrid = std::any_of(hits.begin(), hits.end(), [](engine::SceneObject* hit) {
        // A hit lies on the grid when it is the list or sits anywhere beneath it, as the parts of
        // a cell do.
        return hit->GetComponent<engine::RecyclingScrollList>() != nullptr ||
               hit->GetComponentInParent<engine::RecyclingScrollList>() != nullptr;
    });
    if (onGrid) {
        ItemElement* cell = nullptr;
        for (engine::SceneObject* hit : hits) {
            // A cell is recognised by its SelectImage, whose parent carries the ItemElement. Hits
            // on other pieces of a cell are passed over.
            if (hit->name() != "SelectImage" || !hit->transform()->parent()) continue;
            cell = hit->transform()->parent()->sceneObject()->GetComponent<ItemElement>();
            if (cell) break;
        }
        if (cell && cell->item && !cell->item->equipItem) {
            const RoboPartType type = PartTypeOf(*cell->item);
            // Held in a pointer of its own because ChangeRoboPart takes it by reference and
            // refills the grid halfway, when this cell may be given another item.
            const ItemPtr part = cell->item;
            // For a pet the part's type is Pet1 whichever slot is meant, so the slot is taken from
            // the cell.
            ChangeRoboPart(type == RoboPartType::Pet1 ? cell->petType : type, part, false);
        }
    }
    // In the mode any tap ends it, whether or not a part was chosen.
    EndChangePartMode();
}

void UIInventory::OnUpdate() {
    const bool pressed = engine::Input::GetMouseButtonDown(0);
    if (!pressed) return;
    // Any press closes the open stat panel, wherever it lands.
    if (statPanel_On) OnClickStatPanel();
    const std::vector<engine::SceneObject*> hits = engine::RaycastInterface(engine::Input::mousePosition());
    // A press on the filter panel leaves the list open, because the entry's own click is still to
    // come.
    if (std::any_of(hits.begin(), hits.end(),
                    [](engine::SceneObject* hit) { return hit->name().find("FilterPanel") != std::string::npos; }))
        return;
    if (isFilterPopUp) {
        PlayFilter("Ui_Filter_Close");
        isFilterPopUp = false;
    }
}

// ---- part sets ----

void UIInventory::RefreshSet() {
    const Infos::User* record = Account().user.get();
    // Set buttons past the number of owned sets are locked: with two sets and four buttons, 0 and
    // 1 are open and 2 and 3 locked. Without a user record, all are.
    const int owned = record ? static_cast<int>(record->PartSetList.size()) : 0;
    for (size_t i = 0; i < setButtons.size(); ++i)
        SetActvieSetButton(setButtons[i].get(), static_cast<int>(i) < owned, static_cast<int>(i) == CurrentSetIndex());
}

void UIInventory::SetActvieSetButton(engine::Transform* button, bool active, bool current) {
    if (!button) return;
    if (engine::Transform* bg = button->Find("Bg")) {
        // The first sprite is for an owned set and the second for a locked one, so nothing is
        // changed unless both are there.
        if (auto* image = bg->sceneObject()->GetComponent<engine::Image>(); image && buttonSetSprites.size() > 1)
            image->sprite = buttonSetSprites[active ? 0 : 1];
        const float scale = current ? 1.1f : 1.0f;
        bg->SetLocalScale({scale, scale, scale});
        if (current) {
            // One marker serves all buttons and moves to the current one. It is attached without
            // keeping its world position, then centred and set to scale 1, so it takes on the 1.1
            // of the background it sits on.
            if (engine::Transform* marker = setButtonEffect.get()) {
                marker->SetParent(bg, false);
                if (auto* rect = dynamic_cast<engine::RectTransform*>(marker)) rect->SetAnchoredPosition({0, 0});
                marker->SetLocalScale({1, 1, 1});
            }
        }
    }
    if (engine::Transform* lock = button->Find("LockIcon")) lock->sceneObject()->SetActive(!active);
}

void UIInventory::OnClickSetButton(int partSetIDX) {
    EndChangePartMode();
    if (partSetIDX == CurrentSetIndex()) return;
    Infos::PlayerInfo& player = Account();
    // An index past the owned sets is a locked button; instead of switching, the player is offered
    // the way to the shop.
    if (partSetIDX >= player.GetPartSetCount()) {
        UITextTool& texts = UITextTool::Get();
        engine::Ref<UIInventory> self(this);
        UIPopUp::Create(texts.GetUIText(UIText::MORE_HANGER), texts.GetUIText(UIText::NEED_STORE3), "",
                        [self] {
                            UILobby* lobby = self ? self->Lobby() : nullptr;
                            if (!lobby) return;
                            // The open tab is noted before the shop takes over, so that the shop's
                            // callback can lead back to it.
                            const int back = lobby->currentIdx;
                            engine::Ref<UILobby> shown(lobby);
                            OpenShopTab(*lobby, 3, [shown, back] {
                                if (shown) shown->OnClickTab(back);
                            });
                        },
                        nullptr);
        return;
    }
    // One switch at a time: further taps are dropped until the answer comes. Both callbacks lower
    // the flag, as the buttons would stay dead after a failure otherwise.
    if (isWaitSetButton) return;
    isWaitSetButton = true;
    engine::Ref<UIInventory> self(this);
    player.ChangePartSet(
        partSetIDX,
        [self, partSetIDX] {
            if (!self) return;
            self->ChangePilotSlot();
            // The slots, the grid and the robot are rebuilt for the new set before the stats are
            // read again. The scroll position is given up, since the grid now lists other parts.
            self->Refresh(false, true, true, true);
            self->RefreshSet();
            self->RefreshInfo();
            if (partSetIDX < static_cast<int>(self->setButtons.size()))
                if (engine::Transform* button = self->setButtons[partSetIDX].get(); button && button->childCount() > 0)
                    if (engine::Transform* marker = self->setButtonEffect.get()) {
                        marker->SetParent(button->GetChild(0), false);
                        if (auto* rect = dynamic_cast<engine::RectTransform*>(marker)) rect->SetAnchoredPosition({0, 0});
                        marker->SetLocalScale({1, 1, 1});
                    }
            self->isWaitSetButton = false;
        },
        [self] {
            if (!self) return;
            // The error hook is optional. The old set stays current on this screen, so nothing is
            // redrawn.
            if (Account().hooks.CreateError) Account().hooks.CreateError();
            self->isWaitSetButton = false;
        });
}

// ---- the preview's turning ----

void InventoryRenderImage::DeclareFields(engine::FieldTable<InventoryRenderImage>& f) {
    f.Add("lobbyPlayer", &InventoryRenderImage::lobbyPlayer);
}

// Null without a robot or its model, in which case a drag turns nothing.
engine::Transform* InventoryRenderImage::Model() const {
    RoboPlayer* robot = lobbyPlayer.get();
    return robot ? robot->GetModelTransform() : nullptr;
}

void InventoryRenderImage::OnBeginDrag(engine::PointerEvent& event) {
    // The angle and the pointer's position at the start are kept together, since OnDrag measures
    // each turn from this pair.
    if (engine::Transform* model = Model()) beginAngle = model->localEulerAngles().y;
    beginX = event.position.x;
}

void InventoryRenderImage::OnDrag(engine::PointerEvent& event) {
    engine::Transform* model = Model();
    if (!model) return;
    const engine::Vector3 angles = model->localEulerAngles();
    // One degree for each unit of pointer travel, against its direction: from 90 degrees, a drag
    // from x 300 to 340 gives 90 + (300 - 340) = 50. Counting from the start and not from the last
    // event keeps rounding from adding up. The tilt on the other two axes is preserved.
    model->SetLocalEulerAngles({angles.x, beginAngle + (beginX - event.position.x), angles.z});
}

void InventoryRenderImage::OnEndDrag(engine::PointerEvent&) {
    if (engine::Transform* model = Model()) beginAngle = model->localEulerAngles().y;
}
