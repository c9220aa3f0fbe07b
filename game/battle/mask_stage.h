#pragma once
// Marks a stage object whose masked version the application's resources hold ("MaskStage/<name>"); a
// layout places that version instead.
#include "engine/core/behaviour.h"

class MaskStage : public engine::Behaviour {
    KORVANE_COMPONENT(MaskStage, engine::Behaviour)
};
