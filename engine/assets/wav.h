#pragma once
// WAV (RIFF) header reading: the format chunk and where the samples are.
#include <string>
#include <string_view>

#include "engine/assets/asset.h"

namespace engine {

// Fills info (format Wav) from a RIFF/WAVE file; false with the reason when it is not one we can play
// (PCM of 8, 16, 24 or 32 bits, or 32-bit float).
bool ReadWavHeader(std::string_view wav, AudioClip::Info& info, std::string& error);

}  // namespace engine
