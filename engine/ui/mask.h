#pragma once
// A mask: the element's children show, and can be hit, only inside its rectangle.
#include "engine/core/component.h"

namespace engine {

class Mask : public Component {
    KORVANE_COMPONENT(Mask, Component)

public:
    static void DeclareFields(FieldTable<Mask>& f) { f.Add("showMaskGraphic", &Mask::showMaskGraphic); }
    bool showMaskGraphic = true;
};

}  // namespace engine
