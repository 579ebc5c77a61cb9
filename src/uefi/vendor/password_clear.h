// How another driver, such as that of a jumper, asks for the settings or passwords to be cleared.
#pragma once

#include "uefi/types.h"

namespace parlen {

struct [[gnu::packed]] PasswordClearRequest {
  static constexpr uint16_t kClearPasswords = 1u << 11;
  static constexpr uint16_t kClearSetup = 1u << 15;

  uint8_t private_head[9];
  uint16_t request;
};
static_assert(sizeof(PasswordClearRequest) == 11);

struct PasswordClearRequestProtocol {
  static constexpr EFI_GUID kGuid = Guid("CC93A70B-EC27-49C5-8B34-13931EFED6E2");

  void* unused_by_setup[2];
  // The record stays the service's.
  EFI_STATUS(EFIAPI* GetRequest)
  (PasswordClearRequestProtocol* self, const PasswordClearRequest** record);
};

}  // namespace parlen
