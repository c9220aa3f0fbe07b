#pragma once
// The one writer of the player data "QuitGame" (the interrupted run). Writes go out one at a time in the
// order they were asked for: while one is in flight only the newest value waits, so a clearing "" can
// never be overtaken by the record it clears. A failed write is tried again up to three times, 2 s of
// real time apart. It lives across scene loads.
#include <optional>
#include <string>

#include "engine/core/routine.h"

#include "game/framework/base_manager.h"

class QuitGameWriter : public Base::BaseManager<QuitGameWriter> {
    KORVANE_COMPONENT(QuitGameWriter, Base::BaseManager<QuitGameWriter>)

public:
    static constexpr int kRetries = 3;
    static constexpr float kRetrySeconds = 2;

    void OnCreated() override;
    // Stores text as "QuitGame" after whatever is in flight; a value still waiting is replaced.
    void Write(std::string text);
    // Nothing in flight and nothing waiting.
    bool Idle() const { return !busy_ && !waiting_; }
    // The newest text asked for (the one waiting, else the last sent).
    const std::string& Newest() const { return waiting_ ? *waiting_ : sending_; }

private:
    void SendNext();
    void Send();
    engine::Routine RetryLater();
    std::optional<std::string> waiting_;
    std::string sending_;
    bool busy_ = false;
    int failures_ = 0;
};
