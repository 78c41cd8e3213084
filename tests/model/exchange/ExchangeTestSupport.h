#pragma once
// The value of a result that the test expects to succeed; an error fails the test.

#include "model/exchange/Exchange.h"

#include <gtest/gtest.h>

namespace mossgrove::exchange::test {

template <typename T>
T Value(const ExchangeResult<T>& result) {
    if (const auto* error = std::get_if<ExchangeError>(&result)) {
        ADD_FAILURE() << "unexpected error: " << error->message.toStdString();
        return T{};
    }
    return std::get<T>(result);
}

}  // namespace mossgrove::exchange::test
