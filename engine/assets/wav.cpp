/*
 * A WAV file's chunks are walked in order until the sample data is found, and the clip's figures
 * are filled in on the way. The format chunk has to come before the data chunk, because the sample
 * count is worked out from it. Chunks with other ids are stepped over.
 */
#include "engine/assets/wav.h"

#include <cstdint>

namespace engine {
namespace {

// Little-endian whatever the machine. The caller makes sure that four bytes exist at this place.
uint32_t U32(std::string_view s, size_t at) {
    auto b = reinterpret_cast<const unsigned char*>(s.data() + at);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}
uint16_t U16(std::string_view s, size_t at) {
    auto b = reinterpret_cast<const unsigned char*>(s.data() + at);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;

}  // namespace

bool ReadWavHeader(std::string_view wav, AudioClip::Info& info, std::string& error) {
    if (wav.size() < 12 || wav.substr(0, 4) != "RIFF" || wav.substr(8, 4) != "WAVE") {
        error = "not a WAV file";
        return false;
    }
    info = {};
    info.format = AudioClip::Format::Wav;
    bool haveFormat = false;
    uint16_t format = 0;
    for (size_t at = 12; at + 8 <= wav.size();) {
        std::string_view id = wav.substr(at, 4);
        uint32_t size = U32(wav, at + 4);
        size_t body = at + 8;
        // The loop condition keeps body within the file, so this subtraction cannot wrap.
        if (size > wav.size() - body) {
            // Writers that stream often leave the data size unfinished; take what is there.
            if (id != "data") break;
            size = static_cast<uint32_t>(wav.size() - body);
        }
        if (id == "fmt " && size >= 16) {
            format = U16(wav, body);
            info.channels = U16(wav, body + 2);
            info.frequency = static_cast<int>(U32(wav, body + 4));
            info.bitsPerSample = U16(wav, body + 14);
            // The extensible form keeps the real format code at offset 24, hence the need for at
            // least 26 bytes.
            if (format == kExtensible && size >= 26) format = U16(wav, body + 24);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) break;
            info.dataOffset = body;
            info.dataSize = size;
            const int bits = info.bitsPerSample;
            const bool pcm = format == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool floats = format == kFloat && bits == 32;
            if ((!pcm && !floats) || info.channels <= 0 || info.frequency <= 0) {
                error = "unsupported WAV format (format " + std::to_string(format) + ", " + std::to_string(bits) +
                        " bits, " + std::to_string(info.channels) + " channels, " + std::to_string(info.frequency) +
                        " Hz)";
                return false;
            }
            info.floatSamples = floats;
            // Counts samples per channel: 176400 bytes of 16-bit stereo are 176400 / (2 * 2) =
            // 44100. The check above has ruled out a zero divisor.
            info.samples = size / (static_cast<uint64_t>(info.channels) * (bits / 8));
            return true;
        }
        // A chunk of 5 bytes takes up 6, so the next header starts at body + 6.
        at = body + size + (size & 1);  // chunks are padded to an even size
    }
    error = haveFormat ? "WAV file without sample data" : "WAV file without a format chunk";
    return false;
}

}  // namespace engine
