/*
 * Reads OGG Vorbis data held in memory through libvorbisfile, which pulls its bytes through the
 * Read, Seek and Tell callbacks. VorbisFile opens the stream and releases it on every way out of a
 * function. ReadOggInfo takes just the figures and DecodeOgg all the samples, each with its own
 * VorbisFile over the caller's bytes, which are not copied.
 */
#include "engine/assets/ogg.h"

#include <vorbis/vorbisfile.h>

#include <cstring>

namespace engine {
namespace {

// Reads from bytes in memory.
struct MemoryStream {
    std::string_view data;
    size_t at = 0;
};

size_t Read(void* out, size_t size, size_t count, void* source) {
    auto* s = static_cast<MemoryStream*>(source);
    if (size == 0) return 0;
    // Whole items only: with 10 bytes left and a size of 4, this gives 2. The subtraction cannot
    // wrap, because Read and Seek keep at within the data.
    const size_t n = std::min(count, (s->data.size() - s->at) / size);
    std::memcpy(out, s->data.data() + s->at, n * size);
    s->at += n * size;
    return n;
}

int Seek(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s->at)
                                            : static_cast<ogg_int64_t>(s->data.size());
    ogg_int64_t target = base + offset;
    // A target equal to the size is allowed, as libvorbisfile seeks to the end to learn the
    // length.
    if (target < 0 || target > static_cast<ogg_int64_t>(s->data.size())) return -1;
    s->at = static_cast<size_t>(target);
    return 0;
}

long Tell(void* source) {
    return static_cast<long>(static_cast<MemoryStream*>(source)->at);
}

// An open stream that closes itself.
class VorbisFile {
public:
    explicit VorbisFile(std::string_view bytes) : stream_{bytes} {
        ov_callbacks callbacks{Read, Seek, nullptr, Tell};
        open_ = ov_open_callbacks(&stream_, &file_, nullptr, 0, callbacks) == 0;
    }
    ~VorbisFile() {
        if (open_) ov_clear(&file_);
    }
    // The decoder keeps the address of stream_, and a copy would clear the same decoder state a
    // second time.
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;
    bool open() const { return open_; }
    OggVorbis_File* get() { return &file_; }

private:
    MemoryStream stream_;
    OggVorbis_File file_{};
    bool open_ = false;
};

}  // namespace

bool ReadOggInfo(std::string_view ogg, AudioClip::Info& info, std::string& error) {
    VorbisFile file(ogg);
    if (!file.open()) {
        error = "not an OGG Vorbis file";
        return false;
    }
    const vorbis_info* vi = ov_info(file.get(), -1);
    // With -1 this is the total for the whole file, counted per channel; a failure comes back
    // negative.
    const ogg_int64_t samples = ov_pcm_total(file.get(), -1);
    if (!vi || vi->channels <= 0 || vi->rate <= 0 || samples < 0) {
        error = "OGG Vorbis file without a readable stream";
        return false;
    }
    info = {};
    info.format = AudioClip::Format::Ogg;
    info.channels = vi->channels;
    info.frequency = static_cast<int>(vi->rate);
    // Vorbis stores no sample width; this describes the floats that DecodeOgg produces.
    info.bitsPerSample = 32;
    info.floatSamples = true;
    info.samples = static_cast<uint64_t>(samples);
    return true;
}

bool DecodeOgg(std::string_view ogg, std::vector<float>& samples, std::string& error) {
    VorbisFile file(ogg);
    if (!file.open()) {
        error = "not an OGG Vorbis file";
        return false;
    }
    const vorbis_info* vi = ov_info(file.get(), -1);
    if (!vi || vi->channels <= 0) {
        error = "OGG Vorbis file without a readable stream";
        return false;
    }
    samples.clear();
    int section = 0;
    for (;;) {
        float** channels = nullptr;
        // Returns samples per channel, at most 4096. The buffers belong to the library and hold
        // only until the next call, so they are copied out below.
        const long frames = ov_read_float(file.get(), &channels, 4096, &section);
        if (frames == 0) break;
        if (frames < 0) {
            error = "damaged OGG Vorbis data";
            return false;
        }
        // Asked for each block, because chained streams in one file may differ in channel count.
        const int count = ov_info(file.get(), section)->channels;
        for (long f = 0; f < frames; ++f)
            for (int c = 0; c < count; ++c) samples.push_back(channels[c][f]);
    }
    return true;
}

}  // namespace engine
