#pragma once
// Fills the interface text on its object by key when the object starts. The values are set on the
// screen templates:
//   textKeyIdx above 0       the UIText of that value;
//   else key (a UIText name; white space in it is ignored);
//   else textKey (NONE stands for no key).
// With stringFormat set ("/n" is a line break), either the found text fills {0} of stringFormat, or,
// with formatTargetUIText, stringFormat fills {0} of the found text.
#include <string>

#include "engine/core/behaviour.h"
#include "game/text/text_enums.h"

class UITextCaller : public engine::Behaviour {
    KORVANE_COMPONENT(UITextCaller, engine::Behaviour)

public:
    int textKeyIdx = -1;
    std::string key;
    Infos::UIText textKey = Infos::UIText::NONE;
    std::string stringFormat;
    bool formatTargetUIText = false;

    void OnStart() override;

    static void DeclareFields(engine::FieldTable<UITextCaller>& f);

private:
    Infos::UIText ChooseKey() const;
};
