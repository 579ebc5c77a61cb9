#include "platform/hooks.h"

#include <gtest/gtest.h>

#include <string>

namespace parlen {
namespace {

template <char kName, auto kResult>
auto Record(std::string& calls) {
  calls += kName;
  return kResult;
}

TEST(Hooks, HandlersRunInOrderInPlaceOfTheBuiltInBody) {
  Hook<int(std::string&)> hook = {.built_in = Record<'x', 9>};
  std::string calls;
  EXPECT_EQ(hook(calls), 9);
  hook.handlers = {Record<'a', 5>, Record<'b', 0>};
  EXPECT_EQ(hook(calls), 0);
  EXPECT_EQ(calls, "xab");
}

TEST(Hooks, OneYesIsEnoughAndAllAreStillAsked) {
  const Hook<bool(std::string&)> hook = {
      .handlers = {Record<'a', false>, Record<'b', true>, Record<'c', false>}};
  std::string calls;
  EXPECT_TRUE(hook(calls));
  EXPECT_EQ(calls, "abc");
}

}  // namespace
}  // namespace parlen
