// Asset costs: opening a 100-asset bundle and loading everything in it, 1,000 name look-ups, and a whole
// patch (version file, HEAD sizes, 15 bundles of 1 MB through the bundle cache) from a loopback server,
// timed against the curl command-line tool fetching the same files in the same iterations.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/bundle_builder.h"
#include "engine/assets/bundle_cache.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// The record type behind the bundle's table files, which name it in their "record" entry.
class BenchRecord : public DataAsset {
    KORVANE_DATA_ASSET(BenchRecord, DataAsset)

public:
    int level = 0;
    std::vector<float> ratios;
    std::string label;
    // The names given here are the keys under "fields" in the JSON that HundredAssetBundle writes,
    // so a change to one side needs the same change on the other.
    static void DeclareFields(FieldTable<BenchRecord>& f) {
        f.Add("level", &BenchRecord::level).Add("ratios", &BenchRecord::ratios).Add("label", &BenchRecord::label);
    }
};

// A scratch folder for the run, removed at exit.
const fs::path& BenchFolder() {
    struct Owner {
        // The process id keeps benches that run at the same time out of each other's folders. An
        // id can come round again, so the constructor first clears whatever an earlier run left
        // under that name.
        fs::path path = fs::temp_directory_path() / ("korvane-bench-" + std::to_string(getpid()));
        Owner() {
            fs::remove_all(path);
            fs::create_directories(path);
        }
        ~Owner() {
            // The error-code form doesn't throw; an exception from this destructor would end the
            // program.
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static const Owner owner;
    return owner.path;
}

// Makes the parent folders first, so callers can pass nested paths straight away. The stream is a
// temporary that closes at the end of its statement, so the file is complete on return and can be
// packed at once.
void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string Pack(const fs::path& folder) {
    std::string bytes;
    std::vector<std::string> errors;
    if (!PackBundle(folder, bytes, errors)) std::abort();
    return bytes;
}

// 25 each of records, templates, texts and short WAV sounds.
const fs::path& HundredAssetBundle() {
    // Built on first use and kept, so both bundle benchmarks read the same file and neither pays
    // for packing inside its timed loop.
    static const fs::path file = [] {
        fs::path content = BenchFolder() / "content100";
        // Writes the low `bytes` bytes of a number, lowest first, as WAV headers need. For example
        // le(4446, 4) gives 5E 11 00 00.
        auto le = [](uint32_t v, int bytes) {
            std::string out;
            for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
            return out;
        };
        // 2,205 samples at 22,050 a second last 0.1 s; at two bytes each they take 4,410 bytes.
        const uint32_t samples = 2205, dataSize = samples * 2;
        // A mono 16-bit PCM header followed by silence. The first size counts everything after
        // itself: 36 bytes of header and the samples, 4,446 in all. The byte rate is 22,050 × 2 =
        // 44,100.
        const std::string wav = "RIFF" + le(36 + dataSize, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
                                le(22050, 4) + le(44100, 4) + le(2, 2) + le(16, 2) + "data" + le(dataSize, 4) +
                                std::string(dataSize, '\0');
        for (int i = 0; i < 25; ++i) {
            const std::string n = std::to_string(i);
            Write(content / ("Datas/Local/Table_" + n + ".json"),
                  R"({"record": "BenchRecord", "fields": {"level": )" + n +
                      R"(, "ratios": [0.5, 1.5, 2.5, 3.5], "label": "row )" + n + "\"}}");
            Write(content / ("UI/UIScreen_" + n + ".template.json"),
                  R"({"name": "UIScreen_)" + n + R"(", "children": [{"name": "Title"}, {"name": "Body",
                       "children": [{"name": "Icon"}, {"name": "Text"}]}]})");
            Write(content / ("Texts/Text_" + n + ".txt"), std::string(512, 'a' + i % 26));
            Write(content / ("Sound/SFX/Hit_" + n + ".wav"), wav);
        }
        // The bundle lies beside the content folder rather than in it, so it can't become part of
        // what is packed.
        fs::path bundle = BenchFolder() / "bundle100";
        Write(bundle, Pack(content));
        return bundle;
    }();
    return file;
}

void BM_LoadHundredAssetBundle(benchmark::State& state) {
    Engine::Get().Reset();
    const fs::path& file = HundredAssetBundle();
    for (auto _ : state) {
        // The bundle and its assets belong to the loop body, so each iteration opens the file
        // again, and letting them go is part of the measured time.
        auto bundle = AssetBundle::LoadFromFile(file);
        auto assets = bundle->LoadAllAssets<Asset>();
        if (assets.size() != 100) state.SkipWithError("expected 100 assets");
        benchmark::DoNotOptimize(assets.data());
    }
}
BENCHMARK(BM_LoadHundredAssetBundle)->Unit(benchmark::kMicrosecond);

