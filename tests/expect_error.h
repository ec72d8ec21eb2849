#pragma once
// Asserting the run-time error an operation ends with.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/errors.h"

namespace gq {

template <typename F>
void ExpectError(std::string_view message, F&& f) {
  try {
    f();
    ADD_FAILURE() << "no error, expected " << message;
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.what(), std::string(message));
  }
}

template <typename F>
void ExpectIllegalFunctionCall(F&& f) {
  ExpectError(kIllegalFunctionCall, std::forward<F>(f));
}

}  // namespace gq
