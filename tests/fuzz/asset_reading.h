#pragma once
// Reads every asset of a bundle the way the game goes on to use it: images decoded, sounds decoded,
// controllers and scene templates read into what the animation layer and the engine build from them.
// Fails when a loaded sprite lies outside its image.
#include "engine/assets/asset_bundle.h"

namespace korvane_fuzz {

void ReadEveryAsset(engine::AssetBundle& bundle);

}  // namespace korvane_fuzz
