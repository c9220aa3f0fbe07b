/*
 * Turns lines of timed input into steps and plays them into Input. Parse cuts the text into lines,
 * has ParseLine make a Step of each, and sorts the steps by time. FeedUntil is then called with a
 * growing elapsed time: it advances the running drags, starts the steps that have come due, and
 * stops at a wait whose condition does not hold yet. next_ marks the first step not done, so no
 * step starts twice.
 */
#include "engine/input/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/scene_object.h"

namespace engine {
namespace {

// The words are views into line, so they are good only while its text lives. '\r' counts as a
// space because Load reads in binary, which keeps Windows line ends in the text.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word has to parse: from_chars stops at the first character it cannot use, so "12px"
// fails the end check. It does read "inf" and "nan", which isfinite turns away; a NaN time would
// break the order the sort in Parse relies on.
bool ParseNumber(std::string_view word, double& out) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(out);
}

bool ParseInt(std::string_view word, int& out) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size();
}

}  // namespace

std::optional<InputScript::Step> InputScript::ParseLine(std::string_view line, std::string& error) {
    const auto words = Words(line);
    Step step{};
    if (words.size() < 2 || !ParseNumber(words[0], step.time) || step.time < 0) {
        error = "expected '<seconds> <event> ...'";
        return std::nullopt;
    }
    const std::string_view what = words[1];
    std::vector<double> numbers;
    // The word count must match exactly, so a missing or an extra value is an error.
    auto numbersFrom = [&](size_t first, size_t count) {
        if (words.size() != first + count) {
            error = "'" + std::string(what) + "' takes " + std::to_string(count) + " values";
            return false;
        }
        for (size_t i = first; i < words.size(); ++i) {
            double value;
            if (!ParseNumber(words[i], value)) {
                error = "'" + std::string(words[i]) + "' is not a number";
                return false;
            }
            numbers.push_back(value);
        }
        return true;
    };
    auto finger = [&](std::string_view word, int& out) {
        if (!ParseInt(word, out) || out < 0) {
            error = "'" + std::string(word) + "' is not a finger or button number";
            return false;
        }
        return true;
    };
    auto point = [&](size_t i) { return Vector2(static_cast<float>(numbers[i]), static_cast<float>(numbers[i + 1])); };

    if (what == "down" || what == "move" || what == "up") {
        step.kind = what == "down" ? Step::Down : what == "move" ? Step::Move : Step::Up;
        // Word 2 is the finger, so it also lands in numbers[0] and the point starts at numbers[1].
        // Reading it again as an integer rejects "0.5", which passes as a number.
        if (!numbersFrom(2, 3) || !finger(words[2], step.id)) return std::nullopt;
        step.from = point(1);
    } else if (what == "cancel") {
        step.kind = Step::Cancel;
        if (words.size() != 3 || !finger(words[2], step.id)) {
            // When the finger word itself was bad, its more exact message is kept; this one covers
            // a wrong word count.
            if (error.empty()) error = "'cancel' takes a finger";
            return std::nullopt;
        }
    } else if (what == "tap") {
        step.kind = Step::Tap;
        if (!numbersFrom(2, 2)) return std::nullopt;
        step.from = point(0);
    } else if (what == "drag") {
        step.kind = Step::Drag;
        if (!numbersFrom(2, 6) || !finger(words[2], step.id)) return std::nullopt;
        step.from = point(1);
        step.to = point(3);
        // numbers holds finger, x, y, x, y, seconds. Zero seconds is allowed: such a drag goes to
        // its end point on the next FeedUntil.
        step.duration = numbers[5];
        if (step.duration < 0) {
            error = "a drag cannot take negative time";
            return std::nullopt;
        }
    } else if (what == "key" || what == "key-down" || what == "key-up") {
        step.kind = what == "key" ? Step::Key : what == "key-down" ? Step::KeyDown : Step::KeyUp;
        if (words.size() != 3) {
            error = "'" + std::string(what) + "' takes a key name";
            return std::nullopt;
        }
        auto key = KeyCodeFromName(words[2]);
        if (!key) {
            error = "unknown key '" + std::string(words[2]) + "'";
            return std::nullopt;
        }
        step.key = *key;
    } else if (what == "mouse") {
        step.kind = Step::Mouse;
        if (!numbersFrom(2, 2)) return std::nullopt;
        step.from = point(0);
    } else if (what == "mouse-scroll") {
        step.kind = Step::Scroll;
        if (!numbersFrom(2, 2)) return std::nullopt;
        step.from = point(0);
    } else if (what == "type") {
        step.kind = Step::Type;
        // Cut from the line, not rebuilt from words, so runs of spaces inside the text survive.
        // The first "type" is the event itself, since the word before it parsed as a number.
        const size_t at = line.find("type");
        std::string_view rest = line.substr(at + 4);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.remove_suffix(1);
        if (rest.empty()) {
            error = "'type' takes the text to type";
            return std::nullopt;
        }
        step.text = std::string(rest);
    } else if (what == "wait" || what == "wait-gone") {
        step.kind = what == "wait" ? Step::Wait : Step::WaitGone;
        // Cut from the line as for "type", so an object name may contain spaces.
        std::string_view rest = line.substr(line.find(what) + what.size());
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.remove_suffix(1);
        if (rest.empty()) {
            error = "'" + std::string(what) + "' takes an object's name";
            return std::nullopt;
        }
        step.text = std::string(rest);
    } else if (what == "mouse-down" || what == "mouse-up") {
        step.kind = what == "mouse-down" ? Step::MouseDown : Step::MouseUp;
        // finger takes any number from 0 up, so the upper limit is checked here, and the message
        // below replaces the one it set.
        if (words.size() != 3 || !finger(words[2], step.id) || step.id > 2) {
            error = "'" + std::string(what) + "' takes a button: 0, 1 or 2";
            return std::nullopt;
        }
    } else {
        error = "unknown event '" + std::string(what) + "'";
        return std::nullopt;
    }
    return step;
}

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error) {
    InputScript script;
    int number = 0;
    size_t start = 0;
    // The last line needs no newline: end becomes the text size, start goes one past it, and the
    // loop stops.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Blank and comment lines are counted too, so the number in an error matches the file.
        ++number;
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        if (Words(line).empty()) continue;
        std::string why;
        auto step = ParseLine(line, why);
        if (!step) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        script.steps_.push_back(*step);
    }
    // Stable, so steps with equal times keep the order they were written in, such as a move and an
    // up both at 0.7.
    std::stable_sort(script.steps_.begin(), script.steps_.end(),
                     [](const Step& a, const Step& b) { return a.time < b.time; });
    return script;
}

