/*
 * Clip data becomes one float per sample, with the channels left interleaved. OGG goes to its own
 * decoder, while WAV data is converted by its byte width using the figures from the clip's header.
 */
#include "engine/audio/audio_samples.h"

#include <cstdint>
#include <cstring>

#include "engine/assets/ogg.h"

namespace engine {

bool DecodeSamples(const AudioClip& clip, std::vector<float>& samples, std::string& error) {
    if (clip.format() == AudioClip::Format::Ogg) return DecodeOgg(clip.bytes(), samples, error);
    const AudioClip::Info& info = clip.info();
    const std::string_view data = clip.sampleData();
    const int bytesPer = info.bitsPerSample / 8;
    if (bytesPer <= 0 || info.channels <= 0) {
        error = "clip without sample figures";
        return false;
    }
    // Rounds down, so an incomplete sample at the end is dropped.
    const size_t count = data.size() / bytesPer;
    samples.resize(count);
    auto byte = [&](size_t i) { return static_cast<uint8_t>(data[i]); };
    for (size_t i = 0; i < count; ++i) {
        const size_t at = i * bytesPer;
        switch (bytesPer) {
            case 1:
                // Unsigned with its middle at 128: 0 gives -1, 128 gives 0 and 255 gives about
                // 0.992.
                samples[i] = (byte(at) - 128) / 128.0f;
                break;
            case 2:
                samples[i] = static_cast<int16_t>(byte(at) | (byte(at + 1) << 8)) / 32768.0f;
                break;
            case 3: {
                int32_t v = byte(at) | (byte(at + 1) << 8) | (byte(at + 2) << 16);
                // Extends the sign from bit 23: 0xFFFFFF is 16777215, less 16777216 gives -1.
                if (v & 0x800000) v -= 0x1000000;
                samples[i] = v / 8388608.0f;
                break;
            }
            default: {
                uint32_t bits =
                    byte(at) | (byte(at + 1) << 8) | (byte(at + 2) << 16) | (uint32_t(byte(at + 3)) << 24);
                if (info.floatSamples) {
                    // The bits already are a float; they are copied without limiting them to
                    // -1..1.
                    std::memcpy(&samples[i], &bits, sizeof(float));
                } else {
                    samples[i] = static_cast<float>(static_cast<int32_t>(bits) / 2147483648.0);
                }
            }
        }
    }
    return true;
}

}  // namespace engine
