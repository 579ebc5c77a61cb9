#include "virtual_board/drive_security.h"

#include <algorithm>
#include <memory>

#include "boot/password_encoding.h"
#include "platform/ata_identity.h"
#include "platform/config_strings.h"
#include "platform/module_state.h"
#include "uefi/services.h"
#include "uefi/storage.h"
#include "uefi/vendor/hdd_security.h"
#include "virtual_board/boot_devices.h"
#include "virtual_board/settings.h"

namespace parlen::virtual_board {
namespace {

// All zero when the password is not set.
using Digest = std::array<uint8_t, 32>;

struct StoredPasswords {
  Digest& Of(HddPasswordType type) { return type == HddPasswordType::kUser ? user : master; }
  bool Has(HddPasswordType type) { return Of(type) != Digest{}; }

  Digest user;
  Digest master;
};
static_assert(sizeof(StoredPasswords) == 64);

template <typename... Arguments>
EFI_STATUS EFIAPI RefuseTransfer(Arguments...) {
  return EFI_DEVICE_ERROR;
}

class SecureDrive : public HddSecurityProtocol {
 public:
  SecureDrive(EFI_HANDLE handle, const DevicePath& path, ByteView serial)
      : HddSecurityProtocol{},
        handle_(handle),
        serial_(serial.begin(), serial.end()),
        model_(DriveModel(path)),
        description_(DescribeDrive(path)) {
    GetStatus = Call<&SecureDrive::OnGetStatus>;
    SetPassword = Call<&SecureDrive::OnSetPassword>;
    Unlock = Call<&SecureDrive::OnUnlock>;
    DisablePassword = Call<&SecureDrive::OnDisablePassword>;
    Stop = Call<&SecureDrive::OnStop>;
    GetPasswordFlags = Call<&SecureDrive::OnGetPasswordFlags>;
    names_ = {"en-US", model_.c_str()};
    record_.names = &names_;
    device = &record_;
    passwords_ = ReadVariableAs<StoredPasswords>(VariableName(), kVirtualBoardGuid)
                     .value_or(StoredPasswords{});
  }

  void Install() {
    if (passwords_.Has(HddPasswordType::kUser)) ToggleLock();
    if (Failed(InstallProtocol<HddSecurityProtocol>(handle_, this))) return;
    BootServices().InstallProtocolInterface(&handle_, &kHddSecurityInitProtocolGuid,
                                            EFI_NATIVE_INTERFACE, nullptr);
  }

  bool locked() const { return locked_; }
  const std::u16string& description() const { return description_; }

 private:
  template <auto kMember, typename... Arguments>
  static EFI_STATUS EFIAPI Call(HddSecurityProtocol* self, Arguments... arguments) {
    return (static_cast<SecureDrive*>(self)->*kMember)(arguments...);
  }

  std::u16string VariableName() const { return u"DriveSecurity" + EncodeConfigBytes(serial_); }

  Digest DigestOf(const char* password) const {
    Digest digest;
    DerivePasswordKey({reinterpret_cast<const uint8_t*>(password), kHddPasswordLength}, serial_,
                      digest);
    return digest;
  }

  bool Accepts(HddPasswordType type, const char* password) {
    return passwords_.Has(type) && passwords_.Of(type) == DigestOf(password);
  }

  EFI_STATUS Store(StoredPasswords passwords) {
    const EFI_STATUS status =
        WriteVariable(VariableName(), kVirtualBoardGuid, kStoredBootVariable, BytesOf(passwords));
    if (!Failed(status)) passwords_ = passwords;
    return status;
  }

  // Trades the disk driver's transfer functions for ours, or back.
  void ToggleLock() {
    locked_ = !locked_;
    if (auto* blocks = HandleProtocol<EFI_BLOCK_IO2_PROTOCOL>(handle_)) {
      std::swap(blocks->ReadBlocksEx, spare_read_ex_);
      std::swap(blocks->WriteBlocksEx, spare_write_ex_);
    }
    if (auto* blocks = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(handle_)) {
      std::swap(blocks->ReadBlocks, spare_read_);
      std::swap(blocks->WriteBlocks, spare_write_);
      // As after a change of media: partitions and file systems are dropped and looked for anew.
      BootServices().ReinstallProtocolInterface(handle_, &EFI_BLOCK_IO_PROTOCOL::kGuid, blocks,
                                                blocks);
    }
  }