std::optional<InputScript> InputScript::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto script = Parse(text.str(), error);
    if (!script) error = file.string() + ": " + error;
    return script;
}

void InputScript::Start(const Step& step) {
    switch (step.kind) {
        case Step::Down: Input::PressTouch(step.id, step.from); break;
        case Step::Move: Input::MoveTouch(step.id, step.from); break;
        case Step::Up: Input::ReleaseTouch(step.id, step.from); break;
        case Step::Cancel: Input::CancelTouch(step.id); break;
        case Step::Tap:
            Input::PressTouch(0, step.from);
            Input::ReleaseTouch(0, step.from);
            break;
        case Step::Drag:
            Input::PressTouch(step.id, step.from);
            // The drag is a copy that FeedUntil moves from the next call on; the finger stays down
            // until then.
            drags_.push_back(step);
            break;
        case Step::Key:
            Input::SetKey(step.key, true);
            Input::SetKey(step.key, false);
            break;
        case Step::KeyDown: Input::SetKey(step.key, true); break;
        case Step::KeyUp: Input::SetKey(step.key, false); break;
        case Step::Mouse: Input::MoveMouse(step.from); break;
        case Step::MouseDown: Input::SetMouseButton(step.id, true); break;
        case Step::MouseUp: Input::SetMouseButton(step.id, false); break;
        case Step::Scroll: Input::ScrollMouse(step.from); break;
        case Step::Type: Input::TypeText(step.text); break;
        case Step::Wait:
        case Step::WaitGone: break;
    }
}

void InputScript::FeedUntil(double elapsedSeconds) {
    // Drags already running move first, so a drag started in this frame begins where it was put down.
    std::erase_if(drags_, [&](const Step& drag) {
        const double end = drag.time + drag.duration;
        // For a drag from (100, 200) to (500, 200) at 1.5 lasting 0.25, an elapsed time of 1.6
        // gives t = 0.4 and x = 260. The clamp keeps a late frame from overshooting the end point.
        const double t = drag.duration > 0 ? std::clamp((elapsedSeconds - drag.time) / drag.duration, 0.0, 1.0) : 1.0;
        Input::MoveTouch(drag.id, Vector2::LerpUnclamped(drag.from, drag.to, static_cast<float>(t)));
        if (elapsedSeconds < end) return false;
        Input::ReleaseTouch(drag.id, drag.to);
        return true;
    });
    // Time spent in finished waits is taken off, so later steps shift by as much as the script
    // stood still.
    while (next_ < steps_.size() && steps_[next_].time <= elapsedSeconds - stoodStill_) {
        const Step& step = steps_[next_];
        if (step.kind == Step::Wait || step.kind == Step::WaitGone) {
            const SceneObject* found = SceneObject::Find(step.text);
            // An object that is found but inactive counts as absent, for both kinds of wait.
            const bool present = found && found->activeInHierarchy();
            if (present != (step.kind == Step::Wait)) {
                // Only the first failed check records the time. next_ stays put, so the next call
                // tests the same step again, while drags keep moving above.
                if (waitingSince_ < 0) waitingSince_ = elapsedSeconds;
                return;
            }
            // A wait that began at 5 and ended at 7.5 adds 2.5, so a step written at 6 starts at
            // 8.5. A wait met at its first check adds nothing.
            if (waitingSince_ >= 0) stoodStill_ += elapsedSeconds - waitingSince_;
            waitingSince_ = -1;
            ++next_;
            continue;
        }
        Start(steps_[next_++]);
    }
}

// A script standing at a wait is not finished, nor is one whose last drag is still down.
bool InputScript::finished() const { return next_ >= steps_.size() && drags_.empty(); }

}  // namespace engine
