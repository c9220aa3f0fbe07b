#pragma once
// Glyphs drawn by FreeType, packed in rows into one grey-level picture that the back end keeps as a
// texture. A glyph is drawn once per face and pixel size; when the picture is full it starts empty again.
// Its top-left corner holds a few solid pixels, so plain fills can be drawn with the same texture as text.
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "engine/ui/font.h"

namespace engine {

struct AtlasGlyph {
    int x = 0, y = 0;  // its top-left pixel in the atlas, rows from the top
    int width = 0, height = 0;
    int left = 0, top = 0;  // from the pen, as GlyphBitmap
};

class GlyphAtlas {
public:
    static constexpr int kSize = 2048;
    static constexpr int kLargestSize = 256;  // pixels; larger text is drawn from glyphs of this size, scaled

    GlyphAtlas();
    // nullptr for a glyph FreeType cannot draw. May start the atlas afresh (generation() changes).
    const AtlasGlyph* Find(const Font& font, uint32_t glyph, int pixelSize);

    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // A texture coordinate (0..1, rows from the top) inside the solid corner.
    static constexpr float kSolidTexel = 2.0f / kSize;
    // The rows changed since the last TakeChangedRows, [first, last); empty when none.
    std::pair<int, int> TakeChangedRows();
    int generation() const { return generation_; }

private:
    void Restart();
    std::map<std::tuple<const Font*, uint32_t, int>, AtlasGlyph> glyphs_;
    std::vector<uint8_t> pixels_;
    int penX_ = 0, penY_ = 0, rowHeight_ = 0;
    int changedFirst_ = kSize, changedLast_ = 0;
    int generation_ = 0;
};

}  // namespace engine
