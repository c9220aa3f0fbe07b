#pragma once
// Full-screen drawing through a material, the step image filters are made of, and the filter interface.
// Headless, each blit is written down with a copy of the material as it was, for the drawing back end
// and for tests; the list starts again with every rendered frame.
#include <vector>

#include "engine/render/material.h"
#include "engine/render/render_texture.h"

namespace engine {

// A component on a camera's object that filters the camera's picture once per rendered frame: it draws
// source into destination, usually through a material with Graphics::Blit.
class ImageEffect {
public:
    virtual ~ImageEffect() = default;
    virtual void OnRenderImage(RenderTexture& source, RenderTexture& destination) = 0;
};

class Graphics {
public:
    struct BlitRecord {
        Ref<RenderTexture> source;
        Ref<RenderTexture> destination;
        bool withMaterial = false;
        Material material;  // as it was at the blit
    };
    static void Blit(RenderTexture& source, RenderTexture& destination);
    static void Blit(RenderTexture& source, RenderTexture& destination, const Material& material);
    // The blits since the frame's drawing began.
    static const std::vector<BlitRecord>& blits() { return blits_; }
    static void ClearBlits() { blits_.clear(); }

private:
    inline static std::vector<BlitRecord> blits_;
};

}  // namespace engine
