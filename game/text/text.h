#pragma once
// An interface text: the string a label shows. The interface screens draw it; the localisation fills it
// (UITextCaller, UITextTool).
#include <string>

#include "engine/core/component.h"

class Text : public engine::Component {
    KORVANE_COMPONENT(Text, engine::Component)

public:
    std::string text;

    static void DeclareFields(engine::FieldTable<Text>& f) { f.Add("text", &Text::text); }
};
