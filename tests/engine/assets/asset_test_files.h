#pragma once
// Real asset files for tests: PNG and WAV encoders, and bundles packed by the engine's own packer.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace korvane_test {

// A PNG of 8-bit samples: raw holds the rows top to bottom (channels per colour type: grey 1, RGB 3,
// palette 1, grey+alpha 2, RGBA 4); each row is written with filters[row % filters.size()].
std::string MakePng(int width, int height, int colourType, const std::vector<uint8_t>& raw,
                    const std::vector<int>& filters = {0}, const std::string& palette = "",
                    const std::string& transparency = "");
// A PNG of any form, written by libpng itself (bit depths 1 to 16, interlaced or not).
struct PngPicture {
    int width = 1;
    int height = 1;
    int colourType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint16_t> samples;            // rows top to bottom, one value per channel (channels as above)
    std::vector<uint8_t> palette;             // RGB triples
    std::vector<uint8_t> paletteAlpha;        // the tRNS of a palette image: alpha per entry
    std::vector<uint16_t> transparentColour;  // the tRNS of a grey (1 value) or RGB (3 values) image
};
std::string WritePng(const PngPicture& picture);
// A PCM WAV of silence.
std::string MakeWav(int channels, int frequency, int bitsPerSample, int samples);
// An OGG Vorbis file of a quiet 440 Hz tone with that many samples per channel.
std::string MakeOgg(int channels, int frequency, int samples);

using FileMap = std::map<std::string, std::string>;
// A zip archive of the files (path -> bytes), as they are: no checks, so broken assets can be shipped too.
std::string ZipFiles(const FileMap& files);

}  // namespace korvane_test