void BM_ThousandNameLookups(benchmark::State& state) {
    Engine::Get().Reset();
    auto bundle = AssetBundle::LoadFromFile(HundredAssetBundle());
    // Loads everything before the timed loop, so the loop starts with the assets already loaded
    // once.
    bundle->LoadAllAssets<Asset>();
    // The forms callers use: full paths, bare names, other cases, misses.
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        // Since 4 and 25 share no factor, each of the four forms meets each of the 25 numbers ten
        // times. Name 30, for example, has form 2 and number 5: "SOUND/SFX/HIT_5.wav".
        const std::string n = std::to_string(i % 25);
        switch (i % 4) {
            case 0: names.push_back("Datas/Local/Table_" + n); break;
            case 1: names.push_back("uiscreen_" + n); break;
            case 2: names.push_back("SOUND/SFX/HIT_" + n + ".wav"); break;
            case 3: names.push_back("Missing_" + n); break;
        }
    }
    for (auto _ : state) {
        int found = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            Asset* a = nullptr;
            // Uses the same i % 4 as the list above, so each name is asked for with the type its
            // asset has. The two switches must stay in step.
            switch (i % 4) {
                case 0: a = bundle->LoadAsset<BenchRecord>(names[i]); break;
                case 1: a = bundle->LoadAsset<TemplateAsset>(names[i]); break;
                case 2: a = bundle->LoadAsset<AudioClip>(names[i]); break;
                case 3: a = bundle->LoadAsset<TextAsset>(names[i]); break;
            }
            found += a != nullptr;
        }
        // A quarter of the names are misses, so 750 of the 1,000 must be found. This catches both
        // a failed look-up and a miss that wrongly finds something.
        if (found != 750) state.SkipWithError("wrong look-up results");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ThousandNameLookups)->Unit(benchmark::kMicrosecond);

// ---- the patch -------------------------------------------------------------------------------------------

constexpr int kBundles = 15;

// The patch folder: 15 bundles of 1 MB of incompressible data, served from memory over loopback with
// reused connections.
struct PatchServer {
    fs::path root = BenchFolder() / "patch";
    // Maps request path to file bytes. It is filled before the server thread starts and only read
    // afterwards, so the handler needs no lock.
    std::map<std::string, std::string> files;
    httplib::Server server;
    std::thread thread;
    int port = 0;

