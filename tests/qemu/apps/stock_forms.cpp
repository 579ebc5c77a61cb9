// Runs the form engine over the firmware's own form sets and config routing, and prints what it
// saw.
#include <algorithm>

#include "browser/conditions.h"
#include "browser/form_set_parser.h"
#include "browser/form_sets.h"
#include "browser/question.h"
#include "browser/setup_data.h"
#include "browser/setup_session.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "browser/variable_storage.h"
#include "platform/device_path.h"
#include "platform/hii_strings.h"
#include "platform/print.h"
#include "tests/qemu/apps/routed_store.h"
#include "uefi/services.h"
#include "uefi/storage.h"
#include "virtual_board/ifr_builder.h"

namespace parlen {
namespace {

namespace ifr = virtual_board::ifr;

constexpr EFI_GUID kProbeGuid = Guid("7C0E52B9-3A41-4F68-9D27-B15E8A6C03D4");

void Say(const std::u16string& line) {
  SystemTable().ConOut->OutputString(SystemTable().ConOut, (line + u";\r\n").c_str());
}

// A form driver whose two bytes of storage only the firmware's config routing encodes and decodes.
struct Probe : RoutedStore<2> {
  Probe() : RoutedStore<2>({0xCD, 0xAB}) {
    constexpr ifr::Store kStore{1, kProbeGuid, "Probe", sizeof(value)};
    const ifr::Ifr forms = ifr::FormSet(
        kProbeGuid, 0, 0,
        {VarStore(kStore), ifr::Form(1, 0, ifr::Numeric({1, 0, 0, kStore.At(0, 2)}, {0, 0xFFFF}))});
    const Bytes list = ifr::PackageList(kProbeGuid, FormPackage(forms));
    EFI_HANDLE driver = nullptr;
    InstallProtocol(driver, path.get());
    InstallProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(driver, this);
    Hii().database->NewPackageList(
        Hii().database, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()), driver,
        &handle);
  }

  DevicePath path =
      AppendDevicePathNode({}, HARDWARE_DEVICE_PATH, HW_VENDOR_DP, BytesOf(kProbeGuid));
  EFI_HII_HANDLE handle = nullptr;
};

void ReportRoundTrip(const Probe& probe) {
  const VariableIndex index = FindVariableByVarStoreId(1, probe.handle).value_or(0);
  const uint16_t before = GetVariableValue<uint16_t>(index).value_or(0);
  const EFI_STATUS status = SetSetupVariable(index, Bytes{0x34, 0x12});
  Say(UnicodeSPrint(u"probe: read %x, wrote %r, holds %x %x, read %x", before, status,
                    probe.value[0], probe.value[1], GetVariableValue<uint16_t>(index).value_or(0)));
}

// The questions of the package, and how many of them have a record.
void ReportFormSet(EFI_HII_HANDLE handle) {
  const std::optional<FormSetRecord> package = ExportFormPackage(handle);
  if (!package) return Say(u"form set: refused");
  if (!IsSetupFormsetClass(package->form_set)) return Say(u"form set: other class");
  size_t questions = 0, records = 0, shown = 0;
  for (const Opcode& opcode : package->form_set.Descendants()) questions += IsQuestion(opcode);
  for (const PageRecord& page : Tables().pages) {
    if (page.handle != handle) continue;
    for (const ControlInfo& control : page.controls) {
      records += IsQuestion(control.opcode);
      shown += IsVisible(EvaluateControlCondition(control));
    }
  }
  Say(UnicodeSPrint(u"form set: %d questions, %d records, %d shown", questions, records, shown));
}

// A buffer store must read the same after it was written back.
void ReportStore(VariableIndex index) {
  const VariableRecord record = *GetVariableRecord(index);
  if (!record.handle || record.cache_only || IsNvramVariable(index, record)) return;
  const Result<Bytes> before = GetSetupVariable(index);
  if (!before) return Say(UnicodeSPrint(u"unread store: %r", before.status()));
  const EFI_STATUS written = SetSetupVariable(index, *before);
  const Result<Bytes> after = GetSetupVariable(index);
  Say(UnicodeSPrint(u"store of %d bytes: %r, %s", record.size, written,
                    after && *after == *before ? u"same" : u"different"));
}

EFI_STATUS Run() {
  // The block is in the setup driver's file, which is found by its image.
  const std::vector<EFI_HANDLE> images = LocateHandles(EFI_LOADED_IMAGE_PROTOCOL::kGuid);
  const auto has_block = [](EFI_HANDLE image) { return !Failed(LoadSetupData(image)); };
  if (std::none_of(images.begin(), images.end(), has_block)) return EFI_NOT_FOUND;
  if (const EFI_STATUS status = LocateHiiProtocols(); Failed(status)) return status;

  const Probe probe;
  if (const EFI_STATUS status = InitSetupData(); Failed(status)) return status;
  ProcessHiiNotifyQueue();
  ReportRoundTrip(probe);

  EFI_HII_HANDLE handles[64];
  size_t size = sizeof(handles);
  const EFI_STATUS status = Hii().database->ListPackageLists(Hii().database, EFI_HII_PACKAGE_FORMS,
                                                             nullptr, &size, handles);
  if (Failed(status)) return status;
  std::for_each_n(handles, size / sizeof(handles[0]), ReportFormSet);
  for (VariableIndex index = 0; GetVariableRecord(index); ++index) ReportStore(index);
  TeardownSetupData();
  Hii().database->RemovePackageList(Hii().database, probe.handle);
  return EFI_SUCCESS;
}

}  // namespace
}  // namespace parlen

extern "C" parlen::EFI_STATUS EFIAPI TestImageEntry(parlen::EFI_HANDLE image,
                                                    parlen::EFI_SYSTEM_TABLE* system_table) {
  using namespace parlen;
  InitLibrary(image, system_table);
  Say(UnicodeSPrint(u"forms done: %r", Run()));
  // The firmware still points into this image, so it must not be unloaded.
  while (true) BootServices().Stall(1'000'000);
}
