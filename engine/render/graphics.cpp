/*
 * Writes each blit into one shared list before passing it to the drawing back end, if there is
 * one. With no back end the record is all that a blit leaves behind.
 */
#include "engine/render/graphics.h"

#include "engine/render/draw_back_end.h"
#include "engine/render/render_world.h"

namespace engine {

void Graphics::Blit(RenderTexture& source, RenderTexture& destination) {
    blits_.push_back({&source, &destination, false, {}});
    if (DrawBackEnd* backEnd = RenderWorld::backEnd()) backEnd->Blit(source, destination, nullptr);
}

void Graphics::Blit(RenderTexture& source, RenderTexture& destination, const Material& material) {
    blits_.push_back({&source, &destination, true, material});
    if (DrawBackEnd* backEnd = RenderWorld::backEnd()) backEnd->Blit(source, destination, &material);
}

}  // namespace engine
