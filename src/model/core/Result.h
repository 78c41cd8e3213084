#pragma once
// What an operation gives back: its value, or the OperationError that says why
// it did not happen. Every operation of the model reports failure in this one
// shape; exceptions stay inside the ROM file layer.

#include "model/core/OperationError.h"

#include <optional>
#include <utility>
#include <variant>

namespace mossgrove {

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(OperationError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    // Only when ok().
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    // Only when not ok().
    const OperationError& error() const { return std::get<1>(state_); }

private:
    std::variant<T, OperationError> state_;
};

// An operation that gives back nothing but whether it happened.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(OperationError error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    // Only when not ok().
    const OperationError& error() const { return *error_; }

private:
    std::optional<OperationError> error_;
};

}  // namespace mossgrove
