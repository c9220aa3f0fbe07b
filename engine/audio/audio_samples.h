#pragma once
// A clip's samples as interleaved floats in -1..1, for whatever plays them: every WAV form the asset
// layer reads (8-bit unsigned, 16-, 24- and 32-bit signed, 32-bit float) and OGG Vorbis.
#include <string>
#include <vector>

#include "engine/assets/asset.h"

namespace engine {

// False with the reason when the clip's data cannot be decoded.
bool DecodeSamples(const AudioClip& clip, std::vector<float>& samples, std::string& error);

}  // namespace engine
