// A form driver for tests: it keeps one buffer store in memory, and notes every call.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/device_path.h"
#include "uefi/hii.h"

namespace parlen {

class TestFormDriver : EFI_HII_CONFIG_ACCESS_PROTOCOL {
 public:
  struct Call {
    EFI_BROWSER_ACTION action;
    EFI_QUESTION_ID question;
    uint8_t type;
    EFI_IFR_TYPE_VALUE* value;
    EFI_BROWSER_ACTION_REQUEST* request;
  };

  // Its device path is one vendor node that holds `guid`.
  explicit TestFormDriver(const EFI_GUID& guid);
  TestFormDriver(const TestFormDriver&) = delete;

  EFI_HANDLE handle() const { return handle_; }

  Bytes storage;
  EFI_STATUS extract_status = EFI_SUCCESS;
  EFI_STATUS route_status = EFI_SUCCESS;
  // When set, an answer is the request's header and this; what is routed is only noted.
  std::optional<std::u16string> answer;
  std::function<EFI_STATUS(const Call&)> on_callback = [](const Call&) { return EFI_UNSUPPORTED; };

  // Each without its header.
  std::vector<std::u16string> requests;
  std::vector<std::u16string> routed;

 private:
  static EFI_STATUS EFIAPI Extract(EFI_HII_CONFIG_ACCESS_PROTOCOL* self, const char16_t* request,
                                   const char16_t** progress, char16_t** results);
  static EFI_STATUS EFIAPI Route(EFI_HII_CONFIG_ACCESS_PROTOCOL* self,
                                 const char16_t* configuration, const char16_t** progress);
  static EFI_STATUS EFIAPI Dispatch(EFI_HII_CONFIG_ACCESS_PROTOCOL* self, EFI_BROWSER_ACTION action,
                                    EFI_QUESTION_ID question, uint8_t type,
                                    EFI_IFR_TYPE_VALUE* value, EFI_BROWSER_ACTION_REQUEST* request);

  DevicePath path_;
  EFI_HANDLE handle_ = nullptr;
};

}  // namespace parlen
