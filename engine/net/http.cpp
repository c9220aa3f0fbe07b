/*
 * Runs GET and HEAD requests on one background thread through libcurl and reports each finished
 * one on the main thread. Send wraps a request in a Transfer and queues it with the worker, which
 * starts it, lets the curl callbacks fill its outcome, and settles the result in Finish. The
 * outcome is then posted to the main thread queue, where HttpRequest::Deliver stores it and
 * completes the request. The mutex guards only the incoming list and the stop flag; running
 * transfers belong to the worker thread until it has been joined.
 */
#include "engine/net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/core/main_thread_queue.h"

namespace engine {
namespace {

// Atomic because requests may be sent from different threads. Send reads it once, so a change
// affects later requests only.
std::atomic<double> defaultTimeout{30.0};

// Changes ASCII letters only and ignores the locale, which suits header names and URL schemes.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Returns a view into the argument, so it must not outlive that text. Line ends are cut only at
// the back, where curl's header lines carry them.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// http:// and https:// answers carry a status; file:// ones do not.
bool IsHttp(std::string_view url) {
    return Lower(url.substr(0, 8)).starts_with("http");
}

// One request while the worker carries it.
struct Transfer {
    // Keeps the request alive until delivery, even if the caller has let go of it.
    std::shared_ptr<HttpRequest> request;
    HttpRequest::Method method = HttpRequest::Method::Get;
    std::string url;
    long timeoutMs = 0;
    std::filesystem::path bodyFile;
    std::filesystem::path partFile;
    std::FILE* file = nullptr;
    bool writeFailed = false;
    std::string statusLine;
    // curl holds the address of this buffer and of the Transfer itself while the handle lives, so
    // a Transfer stays behind its unique_ptr and is never moved.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* easy = nullptr;
    HttpRequest::Outcome outcome;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->file) {
        if (std::fwrite(data, 1, n, t->file) != n) {
            t->writeFailed = true;
            // Returning less than n makes curl abort the transfer; writeFailed then tells Finish
            // that the disk and not the connection was at fault.
            return 0;
        }
    } else {
        t->outcome.body.append(data, n);
    }
    t->outcome.downloadedBytes += n;
    return n;
}

// Called once for each header line. Only the first colon splits, so a value such as 10:30 keeps
// its own, and the blank line that ends the headers has none and is dropped.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line = Trim(std::string_view(data, size * count));
    if (line.starts_with("HTTP/")) {
        // A new response starts (after a redirect or an interim answer): only the last one counts.
        t->outcome.headers.clear();
        t->statusLine = line;
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
        t->outcome.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                        std::string(Trim(line.substr(colon + 1))));
    }
    return size * count;
}

// The one thread that runs every transfer, through a curl multi handle (so transfers run side by side and
// share connections).
class Worker {
public:
    static Worker& Get() {
        static Worker worker;
        return worker;
    }

    void Add(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(transfer));
        }
        // The worker may be asleep in curl_multi_poll for up to a second; this ends the wait. It
        // is a multi call that curl allows from another thread.
        curl_multi_wakeup(multi_);
    }

    // Joining comes before active_ is touched, as the list belongs to the thread until then.
    // Unfinished transfers are dropped without a delivery and their part files removed. curl wants
    // each handle taken out of the multi handle before either is cleaned up.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        curl_multi_wakeup(multi_);
        thread_.join();
        for (auto& [easy, transfer] : active_) {
            curl_multi_remove_handle(multi_, easy);
            Close(*transfer, false);
        }
        curl_multi_cleanup(multi_);
        curl_global_cleanup();
    }

