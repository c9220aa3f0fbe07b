#pragma once
// HTTP requests (GET and HEAD) over libcurl on a worker thread, for http://, https:// and file://
// addresses. A request is an AsyncOperation: it starts at once, and its result is delivered on the main
// thread (through MainThreadQueue, so never inside the call that made it). Routines wait for it:
//
//     auto request = HttpRequest::Head(url);
//     co_await request;
//     if (request->succeeded()) size += std::stoull(request->GetResponseHeader("Content-Length").value_or("0"));
//
// Network failures (no connection, time-out, a cut-short body) and answers other than a final 2xx status
// (errors, and redirects that could not be followed) are told apart by result(); error() says what
// happened in words. A failed request has no body.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

enum class RequestResult : uint8_t {
    InProgress,
    Success,
    ConnectionError,      // no answer, a time-out, a cut-short transfer
    ProtocolError,        // the server answered, but not with a final 2xx status
    DataProcessingError,  // the answer came but could not be used (not written, not a bundle)
};
const char* RequestResultName(RequestResult result);

struct HttpOptions {
    // The longest the whole request may take; 0 uses Http::DefaultTimeoutSeconds().
    double timeoutSeconds = 0;
    // Set: the body goes to this file instead of memory, written as "<file>.part" and renamed when the
    // transfer succeeded; nothing is left there otherwise.
    std::filesystem::path bodyFile;
};

class HttpRequest : public AsyncOperation {
public:
    enum class Method : uint8_t { Get, Head };

    static std::shared_ptr<HttpRequest> Get(std::string url, HttpOptions options = {});
    static std::shared_ptr<HttpRequest> Head(std::string url, HttpOptions options = {});
    static std::shared_ptr<HttpRequest> Send(Method method, std::string url, HttpOptions options = {});

    const std::string& url() const { return url_; }
    Method method() const { return method_; }

    // Valid once done.
    RequestResult result() const { return result_; }
    bool succeeded() const { return result_ == RequestResult::Success; }
    const std::string& error() const { return error_; }
    // The HTTP status (0 for file:// or without an answer).
    long responseCode() const { return responseCode_; }
    // The body of a GET into memory.
    const std::string& body() const { return body_; }
    uint64_t downloadedBytes() const { return downloadedBytes_; }
    // The headers of the final response, in order; file:// answers give "Content-Length" too.
    const std::vector<std::pair<std::string, std::string>>& responseHeaders() const { return headers_; }
    // By name without regard to case; the last one of that name.
    std::optional<std::string> GetResponseHeader(std::string_view name) const;

    // The worker's answer, applied on the main thread.
    struct Outcome {
        RequestResult result = RequestResult::InProgress;
        std::string error;
        long responseCode = 0;
        std::string body;
        uint64_t downloadedBytes = 0;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    void Deliver(Outcome outcome);

private:
    HttpRequest(Method method, std::string url) : method_(method), url_(std::move(url)) {}

    Method method_;
    std::string url_;
    RequestResult result_ = RequestResult::InProgress;
    std::string error_;
    long responseCode_ = 0;
    std::string body_;
    uint64_t downloadedBytes_ = 0;
    std::vector<std::pair<std::string, std::string>> headers_;
};

namespace Http {
// The time-out of requests that do not set their own (a setting; 30 seconds unless changed).
double DefaultTimeoutSeconds();
void SetDefaultTimeoutSeconds(double seconds);
// http://, https:// or file:// (the schemes requests accept).
bool IsSupportedUrl(std::string_view url);
// "file:///abs/path", with the characters an address cannot hold percent-encoded.
std::string FileUrl(const std::filesystem::path& file);
}  // namespace Http

}  // namespace engine
