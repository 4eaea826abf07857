/*
 * Reports success or a failure reason. Status holds an optional reason whose presence means
 * failure, and Result<T> holds either a value or a reason and converts to a Status. Both are
 * marked [[nodiscard]], so discarding one draws a warning.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace platform {

// Done, or why not: the one way an operation reports a failure with a reason.
class [[nodiscard]] Status {
public:
    static Status done() { return Status(); }
    static Status failed(std::string reason) { return Status(std::move(reason)); }

    bool ok() const { return !reason_; }
    explicit operator bool() const { return ok(); }
    // Empty when ok().
    const std::string& reason() const {
        // A function-local static empty string lets reason() return a reference even when no
        // reason is stored.
        static const std::string none;
        return reason_ ? *reason_ : none;
    }

private:
    Status() = default;
    explicit Status(std::string reason) : reason_(std::move(reason)) {}
    std::optional<std::string> reason_;
};

// A value, or why there is none.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
    // The extra int argument keeps this private constructor apart from the converting Result(T)
    // constructor when T is std::string.
    static Result failed(std::string reason) { return Result(std::move(reason), 0); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // value(), operator* and operator-> dereference the optional without checking, so callers test
    // ok() first.
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return &*value_; }
    T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }
    const std::string& reason() const { return reason_; }
    // A failed Result passes its reason on to the Status.
    Status status() const { return ok() ? Status::done() : Status::failed(reason_); }

private:
    Result(std::string reason, int) : reason_(std::move(reason)) {}
    std::optional<T> value_;
    std::string reason_;
};

}  // namespace platform
