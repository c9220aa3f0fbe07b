#pragma once
// A picture a camera draws into instead of the screen, and that filters read. Headless it has only its
// size; the drawing back end gives it pixels. A camera's last filter writes into a stand-in for the
// screen, which the back end draws on the screen itself.
#include "engine/assets/asset.h"

namespace engine {

class RenderTexture : public Asset {
public:
    RenderTexture(int width, int height, int depth = 24) : width_(width), height_(height), depth_(depth) {}
    int width() const { return width_; }
    int height() const { return height_; }
    int depth() const { return depth_; }
    bool isScreen() const { return screen_; }
    void MarkAsScreen() { screen_ = true; }

private:
    int width_;
    int height_;
    int depth_;
    bool screen_ = false;
};

}  // namespace engine
