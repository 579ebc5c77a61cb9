#include "board/idlevault.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "board/board_support.h"
#include "board/sata_ports.h"
#include "board/super_io.h"
#include "boot/access.h"
#include "graphics/console/text_screen.h"
#include "graphics/pointer.h"
#include "platform/display.h"
#include "platform/hardware.h"
#include "platform/hii_strings.h"
#include "platform/module_state.h"
#include "platform/post_state.h"
#include "platform/setup_variable.h"
#include "platform/text.h"
#include "platform/variables.h"
#include "post/bgrt.h"
#include "post/post_images.h"
#include "resources/string_ids.h"
#include "uefi/services.h"
#include "ui/dialogs/message_box.h"
#include "ui/dialogs/popup_edit_box.h"
#include "ui/dialogs/post_boxes.h"
#include "ui/graphical_ui.h"

namespace parlen {
namespace {

constexpr size_t kPasswordSize = kIdlevaultPasswordLength * sizeof(char16_t);
constexpr uint16_t kClassRegister = 0x0A;
constexpr uint64_t kSecond = 1000000;  // microseconds
constexpr uint32_t kSecondScanProgress = 40, kRecordedProgress = 80, kDoneProgress = 100;
constexpr uint32_t kWaitSteps = 3, kProgressPerStep = 6, kProgressPerSwitch = 20;

enum class Presence : uint8_t { kAbsent, kAhci, kIde };

struct ConnectorScan {
  Presence before = Presence::kAbsent;
  Presence after = Presence::kAbsent;
  std::string model;
};
using ScanTable = std::array<ConnectorScan, kSataPortLocations.size()>;

// The port service's list of the disks it sees now, with its entries, which are ours to free.
class PortList {
 public:
  explicit PortList(PortInfoProtocol& ports) : ports_(ports) {
    if (Failed(ports.Collect(&count_, &list_))) count_ = 0, list_ = nullptr;
  }
  PortList(const PortList&) = delete;
  PortList& operator=(const PortList&) = delete;
  ~PortList() {
    if (!list_) return;
    for (uint32_t index = 0; index < count_; ++index) {
      if (list_[index]) BootServices().FreePool(list_[index]);
    }
    BootServices().FreePool(list_);
  }

  PortInfoEntry* Find(uint8_t bus, const ConnectorRow& row, bool ahci) const {
    PortInfoEntry* found = nullptr;
    const EFI_STATUS status =
        ports_.Match(count_, list_, bus, row.device, row.function, ahci ? row.ahci_port : kNoPort,
                     ahci ? kNoPort : row.ide_position, &found);
    return Failed(status) ? nullptr : found;
  }

  std::string ModelOf(PortInfoEntry* entry) const {
    char* text = nullptr;
    if (Failed(ports_.GetModel(entry, &text)) || !text) return {};
    std::string model(text);
    BootServices().FreePool(text);
    return model;
  }

 private:
  PortInfoProtocol& ports_;
  uint32_t count_ = 0;
  PortInfoEntry** list_ = nullptr;
};

// Without a screen the detection goes on unseen.
class ProgressBox {
 public:
  ProgressBox() {
    const std::u16string title = GetOwnString(strings::kIdlevault);
    const std::u16string text = GetOwnString(strings::kDetectingDisks);
    ShowProgressBox(PostProgressOperation::kCreate, title.c_str(), text.c_str(), nullptr, 0, &box_,
                    nullptr);
  }
  ProgressBox(const ProgressBox&) = delete;
  ProgressBox& operator=(const ProgressBox&) = delete;
  ~ProgressBox() {
    if (box_)
      ShowProgressBox(PostProgressOperation::kClose, nullptr, nullptr, nullptr, 0, &box_, nullptr);
  }

  void Set(uint32_t percent) {
    if (box_)
      ShowProgressBox(PostProgressOperation::kUpdate, nullptr, nullptr, nullptr, percent, &box_,
                      nullptr);
  }

