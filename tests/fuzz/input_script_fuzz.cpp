// The `--input` script as a player or a test writes it: any bytes. A script either parses or names the
// line at fault; a parsed one feeds its events into Input over frames and finishes, unless it waits for an
// object to appear.
#include <cmath>
#include <string>
#include <string_view>

#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    korvane_fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    std::optional<engine::InputScript> script = engine::InputScript::Parse(korvane_fuzz::AsText(data, size), error);
    if (!script) {
        if (error.rfind("line ", 0) != 0) korvane_fuzz::Fail("a refused script does not name its line: " + error);
        return 0;
    }
    engine::Input::Clear();
    // Frames at doubling times, as a run would reach them sooner or later, then frames long after every step.
    for (double seconds = 0; seconds < 1e12; seconds = seconds == 0 ? 1.0 / 64 : seconds * 2) {
        engine::Input::BeginFrame();
        script->FeedUntil(seconds);
    }
    // A drag that starts in a frame ends in the next one at the earliest.
    for (int frame = 0; frame < 2; ++frame) {
        engine::Input::BeginFrame();
        script->FeedUntil(INFINITY);
    }
    // A step that waits for an object stands still for good here, where no scene holds one.
    if (!script->finished() && !script->waiting())
        korvane_fuzz::Fail("a script did not finish after all its times");
    engine::Input::Clear();
    return 0;
}
