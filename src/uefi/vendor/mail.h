// The board's mail service, and the entry by which another driver opens the support-request form.
#pragma once

#include "uefi/hii.h"

namespace parlen {

struct MailAttachment {
  const char16_t* name;  // Without a folder.
  const uint8_t* bytes;
  uint32_t size;
};
static_assert(sizeof(MailAttachment) == 24);

// A mail goes to the board maker's support address, through the relay that the board knows. The
// texts are UTF-8, NUL-terminated; a subject may be replaced by a short text of what went wrong, so
// its buffer holds kSubjectCapacity bytes.
struct MailProtocol {
  static constexpr EFI_GUID kGuid = Guid("261500CD-A3AE-483D-991F-A3A576A4B69D");
  static constexpr size_t kSubjectCapacity = 288;

  using Handle = void*;
  using ProgressCallback = void(EFIAPI*)(uint32_t step);

  EFI_STATUS(EFIAPI* Create)(Handle* mail, const char16_t* sender);
  EFI_STATUS(EFIAPI* Destroy)(Handle mail);
  EFI_STATUS(EFIAPI* Connect)(Handle mail);
  EFI_STATUS(EFIAPI* Disconnect)(Handle mail);
  EFI_STATUS(EFIAPI* Send)(Handle mail, char* subject, const char* body, uint16_t attachment_count,
                           const MailAttachment* attachments, ProgressCallback progress);
};

struct MailFormProtocol {
  static constexpr EFI_GUID kGuid = Guid("C2C76AFE-86E6-491E-9636-8919137D8C3F");

  EFI_STATUS(EFIAPI* RunMailForm)();
  // Set by the caller: the package whose strings pair each hardware-monitor label with its reading.
  EFI_HII_HANDLE MonitorPackage;
};

}  // namespace parlen

namespace parlen {

// What the user typed last into the support-request form, kept for the next request. Each text is
// NUL-terminated unless it fills its slot.
struct RequestMailItemData {
  static constexpr EFI_GUID kGuid = Guid("8F132913-6907-4192-A227-6CBCD7A50E6C");
  static constexpr const char16_t* kName = u"RequestMailItemData";

  char16_t email[64];
  char16_t name[32];
  char16_t phone[32];
  char16_t country[32];
  char16_t serial[32];
};
static_assert(sizeof(RequestMailItemData) == 384);
static_assert(offsetof(RequestMailItemData, serial) == 320);

}  // namespace parlen
