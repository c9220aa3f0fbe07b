#include "engine/render/graphics.h"

namespace engine {

void Graphics::Blit(RenderTexture& source, RenderTexture& destination) {
    blits_.push_back({&source, &destination, false, {}});
}

void Graphics::Blit(RenderTexture& source, RenderTexture& destination, const Material& material) {
    blits_.push_back({&source, &destination, true, material});
}

}  // namespace engine
