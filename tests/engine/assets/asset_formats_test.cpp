#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/assets/asset_files.h"
#include "engine/assets/asset_test_files.h"
#include "engine/assets/png.h"
#include "engine/assets/wav.h"

namespace {

using namespace engine;
using korvane_test::MakePng;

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
        {"Docs/notes.doc", AssetKind::Unknown, "notes"},
        {"Icons/.hidden.png", AssetKind::Unknown, ""},
        {"Makefile", AssetKind::Unknown, "Makefile"},
    };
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
    EXPECT_FALSE(ParseJsonText("{\n  \"a\": 1,\n  \"b\": tru\n}", json, error));
    EXPECT_TRUE(error.starts_with("line 3, column")) << error;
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
    const Case cases[] = {
        {0, 1, "", ""},
        {2, 3, "", ""},
        {3, 1, std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0\xb0\xc0", 12), std::string("\x00\x80", 2)},
        {4, 2, "", ""},
        {6, 4, "", ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> raw(width * height * c.channels);
        for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(c.colourType == 3 ? i % 4 : i * 37 + 11);
        std::vector<uint8_t> expected;
        for (size_t p = 0; p < size_t(width * height); ++p) {
            const uint8_t* s = raw.data() + p * c.channels;
            switch (c.colourType) {
                case 0: expected.insert(expected.end(), {s[0], s[0], s[0], 255}); break;
                case 2: expected.insert(expected.end(), {s[0], s[1], s[2], 255}); break;
                case 4: expected.insert(expected.end(), {s[0], s[0], s[0], s[1]}); break;
                case 6: expected.insert(expected.end(), {s[0], s[1], s[2], s[3]}); break;
                case 3: {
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
        const std::string png = MakePng(width, height, c.colourType, raw, {0, 1, 2, 3, 4}, c.palette, c.transparency);
        ASSERT_TRUE(DecodePng(png, rgba, header, error)) << "colour type " << c.colourType << ": " << error;
        EXPECT_EQ(header.width, 3u);
        EXPECT_EQ(header.height, 5u);
        EXPECT_EQ(rgba, expected) << "colour type " << c.colourType;
    }
}

TEST(PngTest, RefusesBrokenAndUnsupportedData) {
    const std::string good = MakePng(2, 2, 6, std::vector<uint8_t>(16, 200));
    auto flipped = [&](size_t at) {
        std::string png = good;
        png[at] = static_cast<char>(png[at] ^ 0xff);
        return png;
    };
    // A header field changed, with the header's checksum made right again.
    auto withHeaderByte = [&](size_t at, char value) {
        std::string png = good;
        png[at] = value;
        uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
        for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
        return png;
    };
    struct Case {
        std::string png;
        const char* error;
    };
    const Case cases[] = {
        {"GIF89a", "not a PNG file"},
        {good.substr(0, 40), "cut short"},
        {flipped(20), "out of range"},              // the height's high byte: far too tall
        {flipped(29), "header checksum"},           // the IHDR checksum
        {flipped(good.size() - 20), "checksum mismatch"},  // inside the last IDAT chunk
        {withHeaderByte(24, 16), "unsupported PNG format (bit depth 16"},
        {withHeaderByte(28, 1), "interlaced"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rgba;
        PngHeader header;
        std::string error;
        EXPECT_FALSE(DecodePng(c.png, rgba, header, error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << "wanted '" << c.error << "', got '" << error << "'";
    }
}

TEST(WavTest, ReadsTheFormatAndFindsTheSamples) {
    struct Case {
        int channels, frequency, bits, samples;
    };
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
        EXPECT_EQ(info.dataOffset + info.dataSize, wav.size());
    }
    const std::string good = korvane_test::MakeWav(1, 8000, 16, 10);
    struct Bad {
        std::string wav;
        const char* error;
    };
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
