/*
 * Answers the HII configuration calls for one device handle out of a buffer in memory. Each static
 * entry point gets the protocol pointer and casts it back to the driver that holds it. Extract and
 * Route note the call first, then apply the status or the fixed answer that the test has set, and
 * otherwise let the config routing protocol convert between text and storage.
 */
#include "tests/support/test_form_driver.h"

#include <algorithm>

#include "platform/hii_strings.h"
#include "platform/text.h"
#include "uefi/services.h"

namespace parlen {
namespace {

size_t HeaderLength(std::u16string_view config) {
  // For GUID=1&NAME=2&PATH=3&OFFSET=0 this is 20, the place of the ampersand after the path, so
  // the rest begins with that ampersand. The + 1 steps over the ampersand before PATH. When
  // nothing follows the path, the whole string is the header.
  return std::min(config.find(u'&', config.find(u"&PATH=") + 1), config.size());
}

}  // namespace

TestFormDriver::TestFormDriver(const EFI_GUID& guid)
    : EFI_HII_CONFIG_ACCESS_PROTOCOL{Extract, Route, Dispatch},
      path_(AppendDevicePathNode(DevicePath(), HARDWARE_DEVICE_PATH, HW_VENDOR_DP, BytesOf(guid))) {
  // The handle starts as null and is made here; the next call adds the second protocol to it. The
  // installed path is the driver's own memory.
  InstallProtocol(handle_, path_.get());
  InstallProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(handle_, this);
}

EFI_STATUS TestFormDriver::Extract(EFI_HII_CONFIG_ACCESS_PROTOCOL* self, const char16_t* request,
                                   const char16_t** progress, char16_t** results) {
  auto& driver = *static_cast<TestFormDriver*>(self);
  const size_t header_length = HeaderLength(request);
  driver.requests.emplace_back(request + header_length);
  if (Failed(driver.extract_status)) return driver.extract_status;
  if (!driver.answer) {
    auto* routing = Hii().config_routing;
    return routing->BlockToConfig(routing, request, driver.storage.data(), driver.storage.size(),
                                  results, progress);
  }
  const Bytes text = TerminatedBytes(std::u16string(request, header_length) + *driver.answer);
  // The caller frees the results, so they must come from the pool.
  BootServices().AllocatePool(EfiBootServicesData, text.size(), reinterpret_cast<void**>(results));
  CopyBytes({reinterpret_cast<uint8_t*>(*results), text.size()}, text);
  return EFI_SUCCESS;
}

EFI_STATUS TestFormDriver::Route(EFI_HII_CONFIG_ACCESS_PROTOCOL* self,
                                 const char16_t* configuration, const char16_t** progress) {
  auto& driver = *static_cast<TestFormDriver*>(self);
  driver.routed.emplace_back(configuration + HeaderLength(configuration));
  if (Failed(driver.route_status) || driver.answer) return driver.route_status;
  auto* routing = Hii().config_routing;
  // ConfigToBlock writes to the size it is given, hence a local variable.
  size_t size = driver.storage.size();
  return routing->ConfigToBlock(routing, configuration, driver.storage.data(), &size, progress);
}

EFI_STATUS TestFormDriver::Dispatch(EFI_HII_CONFIG_ACCESS_PROTOCOL* self, EFI_BROWSER_ACTION action,
                                    EFI_QUESTION_ID question, uint8_t type,
                                    EFI_IFR_TYPE_VALUE* value,
                                    EFI_BROWSER_ACTION_REQUEST* request) {
  return static_cast<TestFormDriver*>(self)->on_callback({action, question, type, value, request});
}

}  // namespace parlen
