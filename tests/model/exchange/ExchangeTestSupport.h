#pragma once
// The value of a result that the test expects to succeed; an error fails the test.

#include "model/exchange/Exchange.h"

#include <gtest/gtest.h>

namespace mossgrove::exchange::test {

template <typename T>
T Value(const Result<T>& result) {
    if (!result.ok()) {
        ADD_FAILURE() << "unexpected error: " << result.error().message.toStdString();
        return T{};
    }
    return result.value();
}

}  // namespace mossgrove::exchange::test
