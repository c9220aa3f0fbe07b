/*
 * Each value moves from waiting_ to sending_ and then to the backend. The busy flag stays up from
 * the first attempt through all retries, so Write only parks its text meanwhile, and both outcomes
 * lead back to SendNext.
 */
#include "game/battle/quit_game_writer.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/account/backend_protocol.h"
#include "game/account/player_info.h"

void QuitGameWriter::OnCreated() { engine::DontDestroyOnLoad(sceneObject()); }

void QuitGameWriter::Write(std::string text) {
    waiting_ = std::move(text);
    if (!busy_) SendNext();
}

void QuitGameWriter::SendNext() {
    if (!waiting_) return;
    // Kept as a member because a retry sends the same text again.
    sending_ = std::move(*waiting_);
    waiting_.reset();
    busy_ = true;
    // Each new value starts with its full number of retries.
    failures_ = 0;
    Send();
}

void QuitGameWriter::Send() {
    engine::Ref<QuitGameWriter> self(this);
    Infos::PlayerInfo::Get().UpdateUserTitleData(
        {{std::string(Infos::PlayerDataKey::QuitGame), sending_}},
        [self] {
            if (!self) return;
            self->busy_ = false;
            self->SendNext();
        },
        [self] {
            if (!self) return;
            // A newer value makes this one moot: it goes out instead.
            if (self->waiting_) {
                self->busy_ = false;
                // The count is raised before the test: failures 1 to 3 schedule a retry and the
                // 4th gives up.
                self->SendNext();
            } else if (++self->failures_ > kRetries) {
                engine::Debug::LogError("QuitGame: the write failed " + std::to_string(kRetries + 1) +
                                        " times; the backend keeps its previous value");
                self->busy_ = false;
            } else {
                self->StartRoutine(self->RetryLater(), "RetryLater");
            }
        });
}

engine::Routine QuitGameWriter::RetryLater() {
    co_await engine::WaitForSecondsRealtime(kRetrySeconds);
    // A value parked during the delay replaces the failed one.
    if (waiting_) {
        busy_ = false;
        SendNext();
    } else {
        Send();
    }
}
