/*
 * Keeps the screen size and quality level within valid ranges.
 */
#include "engine/render/screen.h"

#include <algorithm>

namespace engine {

void Screen::SetResolution(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    // Overwrites an earlier safe area, so call SetSafeArea after this.
    safeArea_ = Rect(0, 0, static_cast<float>(width_), static_cast<float>(height_));
}

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> levels = {"Low", "Medium", "High"};
    return levels;
}

void QualitySettings::SetQualityLevel(int level) {
    // With three levels, 7 becomes 2 and -1 becomes 0.
    level_ = std::clamp(level, 0, static_cast<int>(names().size()) - 1);
}

}  // namespace engine
