/*
 * Seeds the standard and manufacturing defaults from a form set built in memory, then reads single
 * variables back out of the two stored images.
 */
#include "virtual_board/default_stores.h"

#include <gtest/gtest.h>

#include "host/core.h"
#include "platform/nvar_store.h"
#include "platform/variables.h"

namespace parlen::virtual_board {
namespace {

using namespace ifr;

constexpr EFI_GUID kGuid = Guid("11111111-0000-0000-0000-000000000001");

// Empty when the store has no such variable.
Bytes DefaultIn(std::u16string_view store, std::u16string_view name) {
  const Bytes image = ReadVariable(store, kDefaultsVariableGuid)->data;
  const ByteView value = GetNvarVariable(image, name, kGuid).value_or(ByteView());
  // The view may point into `image`, which ends here, so the bytes are copied out.
  return {value.begin(), value.end()};
}

TEST(DefaultStores, AreSeededOnceFromTheFormsDefaults) {
  constexpr ifr::Store kFirst{1, kGuid, "First", 6}, kSecond{2, kGuid, "Second", 1},
      kWithout{3, kGuid, "Without", 2};
  const Ifr form_set = FormSet(
      kGuid, 0, 0,
      {VarStore(kFirst), EfiVarStore(kSecond), VarStore(kWithout),
       Form(1, 0,
            {Numeric({1, 0, 0, kFirst.At(1, 2)}, {}, {DefaultOf(1, 9), DefaultOf(0, 0x1234)}),
             OneOf({2, 0, 0, kFirst.At(4)}, {Option(0, 6), Option(0, 7, EFI_IFR_OPTION_DEFAULT)}),
             Checkbox({3, 0, 0, kSecond.At(0)}, {}, EFI_IFR_CHECKBOX_DEFAULT_MFG),
             Checkbox({4, 0, 0, kSecond.At(0)}, DefaultOf(0, 0)),
             OneOf({5, 0, 0, kWithout.At(0, 2)}, Option(0, 1))})});
  host::Core core;
  ASSERT_EQ(SeedDefaultStores(form_set), EFI_SUCCESS);
  // An empty form set succeeds too but must leave the images of the first call as they are.
  ASSERT_EQ(SeedDefaultStores(FormSet(kGuid, 0, 0, {})), EFI_SUCCESS);

  EXPECT_EQ(DefaultIn(u"StdDefaults", u"First"), (Bytes{0, 0x34, 0x12, 0, 7, 0}));
  // The one-of marks only a standard default, 7, and the manufacturing image falls back to it. The
  // numeric has its own value, 9.
  EXPECT_EQ(DefaultIn(u"MfgDefaults", u"First"), (Bytes{0, 9, 0, 0, 7, 0}));
  EXPECT_EQ(DefaultIn(u"StdDefaults", u"Second"), Bytes{0});
  // Question 4 shares this byte but has just a standard default, which must not replace the 1 of
  // question 3.
  EXPECT_EQ(DefaultIn(u"MfgDefaults", u"Second"), Bytes{1});
  // A store whose questions have no default gets no variable at all, not one of zeros.
  EXPECT_EQ(DefaultIn(u"StdDefaults", u"Without"), Bytes());
}

}  // namespace
}  // namespace parlen::virtual_board
