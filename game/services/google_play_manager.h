#pragma once
// The platform's game-services sign-in: made ready when the manager is created (it survives scene loads),
// and OnLogin signs the player in unless already signed in.
#include "game/framework/base_manager.h"

class GooglePlayManager : public Base::BaseManager<GooglePlayManager> {
    KORVANE_COMPONENT(GooglePlayManager, Base::BaseManager<GooglePlayManager>)

public:
    // Keeps the object across scene loads, initialises the client with the default configuration, sets its
    // debug log from the developer setting and activates it as the social platform.
    void OnCreated() override;
    // Logs "Success : " and the user name, or "Fall".
    void OnLogin();
};
