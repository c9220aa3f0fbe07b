#pragma once
// Usable-item definitions: the asset "Datas/Local/UseitemInfos".
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/data/item_info.h"

namespace Infos {

struct UseItemInfo : ItemInfo {
    UseItemType useItemType = UseItemType::None;  // unique among the records
    UIUseItemKey UITextNameKey = UIUseItemKey::None;
    UIUseItemKey UITextDescKey = UIUseItemKey::None;
    const UIText_Base* Name_Entity = nullptr;  // attached by UseItemInfos::Init
    const UIText_Base* Desc_Entity = nullptr;

    static void DeclareFields(engine::FieldTable<UseItemInfo>& f);
};

class UseItemInfos : public engine::DataAsset {
    KORVANE_DATA_ASSET(UseItemInfos, engine::DataAsset)
public:
    std::vector<UseItemInfo> infos;
    // Name of the record's useItemType ("Gold") -> record; built by the first Init.
    std::optional<std::unordered_map<std::string, UseItemInfo*>> valuePairs;

    // Once: attaches every record's texts and indexes it by its type's name.
    void Init();
    // The record of that type, or nullptr with "<name>, FindKey NULL" logged.
    UseItemInfo* FindUseItemInfo(UseItemType type);
    UseItemInfo* FindUseItemInfo(const std::string& typeName);

    static void DeclareFields(engine::FieldTable<UseItemInfos>& f);
};

}  // namespace Infos
