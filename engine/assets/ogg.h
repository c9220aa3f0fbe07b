#pragma once
// OGG Vorbis through libvorbisfile: the stream's figures, read when a clip loads, and its samples.
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"

namespace engine {

// Fills info (format Ogg: channels, rate, samples) from an OGG Vorbis file; false with the reason.
bool ReadOggInfo(std::string_view ogg, AudioClip::Info& info, std::string& error);
// Decodes the whole stream into interleaved floats in -1..1; false with the reason.
bool DecodeOgg(std::string_view ogg, std::vector<float>& samples, std::string& error);

}  // namespace engine
