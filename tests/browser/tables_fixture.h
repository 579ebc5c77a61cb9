// A core with the built setup-data block loaded, for tests of the setup tables.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "browser/form_sets.h"
#include "browser/question.h"
#include "browser/setup_data.h"
#include "browser/setup_tables.h"
#include "host/core.h"
#include "tests/support/test_form_set.h"

namespace parlen {

class TablesFixture : public testing::Test {
 protected:
  using Ifr = virtual_board::ifr::Ifr;

  static constexpr EFI_GUID kGuid = Guid("11111111-0000-0000-0000-000000000001");
  static constexpr EFI_GUID kOtherGuid = Guid("22222222-0000-0000-0000-000000000002");
  static constexpr virtual_board::ifr::Store kStore{1, kGuid, "Values", 64, 7};

  void SetUp() override { ASSERT_EQ(LoadSetupData(core.image_handle()), EFI_SUCCESS); }

  // `body` is what follows the declaration of `kStore`.
  static Ifr MakeFormSet(const Ifr& body, const EFI_GUID& guid = kGuid) {
    return virtual_board::ifr::FormSet(guid, 1, 0, {EfiVarStore(kStore), body});
  }

  void Parse(const Ifr& body) {
    text.Publish(MakeFormSet(body));
    ASSERT_EQ(ParseAllFormSets(), EFI_SUCCESS);
  }

  // Parses a form set whose only form is form 1.
  const std::vector<ControlRecord>& ParseForm(const Ifr& body) {
    Parse(virtual_board::ifr::Form(1, 0, body));
    return Page(1).controls;
  }

  static PageRecord& Page(EFI_FORM_ID form, const EFI_GUID& guid = kGuid) {
    return Tables().pages[FindPageByFormSet(guid, form).value()];
  }

  static const ControlRecord& Control(EFI_QUESTION_ID id) {
    return Page(1).controls[FindControlIndexByQuestionId(Page(1).number, id).value()];
  }

  host::Core core;
  TestFormSet text;
};

}  // namespace parlen
