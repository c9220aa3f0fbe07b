#pragma once
// A virtual X display for the tests that draw: starts Xvfb (scripts/setup installs it, with Mesa's
// software OpenGL) on a display number it picks itself, points DISPLAY at it for this process and its
// children, and stops it again. A test that needs it fails, naming why, when it cannot start: drawing
// tests are never skipped.
#include <string>

#include <sys/types.h>

namespace korvane_test {

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return !display_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& display() const { return display_; }  // ":N"

private:
    pid_t server_ = -1;
    std::string display_;
    std::string error_;
    std::string previousDisplay_;
    bool hadDisplay_ = false;
};

}  // namespace korvane_test
