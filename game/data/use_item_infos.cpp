/*
 * Declares the loadable fields of usable-item records and indexes the records by type name on the
 * first lookup. Both finders end in the string overload, which calls Init itself, so callers need
 * no set-up step. The index holds pointers into infos, so that vector must not grow or be
 * reordered once Init has run.
 */
#include "game/data/use_item_infos.h"

#include "game/data/data_texts.h"

namespace Infos {

void UseItemInfo::DeclareFields(engine::FieldTable<UseItemInfo>& f) {
    DeclareItemInfoFields(f);
    f.Add("useItemType", &UseItemInfo::useItemType);
    f.Add("UITextNameKey", &UseItemInfo::UITextNameKey);
    f.Add("UITextDescKey", &UseItemInfo::UITextDescKey);
}

void UseItemInfos::DeclareFields(engine::FieldTable<UseItemInfos>& f) {
    f.Add("infos", &UseItemInfos::infos);
}

void UseItemInfos::Init() {
    if (valuePairs) return;
    valuePairs.emplace();
    const DataTexts& texts = DataTexts::Get();
    for (size_t i = 0; i < infos.size(); ++i) {
        UseItemInfo& info = infos[i];
        const std::string row = RowName("UseitemInfos.infos", i);
        // The getter has to be set before the first Init, because the guard above stops later
        // calls from attaching texts.
        if (texts.GetUIUseItemTextEntity) {
            info.Name_Entity = texts.GetUIUseItemTextEntity(info.UITextNameKey);
            info.Desc_Entity = texts.GetUIUseItemTextEntity(info.UITextDescKey);
        }
        const char* name = engine::EnumName(info.useItemType);
        if (!name) {
            engine::Debug::LogError(row + ".useItemType: " + NameOf(info.useItemType) +
                                    " is no usable-item type; left out");
            // The record stays in infos with its texts; only the index lacks it.
            continue;
        }
        AddFirst(*valuePairs, name, &info, row + ".useItemType");
    }
}

UseItemInfo* UseItemInfos::FindUseItemInfo(UseItemType type) {
    return FindUseItemInfo(NameOf(type));
}

UseItemInfo* UseItemInfos::FindUseItemInfo(const std::string& typeName) {
    Init();
    const auto it = valuePairs->find(typeName);
    if (it != valuePairs->end()) return it->second;
    engine::Debug::LogError(typeName + ", FindKey NULL");
    return nullptr;
}

}  // namespace Infos
