#pragma once
// For tests and benches that load the game's tables but not its text tables: every part name, part
// description and use-item look-up gives one stand-in text, so code that only needs a text to exist runs.
// The stand-in is never read through; a test of the texts themselves loads the real tables.
#include "game/data/data_texts.h"

namespace korvane_test {

inline void GiveEveryItemAStandInText() {
    static const int someText = 0;
    const auto* text = reinterpret_cast<const Infos::UIText_Base*>(&someText);
    Infos::DataTexts& texts = Infos::DataTexts::Get();
    texts.GetUIRoboPartNameText = [text](const std::string&) { return text; };
    texts.GetUIRoboPartDescText = [text](Infos::UIRoboPartDescKey) { return text; };
    texts.GetUIUseItemTextEntity = [text](Infos::UIUseItemKey) { return text; };
}

}  // namespace korvane_test
