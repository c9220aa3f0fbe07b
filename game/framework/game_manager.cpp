/*
 * Changes scenes and refills the asset bundles on the way. Each change runs LoadSceneRoutine: it
 * opens the loading scene, fetches absent bundles through WaitLoadBundle, loads the target, then
 * calls the follow-up, which for battles starts the run on PlayManager. Bundles are shared through
 * RoboResources, so one that LoadLevel unloads is fetched again if it is still registered.
 */
#include "game/framework/game_manager.h"

#include <algorithm>
#include <cctype>

#include "engine/assets/bundle_cache.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "game/account/player_info.h"
#include "game/battle/play_manager.h"
#include "game/framework/robo_resources.h"

namespace Managers {

using engine::Routine;

// Scene changes run as routines on this object, so it has to survive them.
void GameManager::OnCreated() { engine::DontDestroyOnLoad(GetManager()->sceneObject()); }

void GameManager::OnDestroyed() { RoboResources::UnLoadAll(); }

void GameManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) return;
    Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    if (account.GetUser()) account.UpdateUserCurrency();
}

void GameManager::LoadLevel(const std::string& sceneName, const std::string& unLoadBundle) {
    std::string bundle = unLoadBundle;
    // Lowercasing lets "Effect" and "effect" name the same bundle. The unsigned char parameter
    // matters because passing tolower a negative char is undefined.
    std::transform(bundle.begin(), bundle.end(), bundle.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!bundle.empty()) RoboResources::UnLoadBundle(bundle);
    StartRoutine(LoadSceneRoutine(sceneName, nullptr), "LoadSceneRoutine");
}

void GameManager::LoadChapter(int chapter, int stage, int maxStage, PlayType playType,
                              std::optional<QuitGameInfo> quitGameinfo) {
    StartRoutine(LoadSceneRoutine("BattleScene",
                                  [=] {
                                      // GetManager gives null when an object of that name lacks
                                      // the component, and no run starts then. The arguments are
                                      // captured by value because this runs after LoadChapter has
                                      // returned.
                                      if (PlayManager* driver = PlayManager::GetManager())
                                          driver->GameStart(chapter, stage, maxStage, playType, quitGameinfo);
                                  }),
                 "LoadSceneRoutine");
}

void GameManager::LoadGlobalBattle() {
    StartRoutine(LoadSceneRoutine("BattleScene",
                                  [] {
                                      if (PlayManager* driver = PlayManager::GetManager()) driver->GlobalBattleStart();
                                  }),
                 "LoadSceneRoutine");
}

void GameManager::WaitAfter(float waitTimer, std::function<void()> after) {
    // Seconds and callback are parameters, not captures: a coroutine keeps its parameters in its
    // own frame, while captures would die with the lambda when WaitAfter returns.
    auto routine = [](float seconds, std::function<void()> then) -> Routine {
        co_await engine::WaitForSecondsRealtime(seconds);
        if (then) then();
    };
    StartRoutine(routine(waitTimer, std::move(after)), "WaitAfter");
}

Routine GameManager::LoadSceneRoutine(std::string sceneName, std::function<void()> action) {
    auto loading = engine::Engine::Get().LoadSceneAsync("LoadingScene");
    co_await WaitLoadBundle();
    while (loading && !loading->isDone()) co_await engine::WaitForEndOfFrame();
    // Starts once the loading scene and the bundle fetches are both finished, so the target can
    // use what was fetched.
    auto target = engine::Engine::Get().LoadSceneAsync(sceneName);
    while (target && !target->isDone()) co_await engine::WaitForEndOfFrame();
    if (target) engine::Debug::Log("Scene loaded: " + sceneName);
    // Run any earlier, the follow-up's GetManager would search or create in the scene being left.
    if (action) action();
    co_await engine::WaitForFrame();
}

Routine GameManager::WaitLoadBundle() {
    // A copy, so the loop stays valid if the registry changes during a wait; IsRegistered then
    // skips names dropped meanwhile.
    const std::vector<std::string> names = RoboResources::BundleNames();
    for (const std::string& name : names) {
        if (!RoboResources::IsRegistered(name) || RoboResources::Find(name)) continue;
        const std::string address = RoboResources::URI_KEY + name;
        auto version = RoboResources::assetBundleVersions.find(name);
        if (version == RoboResources::assetBundleVersions.end()) {
            // Every registered name comes from the same version file as its version; a name without one
            // cannot be fetched and stays empty.
            engine::Debug::LogError("No version for bundle " + name + ", URL: " + address);
            continue;
        }
        auto request = engine::BundleCache::Fetch(address, version->second);
        co_await request;
        // On failure the entry stays empty, so the next scene change tries this bundle again.
        if (!request->succeeded()) {
            engine::Debug::LogError(
                engine::Format("ERROR: {0}, URL: {1}({2})", request->error(), address, version->second.ToString()));
            continue;
        }
        RoboResources::SetBundle(name, request->TakeBundle());
    }
    co_await engine::WaitForFrame();
}

}  // namespace Managers
