#pragma once
// The result that crosses library and thread boundaries: success, or a message saying what failed
// and where. No exceptions leave the core.
#include <optional>
#include <string>
#include <utility>

namespace fw {

class Result {
public:
    static Result ok() { return Result{}; }
    static Result fail(std::string message) { return Result{std::move(message)}; }

    bool is_ok() const { return !error_.has_value(); }
    explicit operator bool() const { return is_ok(); }
    const std::string& message() const {
        static const std::string none;
        return error_ ? *error_ : none;
    }

private:
    Result() = default;
    explicit Result(std::string message) : error_(std::move(message)) {}
    std::optional<std::string> error_;
};

// A value, or the message that says why there is none.
template <class T>
class Expected {
public:
    Expected(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
    static Expected fail(std::string message) { return Expected{Failure{std::move(message)}}; }

    bool is_ok() const { return value_.has_value(); }
    explicit operator bool() const { return is_ok(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const std::string& message() const { return message_; }

private:
    struct Failure { std::string message; };
    explicit Expected(Failure f) : message_(std::move(f.message)) {}
    std::optional<T> value_;
    std::string message_;
};

}  // namespace fw