  EFI_STATUS OnGetStatus(uint16_t* status) {
    *status = kSupported | (passwords_.Has(HddPasswordType::kUser) ? kEnabled : 0) |
              (locked_ ? kLocked : 0) | (frozen_ ? kFrozen : 0);
    return EFI_SUCCESS;
  }

  EFI_STATUS OnGetPasswordFlags(uint32_t* flags) {
    *flags = (passwords_.Has(HddPasswordType::kUser) ? kUserPasswordSet : 0) |
             (passwords_.Has(HddPasswordType::kMaster) ? kMasterPasswordSet : 0);
    return EFI_SUCCESS;
  }

  EFI_STATUS OnSetPassword(HddPasswordType type, const char* password, uint16_t) {
    if (locked_ || frozen_) return EFI_ACCESS_DENIED;
    StoredPasswords changed = passwords_;
    changed.Of(type) = DigestOf(password);
    return Store(changed);
  }

  EFI_STATUS OnUnlock(HddPasswordType type, const char* password) {
    if (frozen_ || !Accepts(type, password)) return EFI_ACCESS_DENIED;
    if (locked_) ToggleLock();
    return EFI_SUCCESS;
  }

  // Either password takes the user password away; the master password takes itself away too.
  EFI_STATUS OnDisablePassword(HddPasswordType type, const char* password) {
    const bool enabled = passwords_.Has(HddPasswordType::kUser);
    if (locked_ || frozen_ || (enabled && !Accepts(type, password))) return EFI_ACCESS_DENIED;
    StoredPasswords changed = passwords_;
    changed.user = changed.Of(type) = {};
    return Store(changed);
  }

  // A locked drive cannot be frozen.
  EFI_STATUS OnStop() {
    frozen_ = !locked_;
    return EFI_SUCCESS;
  }

  EFI_HANDLE handle_;
  Bytes serial_;
  std::u16string model_;
  std::u16string description_;
  HddControllerName names_{};
  HddDeviceRecord record_{};
  StoredPasswords passwords_{};
  bool locked_ = false;
  bool frozen_ = false;
  decltype(EFI_BLOCK_IO_PROTOCOL::ReadBlocks) spare_read_ = RefuseTransfer;
  decltype(EFI_BLOCK_IO_PROTOCOL::WriteBlocks) spare_write_ = RefuseTransfer;
  decltype(EFI_BLOCK_IO2_PROTOCOL::ReadBlocksEx) spare_read_ex_ = RefuseTransfer;
  decltype(EFI_BLOCK_IO2_PROTOCOL::WriteBlocksEx) spare_write_ex_ = RefuseTransfer;
};

struct SecureDrives {
  std::vector<std::unique_ptr<SecureDrive>> all;
};

}  // namespace

void InstallDriveSecurity() {
  for (EFI_HANDLE handle : LocateHandles(EFI_DISK_INFO_PROTOCOL::kGuid)) {
    const auto* blocks = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(handle);
    const auto path = DevicePath::OfHandle(handle);
    const auto identity = IdentifyAtaDrive(handle);
    if (!blocks || !path || blocks->Media->RemovableMedia || !identity) continue;
    auto& drives = State<SecureDrives>().all;
    drives.push_back(std::make_unique<SecureDrive>(handle, *path, BytesOf(identity->SerialNo)));
    drives.back()->Install();
  }
}

bool IsDriveLocked(std::u16string_view description) {
  const auto& drives = State<SecureDrives>().all;
  return std::any_of(drives.begin(), drives.end(), [&](const auto& drive) {
    return drive->locked() && drive->description() == description;
  });
}

}  // namespace parlen::virtual_board
