/*
 * Rasterizes glyphs on demand and packs them left to right in rows of one picture, remembering
 * each by font, glyph and size. Find may call Restart, which voids earlier pointers and atlas
 * positions, so callers compare generation() before reusing either. TakeChangedRows then tells
 * which rows to upload.
 */
#include "engine/draw/glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
// kSolidTexel points to pixel 2.0, so even linear filtering blends only solid pixels 1 and 2.
constexpr int kSolidSize = 4;
}

GlyphAtlas::GlyphAtlas() : pixels_(static_cast<size_t>(kSize) * kSize, 0) {
    Restart();
    // Restart has just counted one generation; the first is 0.
    generation_ = 0;
}

void GlyphAtlas::Restart() {
    glyphs_.clear();
    std::fill(pixels_.begin(), pixels_.end(), 0);
    for (int y = 0; y < kSolidSize; ++y)
        std::fill_n(&pixels_[static_cast<size_t>(y) * kSize], kSolidSize, uint8_t{255});
    penX_ = kSolidSize;
    penY_ = 0;
    rowHeight_ = kSolidSize;
    changedFirst_ = 0;
    // The wiped rows must be uploaded too, not just the new glyphs.
    changedLast_ = kSize;
    ++generation_;
}

const AtlasGlyph* GlyphAtlas::Find(const Font& font, uint32_t glyph, int pixelSize) {
    // Clamped before the key is made, so sizes 256 and 300 share one entry.
    pixelSize = std::clamp(pixelSize, 1, kLargestSize);
    const auto key = std::make_tuple(&font, glyph, pixelSize);
    if (auto found = glyphs_.find(key); found != glyphs_.end()) return &found->second;
    GlyphBitmap bitmap;
    if (!font.Rasterize(glyph, pixelSize, bitmap)) return nullptr;
    // One empty pixel around each glyph keeps its neighbours out of its filtered edges.
    const int w = bitmap.width + 2, h = bitmap.height + 2;
    if (penX_ + w > kSize) {
        penX_ = 0;
        penY_ += rowHeight_;
        rowHeight_ = 0;
    }
    if (penY_ + h > kSize) {
        Restart();
        return Find(font, glyph, pixelSize);
    }
    AtlasGlyph placed{penX_ + 1, penY_ + 1, bitmap.width, bitmap.height, bitmap.left, bitmap.top};
    for (int row = 0; row < bitmap.height; ++row)
        std::memcpy(&pixels_[static_cast<size_t>(placed.y + row) * kSize + placed.x],
                    &bitmap.coverage[static_cast<size_t>(row) * bitmap.width],
                    static_cast<size_t>(bitmap.width));
    changedFirst_ = std::min(changedFirst_, penY_);
    changedLast_ = std::max(changedLast_, penY_ + h);
    penX_ += w;
    rowHeight_ = std::max(rowHeight_, h);
    return &glyphs_.emplace(key, placed).first->second;
}

std::pair<int, int> GlyphAtlas::TakeChangedRows() {
    std::pair<int, int> rows{changedFirst_, changedLast_};
    if (rows.first >= rows.second) rows = {0, 0};
    // This inverted range means empty, and lets the next glyph's min and max set both ends.
    changedFirst_ = kSize;
    changedLast_ = 0;
    return rows;
}

}  // namespace engine
