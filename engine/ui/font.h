#pragma once
// A font face read with FreeType and shaped with HarfBuzz. Shaping runs at the face's own units and is
// scaled to the asked size, so a text measures the same at every size, headless or on screen.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct FT_FaceRec_;
struct hb_font_t;

namespace engine {

// One glyph drawn in grey levels: its coverage rows from the top, and where its top-left corner sits
// from the pen (left to the right, top above the baseline), in pixels.
struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;
    std::vector<uint8_t> coverage;
};

class Font {
public:
    // nullptr, with the reason in error, for a file FreeType cannot read.
    static std::shared_ptr<Font> Load(const std::filesystem::path& file, int faceIndex, std::string& error);
    // The built-in fonts, tried in order for each character: Latin, Cyrillic and Vietnamese; Thai; then
    // Korean, Japanese and both Chinese scripts. cjkRegion picks the CJK face's glyph forms: "JP", "KR",
    // "SC" (simplified Chinese) or "TC" (traditional). A missing font file is logged and left out.
    static const std::vector<std::shared_ptr<Font>>& Defaults(const std::string& cjkRegion = "JP");

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& familyName() const { return family_; }
    bool HasGlyph(char32_t c) const;
    // Per pixel of font size.
    float ascender() const { return ascender_; }
    float descender() const { return descender_; }  // below the baseline: negative
    float lineHeight() const { return lineHeight_; }
    float unitsPerEm() const { return unitsPerEm_; }
    hb_font_t* shaper() const { return shaper_; }
    // Draws a glyph of this face at a size in pixels; false when FreeType cannot.
    bool Rasterize(uint32_t glyph, int pixelSize, GlyphBitmap& out) const;

private:
    Font() = default;
    FT_FaceRec_* face_ = nullptr;
    hb_font_t* shaper_ = nullptr;
    std::string family_;
    float ascender_ = 0, descender_ = 0, lineHeight_ = 0, unitsPerEm_ = 1;
};

using FontChain = std::vector<std::shared_ptr<Font>>;

}  // namespace engine
