/*
 * Resizes a line's points and guards access to them by index, so a caller sets the count before
 * filling in points one by one.
 */
#include "engine/render/line_renderer.h"

#include "engine/core/log.h"

namespace engine {

void LineRenderer::DeclareFields(FieldTable<LineRenderer>& f) {
    f.Add("positions", &LineRenderer::positions_)
        .Add("startWidth", &LineRenderer::startWidth_)
        .Add("endWidth", &LineRenderer::endWidth_)
        .Add("startColor", &LineRenderer::startColor_)
        .Add("endColor", &LineRenderer::endColor_)
        .Add("useWorldSpace", &LineRenderer::useWorldSpace_);
}

void LineRenderer::SetPositionCount(int count) {
    // A negative count empties the line; passed straight to resize it would become a huge unsigned
    // size. Going from 2 points to 4 keeps the first two.
    positions_.resize(count < 0 ? 0 : count, Vector3::zero());
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= positionCount()) {
        Debug::LogError("Line of " + name() + ": point " + std::to_string(index) + " is outside its " +
                        std::to_string(positionCount()) + " points");
        return;
    }
    positions_[index] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions_[index] : Vector3::zero();
}

}  // namespace engine
