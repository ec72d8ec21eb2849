#include "result/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gq {
namespace {

// A Result of text keeps a value that is text apart from a failure's message, and passes a
// value it cannot copy.
TEST(ResultTest, AValueAndAFailureStayApartWhateverTheValuesType) {
  const Status done;
  EXPECT_TRUE(done);
  EXPECT_EQ(done.error(), "");
  const Status failed = Error{"cannot write out.png: No space left on device"};
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.error(), "cannot write out.png: No space left on device");
  EXPECT_FALSE(Status(Error{""})) << "a failure without words is still a failure";

  const Result<std::string> path = std::string("gorbel-1.png");
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, "gorbel-1.png");
  EXPECT_EQ(path.error(), "");
  const Result<std::string> refused = Error{"gorbel-1.png: refusing to overwrite it"};
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error(), "gorbel-1.png: refusing to overwrite it");
  EXPECT_EQ(refused.status().error(), refused.error());
  EXPECT_FALSE(refused.status());

  Result<std::unique_ptr<int>> owned = std::make_unique<int>(7);
  ASSERT_TRUE(owned);
  const std::unique_ptr<int> taken = std::move(*owned);
  EXPECT_EQ(*taken, 7);
}

}  // namespace
}  // namespace gq
