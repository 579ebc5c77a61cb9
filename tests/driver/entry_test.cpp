/*
 * Runs the driver's entry point on a simulated machine and looks at what it leaves behind. A
 * successful entry is judged by the handles, the configuration table and the hot-key protocol that
 * it installed, a failed one by counts of resources taken before and after. Each case builds its
 * own core and installs the chipset before the entry point runs; a fault is put in between the
 * two.
 */
#include "driver/entry.h"

#include <gtest/gtest.h>

#include "host/core.h"
#include "platform/decompress.h"
#include "platform/firmware.h"
#include "platform/module_state.h"
#include "resources/file_guids.h"
#include "uefi/hii.h"
#include "uefi/services.h"
#include "uefi/vendor/post_hot_key.h"
#include "uefi/vendor/post_services.h"
#include "virtual_board/chipset.h"
#include "virtual_board/key_codes.h"

namespace parlen {
namespace {

// Passes a size of 0 and no buffer, so that the database only reports how many bytes of handles it
// would copy. The status is dropped, since "buffer too small" is the normal answer here.
size_t CountPackageLists() {
  auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
  size_t size = 0;
  database->ListPackageLists(database, EFI_HII_PACKAGE_TYPE_ALL, nullptr, &size, nullptr);
  return size / sizeof(EFI_HII_HANDLE);
}

// Installs every protocol but `kRefused`.
template <const EFI_GUID& kRefused>
void RefuseToInstall(host::Core&) {
  // Static, because the table takes a plain function, which cannot capture. The real service is
  // saved before the table is changed; the other way round the replacement would call itself.
  static decltype(EFI_BOOT_SERVICES::InstallProtocolInterface) install;
  install = BootServices().InstallProtocolInterface;
  struct Refusing {
    static EFI_STATUS EFIAPI Install(EFI_HANDLE* handle, const EFI_GUID* protocol,
                                     EFI_INTERFACE_TYPE type, void* interface) {
      return *protocol == kRefused ? EFI_OUT_OF_RESOURCES
                                   : install(handle, protocol, type, interface);
    }
  };
  BootServices().InstallProtocolInterface = Refusing::Install;
}

TEST(DriverEntryTest, OneHandleCarriesTheServicesAndAnEarlierBrowserIsGone) {
  host::Core core;
  virtual_board::InstallChipset();
  EFI_FORM_BROWSER2_PROTOCOL earlier{};
  core.handles().Install(&earlier);
  ASSERT_EQ(_ModuleEntryPoint(core.image_handle(), core.system_table()), EFI_SUCCESS);
  const auto services = core.handles().With(PostServicesProtocol::kGuid);
  EXPECT_EQ(services.size(), 1u);
  // Comparing the whole lists shows two things at once: the browser sits on the services' handle,
  // and the handle of `earlier` no longer carries the protocol.
  EXPECT_EQ(core.handles().With(EFI_FORM_BROWSER2_PROTOCOL::kGuid), services);
  EXPECT_EQ(core.handles().With(BgrtInvalidateProtocol::kGuid), services);
  EXPECT_TRUE(GetConfigurationTable(kLzhSectionGuid));
}

TEST(DriverEntryTest, AnotherDriverCanPollTheHotKeys) {
  host::Core core;
  virtual_board::InstallChipset();
  virtual_board::InstallKeyCodeService(false);
  ASSERT_EQ(_ModuleEntryPoint(core.image_handle(), core.system_table()), EFI_SUCCESS);
  const auto* hot_keys = LocateProtocol<PostHotKeyProtocol>();
  // Both start with values other than those expected after F11, so the last two checks prove that
  // the poll wrote them.
  bool setup = true;
  uint32_t flow = 0;
  EXPECT_EQ(hot_keys->PollHotKeysNow(&setup, &flow), EFI_NOT_READY);
  core.keyboard().Press(host::keys::F(11));
  EXPECT_EQ(hot_keys->PollHotKeysNow(&setup, &flow), EFI_SUCCESS);
  EXPECT_FALSE(setup);
  EXPECT_EQ(flow, 6u);
}

TEST(DriverEntryTest, AFailedEntryGivesBackAllThatItTook) {
  // Each fault is paired with the status that the entry point must pass on. Where a single
  // protocol is refused, the other installs still work, so a half-finished entry has to be undone.
  const std::pair<void (*)(host::Core&), EFI_STATUS> kFaults[] = {
      {[](host::Core& core) { core.volume().RemoveFile(files::kSetupDriver); }, EFI_NOT_FOUND},
      {[](host::Core&) {
         host::BindStatus<EFI_OUT_OF_RESOURCES>(BootServices().InstallProtocolInterface);
       },
       EFI_OUT_OF_RESOURCES},
      {RefuseToInstall<EFI_FORM_BROWSER2_PROTOCOL::kGuid>, EFI_OUT_OF_RESOURCES},
      {RefuseToInstall<BgrtInvalidateProtocol::kGuid>, EFI_OUT_OF_RESOURCES},
      {[](host::Core&) {
         host::BindStatus<EFI_OUT_OF_RESOURCES>(BootServices().RegisterProtocolNotify);
       },
       EFI_OUT_OF_RESOURCES},
  };
  for (const auto& [inject, status] : kFaults) {
    host::Core core;
    virtual_board::InstallChipset();
    inject(core);
    const auto census = [&] {
      return std::tuple(core.handles().count(), core.events().open_count(), CountPackageLists(),
                        CountStateRecords());
    };
    // Counted after the fault is in place, so what `inject` itself changes, such as the removed
    // file, cannot show up as a difference.
    const auto before = census();
    EXPECT_EQ(_ModuleEntryPoint(core.image_handle(), core.system_table()), status);
    EXPECT_EQ(census(), before);
    EXPECT_FALSE(GetConfigurationTable(kLzhSectionGuid));
  }
}

}  // namespace
}  // namespace parlen
