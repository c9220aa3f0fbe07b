/*
 * Sends one JSON request per call over libcurl and turns the outcome into a TransportResponse.
 * Each Send borrows an easy handle from a mutex-guarded pool, sets it up afresh, performs the
 * blocking request and puts the handle back before reading the answer. No handle is therefore used
 * by two threads at once, and the pool grows no larger than the highest number of simultaneous
 * sends. Only a JSON object counts as an answer; its HTTP status, error or not, is passed on for
 * the caller to judge.
 */
#include "backend/client/http_transport.h"

#include <curl/curl.h>

#include <mutex>

#include "backend/protocol/operations.h"

namespace backend {
namespace {

// libcurl may hand over the body in several pieces, so each is appended; returning a different
// byte count would make it abort the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

}  // namespace

HttpTransport::HttpTransport(std::string baseUrl, HttpTransportOptions options)
    : baseUrl_(std::move(baseUrl)), options_(options) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
    // Global set-up has to run once before the first easy handle is made, however many transports
    // are built.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpTransport::~HttpTransport() {
    for (CURL* handle : idleHandles_) curl_easy_cleanup(handle);
}

CURL* HttpTransport::TakeHandle() {
    {
        std::lock_guard lock(handlesMutex_);
        if (!idleHandles_.empty()) {
            CURL* handle = idleHandles_.back();
            idleHandles_.pop_back();
            return handle;
        }
    }
    return curl_easy_init();
}

void HttpTransport::ReturnHandle(CURL* handle) {
    std::lock_guard lock(handlesMutex_);
    idleHandles_.push_back(handle);
}

TransportResponse HttpTransport::Send(std::string_view operation, const std::string& sessionTicket,
                                      const nlohmann::ordered_json& request) {
    std::string body;
    try {
        body = request.dump();
    } catch (const nlohmann::json::exception&) {
        // The service refuses such text when it is handed over in-process; answer the same way.
        return TransportResponse{true,
                                 400,
                                 {{"error", ErrorCode::InvalidRequest},
                                  {"errorMessage", "the request holds text that is not valid UTF-8"}},
                                 {}};
    }

    CURL* handle = TakeHandle();
    if (!handle) return TransportResponse{false, 0, {}, "libcurl could not be initialised"};
    // Resetting clears the previous request's options but keeps the handle's open connection,
    // which is the point of pooling.
    curl_easy_reset(handle);

    const std::string url = baseUrl_ + "/api/" + std::string(operation);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    // An empty "Expect:" stops libcurl from announcing a larger body with 100-continue and waiting
    // for the reply.
    headers = curl_slist_append(headers, "Expect:");
    if (!sessionTicket.empty()) {
        headers = curl_slist_append(headers, (std::string(kSessionHeader) + ": " + sessionTicket).c_str());
    }
    std::string answer;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http");
    // Time-outs must not rely on signals, since several worker threads send at once.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, options_.requestTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps only the pointer, so `body` must stay alive until the request has been
    // performed.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
    const CURLcode result = curl_easy_perform(handle);
    curl_slist_free_all(headers);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    ReturnHandle(handle);
    if (result != CURLE_OK) return TransportResponse{false, 0, {}, curl_easy_strerror(result)};
    auto parsed = nlohmann::json::parse(answer, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return TransportResponse{false,
                                 static_cast<int>(status),
                                 {},
                                 "the server's answer (HTTP " + std::to_string(status) + ") is not JSON"};
    }
    return TransportResponse{true, static_cast<int>(status), std::move(parsed), {}};
}

}  // namespace backend
