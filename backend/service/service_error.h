#pragma once
// A refused request: an error code from backend::ErrorCode and a message for the caller's log. Thrown inside
// a request's transaction, it rolls the transaction back.
#include <stdexcept>
#include <string>
#include <string_view>

#include "backend/protocol/operations.h"

namespace backend {

class ServiceError : public std::runtime_error {
public:
    ServiceError(std::string_view code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    const std::string& Code() const { return code_; }

private:
    std::string code_;
};

// Refuses the request being served (an invalid request unless another code is named).
[[noreturn]] inline void Refuse(const std::string& message, std::string_view code = ErrorCode::InvalidRequest) {
    throw ServiceError(code, message);
}

}  // namespace backend
