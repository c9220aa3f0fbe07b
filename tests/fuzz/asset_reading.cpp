// Reading every asset of a fuzzed bundle (see asset_reading.h).
#include "tests/fuzz/asset_reading.h"

#include <string>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/audio/audio_samples.h"
#include "engine/core/template.h"
#include "tests/fuzz/fuzz_support.h"

namespace korvane_fuzz {

// Loads every asset of the bundle and sends each down the first branch whose type its dynamic_cast
// matches. Textures and sprites are checked against their sizes and end in Fail when they
// disagree. Sounds, controllers and scenes are only run through their readers with the results
// dropped, so input they refuse is no failure. An asset of another type is loaded and nothing
// more.
void ReadEveryAsset(engine::AssetBundle& bundle) {
    for (engine::Asset* asset : bundle.LoadAllAssets<engine::Asset>()) {
        if (auto* texture = dynamic_cast<engine::Texture2D*>(asset)) {
            const std::vector<uint8_t>* pixels = texture->pixels();
            // Four bytes a pixel: a 4 x 4 image must hold 64. Both sides are widened before
            // multiplying, and a texture without pixels is passed over.
            if (pixels && pixels->size() != size_t(texture->width()) * size_t(texture->height()) * 4)
                Fail("the pixels of " + texture->name() + " do not fill its size");
        } else if (auto* sprite = dynamic_cast<engine::Sprite*>(asset)) {
            const engine::Texture2D* image = sprite->texture();
            // Touching the far edge is allowed: on an image 4 wide, an xMax of 4 passes and 4.5
            // fails.
            const engine::Rect& rect = sprite->rect();
            // Written so that a NaN fails too.
            if (!image || !(rect.x >= 0 && rect.y >= 0 && rect.xMax() <= float(image->width()) &&
                            rect.yMax() <= float(image->height())))
                Fail("the sprite " + sprite->name() + " lies outside its image");
        } else if (auto* clip = dynamic_cast<engine::AudioClip*>(asset)) {
            std::vector<float> samples;
            std::string error;
            (void)engine::DecodeSamples(*clip, samples, error);
        } else if (auto* controller = dynamic_cast<engine::AnimatorControllerAsset*>(asset)) {
            (void)engine::AnimatorController::FromJson(controller->json(), "controller " + controller->name());
        } else if (auto* scene = dynamic_cast<engine::SceneAsset*>(asset)) {
            (void)engine::Template::FromSceneJson(scene->json(), "scene " + scene->name());
        }
    }
}

}  // namespace korvane_fuzz
