#pragma once
// The drawing back end the render world hands its frame to when the game draws on screen (headless there
// is none). The render world calls BeginFrame, then each camera in depth order, then EndFrame; a camera
// with image effects draws its picture first and each effect's blit goes through Blit.
namespace engine {

class Camera;
class Material;
class RenderTexture;

class DrawBackEnd {
public:
    virtual ~DrawBackEnd() = default;
    virtual void BeginFrame() = 0;
    // Draws what the camera sees into picture, or into the camera's own target (its render texture or
    // the screen) when picture is nullptr.
    virtual void DrawCamera(Camera& camera, RenderTexture* picture) = 0;
    // Draws source over the whole of destination (over the camera's part of the screen when destination
    // stands for the screen), through material when there is one.
    virtual void Blit(RenderTexture& source, RenderTexture& destination, const Material* material) = 0;
    virtual void EndFrame() = 0;
};

}  // namespace engine
