#pragma once
// EXPECT_TRUE(Succeeded(x)) for a Status or Result: a failure shows its message.
#include <gtest/gtest.h>

#include "result/result.h"

namespace gq {

inline ::testing::AssertionResult Succeeded(const Status& s) {
  if (s) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << s.error();
}

template <typename T>
::testing::AssertionResult Succeeded(const Result<T>& r) {
  return Succeeded(r.status());
}

}  // namespace gq