    PatchServer() {
        // A fixed seed gives the same bytes on each run, which keeps the bundles and their sizes
        // comparable between runs.
        std::mt19937 random(7);
        for (int b = 0; b < kBundles; ++b) {
            std::string data(1 << 20, '\0');
            for (char& c : data) c = static_cast<char>(random());
            Write(BenchFolder() / "bundles" / ("bundle" + std::to_string(b)) / "Data/Blob.txt", data);
        }
        std::vector<std::string> errors;
        // Puts the version file directly under Korvane and the bundles under Korvane/Android, the
        // layout that both Patcher and the curl command ask for.
        if (!WritePatch(BenchFolder() / "bundles", root / "Korvane/ServerAssetBundles.ver", root / "Korvane/Android",
                        errors))
            std::abort();
        for (const auto& item : fs::recursive_directory_iterator(root))
            if (item.is_regular_file()) {
                std::ifstream in(item.path(), std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                // The key is built in the form of a request path, such as
                // "/Korvane/Android/bundle3", so the handler can look it up as it comes.
                files["/" + item.path().lexically_relative(root).generic_string()] = bytes.str();
            }
        // One patch makes 31 requests (the version file, 15 HEADs and 15 GETs), so this limit
        // leaves ample room to finish it on one connection.
        server.set_keep_alive_max_count(1000);
        server.set_keep_alive_timeout(1);
        server.set_tcp_nodelay(true);
        // httplib answers HEAD through the GET handlers too, so this one route also gives the
        // sizes that Patcher asks for.
        server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            auto it = files.find(req.path);
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        // Binding comes before the thread starts, so the port is known here and Url can use it.
        // The constructor then waits until the server runs, so that the first request finds it
        // listening.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PatchServer() {
        // Stopping makes the listening call return; without it the join would wait for ever.
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

// What the start scene's patch step asks of the engine, as one routine.
class Patcher : public Behaviour {
    KORVANE_COMPONENT(Patcher, Behaviour)

public:
    // Must end with "/", as file names are appended to it directly.
    std::string base;
    int loaded = 0;
    uint64_t size = 0;
    bool finished = false;

    // Runs over many frames: each co_await hands control back until its request is done, so
    // somebody has to keep running engine frames. The requests go out one after another, never
    // side by side.
    Routine Patch() {
        auto versions = HttpRequest::Get(base + "ServerAssetBundles.ver");
        co_await versions;
        std::vector<std::pair<std::string, Hash128>> table;
        std::istringstream lines(versions->body());
        // Reads pairs of name and version separated by white space, up to the first incomplete
        // pair. The version becomes the first word of the hash, so "bundle3 1" gives Hash128(1, 0,
        // 0, 0). Names that fail the check are neither sized nor fetched.
        for (std::string name, version; lines >> name >> version;)
            if (IsSafeBundleName(name)) table.emplace_back(name, Hash128(uint32_t(std::stoul(version)), 0, 0, 0));
        // Adds up what has to be downloaded. Cached bundles don't count here, though the next loop
        // still fetches them through the cache; the benchmark clears the cache first, so all 15
        // are sized.
        for (const auto& [name, hash] : table) {
            if (BundleCache::IsVersionCached(base + "Android/" + name, hash)) continue;
            auto head = HttpRequest::Head(base + "Android/" + name);
            co_await head;
            // A missing length counts as 0, which leaves the total short and fails the benchmark's
            // size check.
            size += std::stoull(head->GetResponseHeader("Content-Length").value_or("0"));
        }
        for (const auto& [name, hash] : table) {
            auto request = BundleCache::Fetch(base + "Android/" + name, hash);
            co_await request;
            // Counts a bundle only if the request succeeded and also yielded a usable bundle
            // object.
            loaded += request->succeeded() && request->bundle();
        }
        finished = true;
    }
};

void BM_PatchFifteenBundlesVsCurl(benchmark::State& state) {
    PatchServer patch;
    // Points the engine's folders into the scratch folder, so that the run leaves nothing behind
    // elsewhere.
    Application::SetPaths(BenchFolder() / "data", BenchFolder() / "cache", BenchFolder() / "resources");
    // The curl baseline makes the same requests in one run of the tool, over one reused connection: the
    // version file, a HEAD for each bundle, then each bundle into a file.
    const std::string out = (BenchFolder() / "curl").string();
    std::string curl = "curl -s -f -o " + out + "/ServerAssetBundles.ver " + patch.Url("/Korvane/ServerAssetBundles.ver");
    for (int b = 0; b < kBundles; ++b)
        curl += " --next -s -f -I -o /dev/null " + patch.Url("/Korvane/Android/bundle" + std::to_string(b));
    for (int b = 0; b < kBundles; ++b) {
        const std::string name = "bundle" + std::to_string(b);
        curl += " --next -s -f -o " + out + "/" + name + " " + patch.Url("/Korvane/Android/" + name);
    }
    // Both sides are timed by hand with the same clock, because curl runs while the benchmark's
    // own timer is paused.
    double curlSeconds = 0, patchSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(BenchFolder() / "curl");
        fs::create_directories(BenchFolder() / "curl");
        auto start = std::chrono::steady_clock::now();
        // With -f an HTTP error makes curl fail rather than save the error page. The file checked
        // is the last one fetched, so its name depends on kBundles being 15.
        if (std::system(curl.c_str()) != 0 || !fs::exists(BenchFolder() / "curl" / "bundle14"))
            state.SkipWithError("curl failed");
        curlSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Without this, bundles cached by the iteration before would be loaded from disk and the
        // comparison with curl would no longer be fair.
        BundleCache::Clear();
        Engine::Get().Reset();
        auto* patcher = SceneObject::Create("Patcher")->AddComponent<Patcher>();
        patcher->base = patch.Url("/Korvane/");
        state.ResumeTiming();

        start = std::chrono::steady_clock::now();
        // Starting the routine isn't enough; the frames run below carry it from one request to the
        // next until it sets finished.
        patcher->StartRoutine(patcher->Patch());
        while (!patcher->finished) Engine::Get().RunFrame(1.0f / 60.0f);
        patchSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        // The sizes must come to at least 15 × 1,048,576 = 15,728,640 bytes, since each bundle
        // holds a blob of that size besides its own bookkeeping.
        if (patcher->loaded != kBundles || patcher->size < kBundles * (1u << 20))
            state.SkipWithError("the patch did not load every bundle");
        Engine::Get().Reset();
        state.ResumeTiming();
    }
    state.counters["patch_ms"] = benchmark::Counter(patchSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["curl_ms"] = benchmark::Counter(curlSeconds * 1000, benchmark::Counter::kAvgIterations);
    // The target: at most 1.2.
    state.counters["vs_curl"] = curlSeconds > 0 ? patchSeconds / curlSeconds : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * kBundles * (1 << 20));
}
// Real time is used because much of the work is waiting for the network, which CPU time would
// leave out.
BENCHMARK(BM_PatchFifteenBundlesVsCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
