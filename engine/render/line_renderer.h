#pragma once
// A line through points, in world space or in the object's own space, with a width and a colour that go
// from its start to its end.
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

class LineRenderer : public Renderer {
    KORVANE_COMPONENT(LineRenderer, Renderer)

public:
    static void DeclareFields(FieldTable<LineRenderer>& f);

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // New points are at the origin; a shorter line drops its last points.
    void SetPositionCount(int count);
    // An index outside the line is logged and changes nothing (reads give the origin).
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;
    const std::vector<Vector3>& positions() const { return positions_; }
    void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }

    float startWidth() const { return startWidth_; }
    void SetStartWidth(float width) { startWidth_ = width; }
    float endWidth() const { return endWidth_; }
    void SetEndWidth(float width) { endWidth_ = width; }
    Color startColor() const { return startColor_; }
    void SetStartColor(Color color) { startColor_ = color; }
    Color endColor() const { return endColor_; }
    void SetEndColor(Color color) { endColor_ = color; }
    bool useWorldSpace() const { return useWorldSpace_; }
    void SetUseWorldSpace(bool world) { useWorldSpace_ = world; }

private:
    std::vector<Vector3> positions_;
    float startWidth_ = 1;
    float endWidth_ = 1;
    Color startColor_ = Color::white();
    Color endColor_ = Color::white();
    bool useWorldSpace_ = true;
};

}  // namespace engine