 private:
  void* box_ = nullptr;
};

void ScanStoragePorts(const PortList& list, ScanTable& table, bool second_pass) {
  for (size_t code = 0; code < kSataPortLocations.size(); ++code) {
    const Connector& connector = kSataPortLocations[code];
    const auto bus = GetRootPortBus(connector.ide.slot_code);
    if (!bus) continue;
    Presence presence = Presence::kAhci;
    PortInfoEntry* entry = list.Find(*bus, connector.ahci, /*ahci=*/true);
    if (!entry) {
      presence = Presence::kIde;
      entry = list.Find(*bus, connector.ide, /*ahci=*/false);
    }
    if (!entry) continue;
    ConnectorScan& scan = table[code];
    (second_pass ? scan.after : scan.before) = presence;
    if (scan.model.empty()) scan.model = list.ModelOf(entry);
  }
}

void DriveDiskPower(bool on) {
  SelectSioDevice(super_io::kGpioDevice);
  ClearSioBits(super_io::kGpioInput, super_io::kDiskPowerPin);
  UpdateSioRegister(super_io::kGpioLevel, static_cast<uint8_t>(~super_io::kDiskPowerPin),
                    on ? super_io::kDiskPowerPin : 0);
}

// The disks need their time to come up, or to be missed by the controller.
void SwitchDiskPowerAndWait(bool on, ProgressBox& progress, uint32_t base) {
  DriveDiskPower(on);
  for (uint32_t step = 1; step <= kWaitSteps; ++step) {
    BootServices().Stall(kSecond);
    progress.Set(base + step * kProgressPerStep);
  }
  progress.Set(base + kProgressPerSwitch);
}

// The pin becomes an output that keeps the level it reads.
bool ReadDiskPowerSwitch() {
  SelectSioDevice(super_io::kGpioDevice);
  ClearSioBits(super_io::kGpioInput, super_io::kDiskPowerPin);
  return ReadSioRegister(super_io::kGpioLevel) & super_io::kDiskPowerPin;
}

template <size_t kSize>
void CopyCut(char (&field)[kSize], std::string_view text) {
  const size_t size = std::min(text.size(), kSize - 1);
  std::memcpy(field, text.data(), size);
  field[size] = '\0';
}

void RecordSwitchedDisks(const ScanTable& table, IdlevaultDataBlock& block) {
  size_t recorded = 0;
  for (size_t code = 0; code < table.size() && recorded < kIdlevaultDisks; ++code) {
    if (table[code].before == table[code].after) continue;
    const ConnectorRow& row = kSataPortLocations[code].ahci;
    const auto bus = GetRootPortBus(row.slot_code);
    if (!bus) continue;
    IdlevaultDiskRecord& record = block.disks[recorded++];
    record.bus = *bus;
    record.device = row.device;
    record.function = row.function;
    record.ahci_port = row.ahci_port;
    record.class_word = ReadPciConfig16(*bus, row.device, row.function, kClassRegister);
    CopyCut(record.connector, kSataPortNames[code]);
    CopyCut(record.model, table[code].model);
  }
}

EFI_STATUS EFIAPI CheckPasswordEntry(const char16_t* variable_name) {
  return CheckIdlevaultPassword(variable_name);
}
EFI_STATUS EFIAPI DetectDisksEntry(uint8_t show_message) {
  return DetectIdlevaultDisks(show_message != 0);
}

struct IdlevaultService {
  IdlevaultProtocol protocol{CheckPasswordEntry, DetectDisksEntry};
};

}  // namespace

EFI_STATUS DetectIdlevaultDisks(bool show_message) {
  auto* ports = LocateProtocol<PortInfoProtocol>();
  auto* block = LocateProtocol<IdlevaultDataBlock>();
  if (!ports || !block) return EFI_NOT_FOUND;
  if (const EFI_STATUS status = CheckChipsetSetupOption(); Failed(status)) {
    if (show_message) {
      (void)ShowTextMessageBox(GetOwnString(strings::kIdlevault),
                               GetOwnString(strings::kRebootToDetectDisks), MessageBoxType::kOk);
    }
    return status;
  }
  std::memset(block->disks, 0, sizeof block->disks);
  ScanTable table{};
  ProgressBox progress;
  ScanStoragePorts(PortList(*ports), table, /*second_pass=*/false);
  const bool was_on = ReadDiskPowerSwitch();
  SwitchDiskPowerAndWait(!was_on, progress, 0);
  {
    const PortList switched(*ports);
    progress.Set(kSecondScanProgress);
    ScanStoragePorts(switched, table, /*second_pass=*/true);
    SwitchDiskPowerAndWait(was_on, progress, kSecondScanProgress);
    RecordSwitchedDisks(table, *block);
  }
  progress.Set(kRecordedProgress);
  WriteVariable(kIdlevaultDataName, kBoardVariableGuid, kStoredRuntimeVariable,
                BytesOf(block->disks));
  block->enable = 1;
  UpdateIdlevaultAcpiEntry(block);
  progress.Set(kDoneProgress);
  return EFI_SUCCESS;
}

EFI_STATUS CheckIdlevaultPassword(const char16_t* variable_name) {
  if (!variable_name) return EFI_INVALID_PARAMETER;
  const auto stored = ReadVariable(variable_name, kBoardVariableGuid, kPasswordSize);
  // A password taken off is stored as zeros.
  if (!stored || std::all_of(stored->data.begin(), stored->data.end(),
                             [](uint8_t byte) { return byte == 0; })) {
    return EFI_UNSUPPORTED;
  }
  Bytes expected(kPasswordSize);
  CopyBytes(expected, stored->data);
  auto typed =
      PopupTextEntry(strings::kEnterPassword, kIdlevaultPasswordLength, EntryMode::kMasked);
  if (!typed) return EFI_SECURITY_VIOLATION;
  Bytes encoded = CopyAndEncodePassword(*typed, kPasswordSize);
  ZeroAndFreeString(*typed);
  const bool matches = SameBytes(encoded, expected);
  WipeBytes(encoded);
  WipeBytes(expected);
  if (matches) return EFI_SUCCESS;
  (void)ShowTextMessageBox(GetOwnString(strings::kIdlevault),
                           GetOwnString(strings::kInvalidPassword), MessageBoxType::kOk);
  return EFI_SECURITY_VIOLATION;
}

void InstallIdlevaultProtocol() {
  EFI_HANDLE handle = nullptr;
  if (!LocateProtocol<IdlevaultProtocol>()) {
    (void)InstallProtocol(handle, &State<IdlevaultService>().protocol);
  }
  (void)BootServices().InstallProtocolInterface(&handle, &kIdlevaultReadyGuid, EFI_NATIVE_INTERFACE,
                                                nullptr);
}

void RunIdlevaultDetectionAtBoot() {
  if (!ReadVariable(kIdlevaultRequestName, kBoardVariableGuid)) return;
  SetPostState(PostState::kMenu);
  if (GetConsoleMode() == ConsoleMode::kGraphics) {
    SetConsoleMode(ConsoleMode::kText);
    ReinstallBgrt();
  }
  InitMouse();
  SetTextScreenSize(kFullTextSize);
  StopAnimationsAndClear();
  StartGraphicalUi();
  DetectIdlevaultDisks(/*show_message=*/false);
  DeleteVariable(kIdlevaultRequestName, kBoardVariableGuid);
  StopGraphicalUi();
}

}  // namespace parlen
