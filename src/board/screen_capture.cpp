#include "board/screen_capture.h"

#include <algorithm>
#include <utility>

#include "platform/device_path.h"
#include "platform/files.h"
#include "platform/module_state.h"
#include "platform/print.h"
#include "platform/usb_device.h"
#include "post/post_images.h"
#include "post/screen_copy.h"
#include "resources/string_ids.h"
#include "uefi/services.h"
#include "ui/dialogs/message_box.h"

namespace parlen {
namespace {

struct ScreenCapture {
  EFI_HANDLE last_disk = nullptr;
  bool busy = false;
};

struct UsbFileSystem {
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* protocol;
  std::u16string disk_name;
};

struct CaptureFile {
  File file;  // Empty when it could not be created.
  std::u16string name;
};

std::u16string ConcatWithSpace(const std::u16string& first, const std::u16string& second) {
  return first.empty() || second.empty() ? first + second : first + u' ' + second;
}

std::optional<UsbFileSystem> AsUsbFileSystem(EFI_HANDLE handle) {
  auto* protocol = HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(handle);
  const auto path = DevicePath::OfHandle(handle);
  if (!protocol || !path || !path->HasNode(MESSAGING_DEVICE_PATH, MSG_USB_DP)) return std::nullopt;
  const auto usb = UsbDevice::OnPath(*path);
  if (!usb) return std::nullopt;
  return UsbFileSystem{protocol, ConcatWithSpace(usb->ReadString(usb->descriptor().StrManufacturer),
                                                 usb->ReadString(usb->descriptor().StrProduct))};
}

// The disk of the last capture for as long as it stays plugged in; else the first.
std::optional<UsbFileSystem> FindUsbFileSystem() {
  EFI_HANDLE& last_disk = State<ScreenCapture>().last_disk;
  // The stick may hold another medium than at the last capture.
  (void)FindCurrentMedia();
  std::vector<EFI_HANDLE> handles = LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::kGuid);
  if (const auto last = std::find(handles.begin(), handles.end(), last_disk);
      last != handles.end()) {
    std::rotate(handles.begin(), last, last + 1);
  }
  for (const EFI_HANDLE handle : handles) {
    if (auto found = AsUsbFileSystem(handle)) {
      last_disk = handle;
      return found;
    }
  }
  return std::nullopt;
}

File CreateFile(const File& root, const std::u16string& name) {
  auto file = root.Open(name, FileMode::kCreate);
  return file ? std::move(*file) : File();
}

// Named after the time; without year and month for a file system that takes only 8.3 names.
CaptureFile OpenCaptureFile(const File& root) {
  EFI_TIME now{};
  if (Failed(RuntimeServices().GetTime(&now, nullptr))) now = {};
  const std::u16string short_name =
      UnicodeSPrint(u"%02d%02d%02d%02d.BMP", now.Day, now.Hour, now.Minute, now.Second);
  const std::u16string name = UnicodeSPrint(u"%02d%02d%s", now.Year % 100, now.Month, short_name);
  if (File file = CreateFile(root, name)) return {std::move(file), name};
  return {CreateFile(root, short_name), short_name};
}

// Gives the text for the status box.
std::u16string CaptureScreenToFile() {
  const auto disk = FindUsbFileSystem();
  if (!disk) return GetOwnString(strings::kNoUsbStorage);
  const auto bmp = CaptureScreenToBmp(Rect::At({}, DisplaySize()));
  if (!bmp) return GetOwnString(strings::kSnapshotFailed);
  const auto root = OpenVolumeRoot(disk->protocol);
  if (!root) return GetOwnString(strings::kSnapshotFailed);
  auto [file, name] = OpenCaptureFile(*root);
  if (!file) return UnicodeSPrint(u"%s : %s", GetOwnString(strings::kCannotCreateFile), name);
  if (Failed(file.Write(bmp->bytes()))) {
    (void)file.Delete();
    return GetOwnString(strings::kSnapshotFailed);
  }
  return UnicodeSPrint(u"%s [%s]:[\\%s]\n", GetOwnString(strings::kSnapshotSaved), disk->disk_name,
                       name);
}

}  // namespace

void HandleScreenCaptureKey() {
  // F12 works inside every box. Held down, it would pile status boxes up until the stack ends.
  bool& busy = State<ScreenCapture>().busy;
  if (std::exchange(busy, true)) return;
  (void)ShowTextMessageBox(GetOwnString(strings::kScreenCaptureStatus), CaptureScreenToFile(),
                           MessageBoxType::kOk);
  busy = false;
}

}  // namespace parlen