private:
    Worker() {
        // Made first, so it outlives this worker at exit.
        MainThreadQueue::Main();
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { Run(); });
    }

    void Run() {
        while (true) {
            std::vector<std::unique_ptr<Transfer>> incoming;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                // Swapping keeps the lock short: files are opened in Start after it is released,
                // so Add does not wait for the disk.
                incoming.swap(incoming_);
            }
            for (auto& transfer : incoming) Start(std::move(transfer));
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                // Both values are copied out first, because the message is no longer valid once
                // its handle is removed.
                CURL* easy = message->easy_handle;
                CURLcode code = message->data.result;
                curl_multi_remove_handle(multi_, easy);
                auto it = active_.find(easy);
                std::unique_ptr<Transfer> transfer = std::move(it->second);
                active_.erase(it);
                Finish(std::move(transfer), code);
            }
            // Sleeps until a socket is ready, a timer is due, Add wakes it or a second has passed.
            // A wakeup sent before the call is not lost: the next poll returns at once.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    void Start(std::unique_ptr<Transfer> t) {
        if (!t->bodyFile.empty()) {
            // The body goes to a side file first, so a broken download never appears under the
            // final name.
            t->partFile = t->bodyFile;
            t->partFile += ".part";
            t->file = std::fopen(t->partFile.c_str(), "wb");
            if (!t->file) {
                t->outcome.result = RequestResult::DataProcessingError;
                t->outcome.error = "Cannot write " + t->partFile.string();
                Deliver(std::move(t));
                return;
            }
        }
        CURL* easy = curl_easy_init();
        t->easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        // A redirect may never turn a web address into a local file.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        // Keeps curl from using signals for its timeouts, which do not mix with threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // Limits the whole transfer, body included, and not just the connecting.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, t->timeoutMs);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Korvane");
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
        if (t->method == HttpRequest::Method::Head) curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_multi_add_handle(multi_, easy);
        // Moving the unique_ptr leaves the Transfer at its address, so the pointers given to curl
        // above stay valid.
        active_[easy] = std::move(t);
    }

    // Closes the body file; keeps it (renamed to its final name) only when asked.
    static bool Close(Transfer& t, bool keep) {
        bool ok = true;
        if (t.file) {
            // fclose writes out what is still buffered, so a full disk may show only here.
            ok = std::fclose(t.file) == 0 && !t.writeFailed;
            t.file = nullptr;
            std::error_code ec;
            if (keep && ok) {
                // Replaces an existing file of that name, and only once the body is complete.
                std::filesystem::rename(t.partFile, t.bodyFile, ec);
                ok = !ec;
            }
            if (!keep || !ok) std::filesystem::remove(t.partFile, ec);
        }
        if (t.easy) curl_easy_cleanup(t.easy);
        t.easy = nullptr;
        return ok;
    }

    void Finish(std::unique_ptr<Transfer> t, CURLcode code) {
        HttpRequest::Outcome& out = t->outcome;
        // Must be read before Close frees the handle. The code stays 0 when no HTTP answer came.
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &out.responseCode);
        if (code != CURLE_OK) {
            if (t->writeFailed) {
                out.result = RequestResult::DataProcessingError;
                out.error = "Cannot write " + t->partFile.string();
            } else {
                out.result = RequestResult::ConnectionError;
                out.error = curl_easy_strerror(code);
                if (t->errorBuffer[0]) out.error += std::string(" (") + t->errorBuffer + ")";
            }
        } else if (IsHttp(t->url) && (out.responseCode < 200 || out.responseCode > 299)) {
            // Only a final 2xx answer carries what was asked for: a redirect that could not be followed (no
            // Location) or an error status is not the file, whatever body came with it.
            out.result = RequestResult::ProtocolError;
            out.error = t->statusLine.empty() ? "HTTP status " + std::to_string(out.responseCode) : t->statusLine;
        } else {
            out.result = RequestResult::Success;
        }
        const bool success = out.result == RequestResult::Success;
        // Close stands first in the test so that it runs for failures too; only a success can be
        // turned into an error by it.
        if (!Close(*t, success) && success) {
            out.result = RequestResult::DataProcessingError;
            out.error = "Cannot write " + t->bodyFile.string();
        }
        // The body of an error page is dropped, while the headers and the status code are still
        // delivered.
        if (!success) out.body.clear();
        Deliver(std::move(t));
    }

    static void Deliver(std::unique_ptr<Transfer> t) {
        std::shared_ptr<HttpRequest> request = std::move(t->request);
        MainThreadQueue::Main().Post(
            [request, outcome = std::move(t->outcome)]() mutable { request->Deliver(std::move(outcome)); });
    }

    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Transfer>> incoming_;
    bool stopping_ = false;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active_;  // the worker thread's own
};

}  // namespace

