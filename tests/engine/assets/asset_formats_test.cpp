/*
 * Feeds the asset readers small inputs built in memory and compares the results with values worked
 * out in the tests themselves. Picture tests start from raw samples: a korvane_test helper or
 * EncodePng turns them into PNG bytes, DecodePng reads those back, and the pixels must equal RGBA
 * derived straight from the samples. Many broken inputs are good files cut short or changed in one
 * byte, and the error text must contain the expected words, so a refusal for another reason fails
 * too. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/asset_files.h"
#include "engine/assets/asset_test_files.h"
#include "engine/assets/png.h"
#include "engine/assets/wav.h"

namespace {

using namespace engine;
using korvane_test::MakePng;

// The kind follows from the ending, whatever its letter case, and the name drops the folder and a
// known ending. "Effect_v1.2.template.json" becomes "Effect_v1.2", while "notes.doc" stays whole
// because its ending is not a known one. A compound ending such as ".scene.json" wins over plain
// ".json", which means a Record.
TEST(AssetFilesTest, KindAndNameComeFromTheFileName) {
    struct Case {
        const char* path;
        AssetKind kind;
        const char* name;
    };
    const Case cases[] = {
        {"UI/UIBattery.template.json", AssetKind::Template, "UIBattery"},
        {"Scenes/Lobby.SCENE.JSON", AssetKind::Scene, "Lobby"},
        {"Anim/Robot.controller.json", AssetKind::AnimatorController, "Robot"},
        {"Anim/Attack.clip.json", AssetKind::AnimationClip, "Attack"},
        {"Icons/Items.sprites.json", AssetKind::SpriteSheet, "Items"},
        {"Datas/Local/RoboPartInfos.json", AssetKind::Record, "RoboPartInfos"},
        {"Datas/UI_Text.txt", AssetKind::Text, "UI_Text"},
        {"Icons/Coin.png", AssetKind::Image, "Coin"},
        {"Sound/SFX/Hit.wav", AssetKind::Audio, "Hit"},
        {"Sound/BGM/Theme.ogg", AssetKind::Audio, "Theme"},
        {"Fonts/Main.ttf", AssetKind::Font, "Main"},
        {"Fonts/Title.otf", AssetKind::Font, "Title"},
        {"FX/Effect_v1.2.template.json", AssetKind::Template, "Effect_v1.2"},
        {"FX/Effect_v1.3.PNG", AssetKind::Image, "Effect_v1.3"},
        {"Datas/Chapter1/Stage_1.5.json", AssetKind::Record, "Stage_1.5"},
        {"Effect_v1.2", AssetKind::Unknown, "Effect_v1.2"},  // a look-up by name keeps its dots
        {"Datas/notes.json.txt", AssetKind::Text, "notes.json"},
        {"Docs/notes.doc", AssetKind::Unknown, "notes.doc"},
        {"Icons/.hidden.png", AssetKind::Unknown, ".hidden"},
        {"Makefile", AssetKind::Unknown, "Makefile"},
    };
    // EXPECT lets the loop go on after a failure, so the path is printed to tell which row failed.
    for (const Case& c : cases) {
        EXPECT_EQ(AssetKindOf(c.path), c.kind) << c.path;
        EXPECT_EQ(AssetNameOf(c.path), c.name) << c.path;
    }
}

TEST(AssetFilesTest, JsonErrorsTellTheLine) {
    Json json;
    std::string error;
    EXPECT_TRUE(ParseJsonText(R"({"a": [1, 2]})", json, error));
    EXPECT_EQ(json["a"][1], 2);
    // The broken word stands on the third line, so losing count of the line breaks would show
    // here. The column is left open.
    EXPECT_FALSE(ParseJsonText("{\n  \"a\": 1,\n  \"b\": tru\n}", json, error));
    EXPECT_TRUE(error.starts_with("line 3, column")) << error;
    // Empty text is an error, not an empty value, and it still gets a position.
    EXPECT_FALSE(ParseJsonText("", json, error));
    EXPECT_TRUE(error.starts_with("line 1")) << error;
}

// Every colour type and every row filter decodes to the same RGBA.
TEST(PngTest, DecodesEveryColourTypeAndFilter) {
    const int width = 3, height = 5;  // five rows: one per filter
    struct Case {
        int colourType;
        int channels;
        std::string palette;
        std::string transparency;
    };
    // The palette holds four colours of three bytes and the transparency covers the first two, so
    // entries 2 and 3 must come out opaque. Both strings are given their length because the second
    // starts with a zero byte, where a plain literal would end.
    const Case cases[] = {
        {0, 1, "", ""},
        {2, 3, "", ""},
        {3, 1, std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0\xb0\xc0", 12), std::string("\x00\x80", 2)},
        {4, 2, "", ""},
        {6, 4, "", ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> raw(width * height * c.channels);
        // Palette samples are indexes and must stay below the four entries. The others step by 37
        // and wrap at 256 (i = 7 gives 270, stored as 14), so neighbours differ and a wrong filter
        // shows.
        for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(c.colourType == 3 ? i % 4 : i * 37 + 11);
        std::vector<uint8_t> expected;
        // Expected pixels come from the samples before filtering, so the filter and compression
        // code has no part in them.
        for (size_t p = 0; p < size_t(width * height); ++p) {
            const uint8_t* s = raw.data() + p * c.channels;
            switch (c.colourType) {
                case 0: expected.insert(expected.end(), {s[0], s[0], s[0], 255}); break;
                case 2: expected.insert(expected.end(), {s[0], s[1], s[2], 255}); break;
                case 4: expected.insert(expected.end(), {s[0], s[0], s[0], s[1]}); break;
                case 6: expected.insert(expected.end(), {s[0], s[1], s[2], s[3]}); break;
                case 3: {
                    // Index 1 reads palette bytes 3 to 5, giving 0x40, 0x50, 0x60. The cast keeps
                    // bytes from 0x80 up from turning negative where char is signed.
                    auto at = [&](int k) { return static_cast<uint8_t>(c.palette[s[0] * 3 + k]); };
                    uint8_t alpha = s[0] < c.transparency.size() ? static_cast<uint8_t>(c.transparency[s[0]]) : 255;
                    expected.insert(expected.end(), {at(0), at(1), at(2), alpha});
                    break;
                }
            }
        }
        std::vector<uint8_t> rgba;
        PngHeader header;
        std::string error;
        // MakePng takes the filter for row y from this list, so the five rows use filters 0 to 4
        // in turn.
        const std::string png = MakePng(width, height, c.colourType, raw, {0, 1, 2, 3, 4}, c.palette, c.transparency);
        ASSERT_TRUE(DecodePng(png, rgba, header, error)) << "colour type " << c.colourType << ": " << error;
        EXPECT_EQ(header.width, 3u);
        EXPECT_EQ(header.height, 5u);
        EXPECT_EQ(rgba, expected) << "colour type " << c.colourType;
    }
}

// Every form PNG has (grey, grey+alpha, RGB, RGBA, palette; 1 to 16 bits; transparency chunks; Adam7
// interlacing) reads as the RGBA it stands for.
TEST(PngTest, DecodesEveryBitDepthTransparencyAndInterlacing) {
    struct Case {
        const char* what;
        int colourType;
        int bitDepth;
        bool interlaced;
        bool transparency;
    };
    const Case cases[] = {
        {"grey 1-bit", 0, 1, false, false},        {"grey 2-bit", 0, 2, false, false},
        {"grey 4-bit + key", 0, 4, false, true},   {"grey 8-bit", 0, 8, false, false},
        {"grey 16-bit + key", 0, 16, false, true}, {"grey 1-bit interlaced", 0, 1, true, false},
        {"grey+alpha 8-bit", 4, 8, false, false},  {"grey+alpha 16-bit", 4, 16, true, false},
        {"RGB 8-bit + key", 2, 8, false, true},    {"RGB 16-bit interlaced", 2, 16, true, false},
        {"RGBA 8-bit interlaced", 6, 8, true, false}, {"RGBA 16-bit", 6, 16, false, false},
        {"palette 1-bit", 3, 1, false, false},     {"palette 2-bit + alpha", 3, 2, false, true},
        {"palette 4-bit interlaced", 3, 4, true, true}, {"palette 8-bit + alpha", 3, 8, false, true},
    };
    // Nine 1-bit samples also spill into a second byte, so rows with unused bits at their end are
    // covered.
    const int width = 9, height = 7;  // odd sizes leave some interlace passes short or empty
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvane_test::PngPicture picture;
        picture.width = width;
        picture.height = height;
        picture.colourType = c.colourType;
        picture.bitDepth = c.bitDepth;
        picture.interlaced = c.interlaced;
        const int channels = c.colourType == 0 || c.colourType == 3 ? 1 : c.colourType == 4 ? 2 : c.colourType == 2 ? 3 : 4;
        // Largest sample value at this depth: 1 for 1 bit, 15 for 4 bits, 65535 for 16 bits.
        const uint32_t top = (1u << c.bitDepth) - 1;
        // No more entries than an index can reach: 2, 4 and 16 for 1, 2 and 4 bits, and 20 at 8
        // bits, which leaves that palette partly filled.
        const int paletteSize = c.colourType == 3 ? std::min<int>(top + 1, 20) : 0;
        for (int i = 0; i < paletteSize; ++i)
            picture.palette.insert(picture.palette.end(), {uint8_t(i * 12), uint8_t(255 - i * 7), uint8_t(i * i)});
        // One alpha fewer than there are colours, so the last entry tests the rule that missing
        // alphas mean opaque.
        if (c.transparency && c.colourType == 3)
            for (int i = 0; i < paletteSize - 1; ++i) picture.paletteAlpha.push_back(uint8_t(i * 40 % 256));
        // Palette samples cycle through the entries, because an index past the end would be
        // invalid. Other samples are scattered by a wrapping unsigned multiplication and cut to
        // the range of the depth.
        for (int i = 0; i < width * height * channels; ++i)
            picture.samples.push_back(c.colourType == 3 ? uint16_t(i % paletteSize) : uint16_t((i * 2654435761u >> 7) % (top + 1)));
        // The key is the first pixel's own colour, so at least one pixel is sure to match. The
        // samples must therefore be filled before this.
        if (c.transparency && c.colourType != 3)
            picture.transparentColour.assign(picture.samples.begin(), picture.samples.begin() + channels);

        // 8 bits from any depth: low depths stretched over 0..255, 16 bits rounded.
        const auto eight = [&](uint16_t v) {
            // At 4 bits, 7 becomes 7 * 255 / 15 = 119. At 16 bits, 255 becomes 0.99 and rounds to
            // 1, where just taking the high byte would give 0.
            return static_cast<uint8_t>(c.bitDepth == 16 ? std::lround(v * 255.0 / 65535.0) : v * 255 / top);
        };
        std::vector<uint8_t> expected;
        for (int p = 0; p < width * height; ++p) {
            const uint16_t* s = picture.samples.data() + p * channels;
            // The key is compared at full depth and in all channels, before scaling. Two 16-bit
            // colours that round to the same 8 bits must not both turn transparent.
            const bool keyed = !picture.transparentColour.empty() &&
                               std::equal(s, s + channels, picture.transparentColour.begin());
            const uint8_t alpha = keyed ? 0 : 255;
            switch (c.colourType) {
                case 0: expected.insert(expected.end(), {eight(s[0]), eight(s[0]), eight(s[0]), alpha}); break;
                // Colour types 4 and 6 carry alpha in their last sample, so the key plays no part
                // for them.
                case 4: expected.insert(expected.end(), {eight(s[0]), eight(s[0]), eight(s[0]), eight(s[1])}); break;
                case 2: expected.insert(expected.end(), {eight(s[0]), eight(s[1]), eight(s[2]), alpha}); break;
                case 6: expected.insert(expected.end(), {eight(s[0]), eight(s[1]), eight(s[2]), eight(s[3])}); break;
                case 3: {
                    const uint8_t* rgb = picture.palette.data() + s[0] * 3;
                    // The alpha list may be shorter than the palette; entries past its end are
                    // opaque.
                    const uint8_t a = s[0] < picture.paletteAlpha.size() ? picture.paletteAlpha[s[0]] : 255;
                    expected.insert(expected.end(), {rgb[0], rgb[1], rgb[2], a});
                    break;
                }
            }
        }
        const std::string png = korvane_test::WritePng(picture);
        std::vector<uint8_t> rgba;
        PngHeader header;
        std::string error;
        ASSERT_TRUE(DecodePng(png, rgba, header, error)) << error;
        EXPECT_EQ(header.width, uint32_t(width));
        EXPECT_EQ(header.height, uint32_t(height));
        // The header tells how the file stores its samples, although the decoded pixels are 8-bit
        // RGBA in every case.
        EXPECT_EQ(header.bitDepth, c.bitDepth);
        EXPECT_EQ(header.colourType, c.colourType);
        EXPECT_EQ(header.interlace, c.interlaced ? 1 : 0);
        EXPECT_EQ(rgba, expected);
    }
}

// EncodePng and DecodePng must be exact inverses for RGBA, and EncodePng must refuse sizes and
// buffers that don't fit.
TEST(PngTest, WrittenImagesReadBackTheSame) {
    struct Case {
        uint32_t width, height;
    };
    for (const Case& c : {Case{1, 1}, Case{13, 5}, Case{64, 48}}) {
        std::vector<uint8_t> rgba(size_t(c.width) * c.height * 4);
        // Alpha varies like the colours, so a change to colour under low alpha would break the
        // comparison.
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 2654435761u >> 11);
        std::string png, error;
        ASSERT_TRUE(EncodePng(c.width, c.height, rgba, png, error)) << error;
        std::vector<uint8_t> back;
        PngHeader header;
        ASSERT_TRUE(DecodePng(png, back, header, error)) << error;
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.colourType, 6);
        EXPECT_EQ(header.bitDepth, 8);
        EXPECT_EQ(back, rgba) << c.width << "x" << c.height;
    }

    struct Bad {
        uint32_t width, height;
        size_t bytes;
        const char* error;
    };
    // Each row breaks one rule. 2x2 needs 2 * 2 * 4 = 16 bytes and gets 15; the other two have the
    // right byte count for their size (0 and 20000 * 4 = 80000), so just the size can be refused.
    const Bad bad[] = {
        {2, 2, 15, "needs 16 bytes of RGBA, not 15"},
        {0, 4, 0, "PNG size 0x4 is out of range"},
        {20000, 1, 80000, "PNG size 20000x1 is out of range"},
    };
    for (const Bad& b : bad) {
        std::string png = "left alone", error;
        EXPECT_FALSE(EncodePng(b.width, b.height, std::vector<uint8_t>(b.bytes), png, error)) << b.error;
        EXPECT_NE(error.find(b.error), std::string::npos) << "wanted '" << b.error << "', got '" << error << "'";
    }
}

TEST(PngTest, RefusesBrokenData) {
    // The offsets below rest on the PNG layout: 8 signature bytes, the IHDR length at 8, its type
    // at 12, width at 16, height at 20, bit depth at 24, colour type at 25 and the checksum at 29.
    const std::string good = MakePng(2, 2, 6, std::vector<uint8_t>(16, 200));
    auto flipped = [&](size_t at) {
        std::string png = good;
        // Flipping all eight bits guarantees a different byte, whatever was there.
        png[at] = static_cast<char>(png[at] ^ 0xff);
        return png;
    };
    // A header field changed, with the header's checksum made right again.
    auto withHeaderByte = [&](size_t at, char value) {
        std::string png = good;
        png[at] = value;
        // The checksum covers the 4 type bytes and 13 data bytes from offset 12, and is stored
        // high byte first. Without a matching one, the reader would stop at the checksum and never
        // judge the changed field.
        uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
        for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
        return png;
    };
    struct Case {
        std::string png;
        const char* error;
    };
    // Byte 18 set to 0x4e makes the width 0x4e02 = 19970. The end chunk takes the last 12 bytes,
    // so size - 13 is the last checksum byte of the final IDAT, and size - 20 is the first byte of
    // the zlib check value that closes the image data. With 16-bit samples a row would need 17
    // bytes with its filter byte, but the data has 9.
    const Case cases[] = {
        {"GIF89a", "not a PNG file"},
        {"", "not a PNG file"},
        {good.substr(0, 40), "cut short"},
        {good.substr(0, good.size() - 12), "cut short"},  // no end chunk
        {withHeaderByte(18, 0x4e), "PNG size 19970x2 is out of range"},
        {withHeaderByte(19, 0), "broken PNG data"},        // no width at all
        {flipped(29), "IHDR: CRC error"},                   // the header's checksum
        {flipped(good.size() - 20), "IDAT: incorrect data check"},  // inside the last image data chunk
        {flipped(good.size() - 13), "IDAT: CRC error"},              // that chunk's checksum
        {withHeaderByte(24, 16), "broken PNG data"},        // 16-bit samples, but 8-bit data
        {withHeaderByte(24, 7), "broken PNG data"},         // no such bit depth
        {withHeaderByte(25, 5), "broken PNG data"},         // no such colour type
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rgba;
        PngHeader header;
        std::string error;
        EXPECT_FALSE(DecodePng(c.png, rgba, header, error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << "wanted '" << c.error << "', got '" << error << "'";
        // A refused file must leave no half-decoded pixels behind.
        EXPECT_TRUE(rgba.empty());
    }
    // Reading the header alone must check the header's checksum as well.
    PngHeader header;
    std::string error;
    EXPECT_TRUE(ReadPngHeader(good, header, error)) << error;
    EXPECT_EQ(header.width, 2u);
    EXPECT_FALSE(ReadPngHeader(flipped(29), header, error));
}

TEST(WavTest, ReadsTheFormatAndFindsTheSamples) {
    struct Case {
        int channels, frequency, bits, samples;
    };
    // The sample count is per channel: 100 samples of 8-bit stereo take 200 bytes but must read
    // back as 100.
    const Case cases[] = {{1, 44100, 16, 441}, {2, 22050, 8, 100}, {2, 48000, 24, 480}, {1, 8000, 32, 1}};
    for (const Case& c : cases) {
        AudioClip::Info info;
        std::string error;
        const std::string wav = korvane_test::MakeWav(c.channels, c.frequency, c.bits, c.samples);
        ASSERT_TRUE(ReadWavHeader(wav, info, error)) << error;
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.frequency, c.frequency);
        EXPECT_EQ(info.bitsPerSample, c.bits);
        EXPECT_EQ(info.samples, uint64_t(c.samples));
        // The sample data is the last thing MakeWav writes, so offset plus size must reach the end
        // of the file. That fails if the reader assumes a fixed layout, because a LIST chunk comes
        // before the format chunk.
        EXPECT_EQ(info.dataOffset + info.dataSize, wav.size());
    }
    const std::string good = korvane_test::MakeWav(1, 8000, 16, 10);
    struct Bad {
        std::string wav;
        const char* error;
    };
    // In the good file the LIST chunk ends at byte 24, so the first cut drops the format chunk.
    // The second, at 52, keeps the "data" tag but loses its size field. The last two are complete
    // files with a bit depth or channel count that must be refused.
    const Bad bad[] = {
        {"RIFX", "not a WAV file"},
        {good.substr(0, 24), "without a format chunk"},
        {good.substr(0, 52), "without sample data"},
        {korvane_test::MakeWav(1, 8000, 12, 10), "unsupported WAV format"},
        {korvane_test::MakeWav(0, 8000, 16, 10), "unsupported WAV format"},
    };
    for (const Bad& b : bad) {
        AudioClip::Info info;
        std::string error;
        EXPECT_FALSE(ReadWavHeader(b.wav, info, error)) << b.error;
        EXPECT_NE(error.find(b.error), std::string::npos) << "wanted '" << b.error << "', got '" << error << "'";
    }
}

}  // namespace
