#pragma once
// The localisation look-ups that the data tables use to attach texts to their records. The text tables
// fill these in when they load (UITextTool); until then, and in tests that leave them empty, every
// look-up misses and the records keep no text.
#include <functional>
#include <string>

#include "game/data/table_support.h"
#include "game/text/ui_text_base.h"

namespace Infos {

struct DataTexts {
    std::function<const UIText_Base*(const std::string& itemName)> GetUIRoboPartNameText;
    std::function<const UIText_Base*(UIRoboPartDescKey)> GetUIRoboPartDescText;
    std::function<const UIText_Base*(UIUseItemKey)> GetUIUseItemTextEntity;
    // The option's format text, with {0} where its value goes.
    std::function<std::string(ItemOptionKey)> GetOptionFormat;

    static DataTexts& Get();
};

}  // namespace Infos