const char* RequestResultName(RequestResult result) {
    switch (result) {
        case RequestResult::InProgress: return "InProgress";
        case RequestResult::Success: return "Success";
        case RequestResult::ConnectionError: return "ConnectionError";
        case RequestResult::ProtocolError: return "ProtocolError";
        case RequestResult::DataProcessingError: return "DataProcessingError";
    }
    // Reached only by a value outside the enum.
    return "?";
}

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url, HttpOptions options) {
    return Send(Method::Get, std::move(url), std::move(options));
}

std::shared_ptr<HttpRequest> HttpRequest::Head(std::string url, HttpOptions options) {
    return Send(Method::Head, std::move(url), std::move(options));
}

std::shared_ptr<HttpRequest> HttpRequest::Send(Method method, std::string url, HttpOptions options) {
    std::shared_ptr<HttpRequest> request(new HttpRequest(method, url));
    if (!Http::IsSupportedUrl(url)) {
        Outcome outcome;
        outcome.result = RequestResult::ConnectionError;
        outcome.error = "Unsupported address '" + url + "' (http://, https:// or file:// only)";
        // Posted like a real answer and not delivered on the spot, so a refused address takes the
        // same route to the caller as any other failure.
        MainThreadQueue::Main().Post([request, outcome]() mutable { request->Deliver(std::move(outcome)); });
        return request;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->method = method;
    transfer->url = std::move(url);
    const double seconds = options.timeoutSeconds > 0 ? options.timeoutSeconds : Http::DefaultTimeoutSeconds();
    // curl reads 0 as no limit at all, so a tiny value such as 0.0004 seconds, which is cut to 0
    // milliseconds, is raised to 1.
    transfer->timeoutMs = std::max(1L, static_cast<long>(seconds * 1000));
    transfer->bodyFile = std::move(options.bodyFile);
    Worker::Get().Add(std::move(transfer));
    return request;
}

void HttpRequest::Deliver(Outcome outcome) {
    result_ = outcome.result;
    error_ = std::move(outcome.error);
    responseCode_ = outcome.responseCode;
    body_ = std::move(outcome.body);
    downloadedBytes_ = outcome.downloadedBytes;
    headers_ = std::move(outcome.headers);
    // Comes last, so whatever it sets off finds the fields above filled in.
    Complete();
}

std::optional<std::string> HttpRequest::GetResponseHeader(std::string_view name) const {
    const std::string wanted = Lower(name);
    // Searches from the back: if a header came more than once, the last one is returned.
    for (auto it = headers_.rbegin(); it != headers_.rend(); ++it)
        if (Lower(it->first) == wanted) return it->second;
    return std::nullopt;
}

namespace Http {

double DefaultTimeoutSeconds() { return defaultTimeout.load(); }
void SetDefaultTimeoutSeconds(double seconds) {
    // Zero, negative and NaN values are ignored and the former default stays.
    if (seconds > 0) defaultTimeout.store(seconds);
}

bool IsSupportedUrl(std::string_view url) {
    const std::string lower = Lower(url.substr(0, 8));
    return lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("file://");
}

std::string FileUrl(const std::filesystem::path& file) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : std::filesystem::absolute(file).lexically_normal().generic_string()) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

}  // namespace Http

}  // namespace engine
