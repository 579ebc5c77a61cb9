// The form engine on a bare core, with one form driver and no screen.
#pragma once

#include <gtest/gtest.h>

#include "boot/access.h"
#include "browser/question_access.h"
#include "browser/setup_actions.h"
#include "browser/setup_data.h"
#include "browser/setup_session.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "host/core.h"
#include "platform/hii_strings.h"
#include "platform/languages.h"
#include "platform/variables.h"
#include "tests/support/fake_browser_view.h"
#include "tests/support/test_form_driver.h"
#include "tests/support/test_form_set.h"
#include "uefi/services.h"

namespace parlen::engine_test {

namespace ifr = virtual_board::ifr;
using namespace ifr;

inline constexpr EFI_GUID kGuid = Guid("0B5E7A11-3C42-4D96-8F10-A7C2E94B6D35");
// The driver's storage is resized to the same 64 bytes, so valid offsets run from 0 to 63.
inline constexpr ifr::Store kBuffer{.id = 100, .guid = kGuid, .name = "Buffer", .size = 64};
inline constexpr ifr::Store kNvram{
    .id = 101, .guid = kGuid, .name = "Nvram", .size = 8, .attributes = kStoredRuntimeVariable};
inline constexpr ifr::Store kEngine = StoreOf(setup_layout::kVyxParlenSetup);

// Inverting twice restores the text: 0x0041 becomes 0xFFBE and then 0x0041 again.
inline void InvertPassword(std::span<char16_t> password) {
  for (char16_t& c : password) c = static_cast<char16_t>(~c);
}

inline constexpr HookTable kHooks = {.encode_password = {.built_in = InvertPassword},
                                     .load_defaults = {.built_in = LoadDefaults}};

class EngineTest : public testing::Test {
 protected:
  // The order matters: the HII protocols are located before Hii() is used, and the language
  // variables are set before the table is loaded from them. The load is checked with EXPECT
  // because a gtest ASSERT cannot be used in a constructor.
  EngineTest() {
    InstallHookTable(kHooks);
    LocateHiiProtocols();
    EFI_HII_HANDLE strings = nullptr;
    Hii().database->NewPackageList(
        Hii().database, HandleProtocol<EFI_HII_PACKAGE_LIST_PROTOCOL>(core_.image_handle()),
        nullptr, &strings);
    SetOwnHiiHandle(strings);
    SetGlobal(u"PlatformLangCodes", BytesOf("en-US;fr-FR;de-DE"));
    SetGlobal(u"PlatformLang", BytesOf("fr-FR"));
    LoadLanguageTable();
    EXPECT_EQ(LoadSetupData(core_.image_handle()), EFI_SUCCESS);
    driver_.storage.resize(kBuffer.size);
  }

  // `more` holds further stores and forms.
  static Ifr Forms(const Ifr& items, const Ifr& more = {}) {
    // `more` stands before form 1, so that its stores are declared ahead of the questions that use
    // them.
    return FormSet(kGuid, 1, 0, {VarStore(kBuffer), more, Form(1, 1, items)});
  }

  // Starts setup on a form with these items.
  void Open(const Ifr& items, const Ifr& more = {}) {
    // On a second call the engine's tables go first, then the forms that they were built from.
    if (text_.handle()) {
      TeardownSetupData();
      text_.Remove();
    }
    view_.page.reset();
    text_.Publish(Forms(items, more), driver_.handle());
    // A failed ASSERT leaves only this method; the calling test runs on.
    ASSERT_EQ(InitSetupData(), EFI_SUCCESS);
    view_.page = FindPageByFormSet(kGuid, 1);
    ASSERT_TRUE(view_.page);
  }

  // Returns a copy, which a test may alter without touching the engine's record. An unknown id
  // fails the test and yields an empty record.
  ControlInfo Item(uint16_t id) {
    const ControlRecord* question = FindQuestion(*view_.page, id);
    EXPECT_TRUE(question) << "no question " << id;
    return question ? *question : ControlRecord();
  }
  uint64_t Get(uint16_t id) { return GetQuestionNumber(Item(id)); }
  // Changes the working copy; the driver's storage follows only on Save.
  EFI_STATUS Set(uint16_t id, uint64_t value) { return CommitQuestionNumber(Item(id), value); }
  bool Save() { return SaveAllVariables(std::nullopt); }

  // The limits stay 0 to 255 for wider fields too.
  static Ifr NumberAt(uint16_t id, Field field, const Ifr& body = {}, uint8_t flags = 0) {
    return Numeric({id, 1, 0, field, flags}, {0, 255}, body);
  }

  host::VariableStore& nvram() { return core_.variables(); }
  void SetGlobal(std::u16string_view name, ByteView data) {
    nvram().Set(name, EFI_GLOBAL_VARIABLE, data);
  }
  // A missing variable and an empty one both give empty bytes.
  Bytes Stored(std::u16string_view name, const EFI_GUID& guid = EFI_GLOBAL_VARIABLE) {
    return nvram().Get(name, guid).value_or(Bytes());
  }

  // Declared first, so it is built before the view, driver and form set and destroyed after them.
  host::Core core_;
  FakeBrowserView view_;
  TestFormDriver driver_{kGuid};
  TestFormSet text_;
};

}  // namespace parlen::engine_test
