// The HII config routing protocol: hands each request to the driver at its path, and serves the
// form sets' EFI variable stores itself.
#pragma once

#include <string>

#include "host/hii_database.h"

namespace parlen::host {

class ConfigRouting : public EFI_HII_CONFIG_ROUTING_PROTOCOL {
 public:
  ConfigRouting(const HiiDatabase& database, EFI_RUNTIME_SERVICES& runtime);

 private:
  struct Target;

  EFI_STATUS OnExtract(const char16_t* request, const char16_t** progress, char16_t** results);
  EFI_STATUS OnRoute(const char16_t* configuration, const char16_t** progress);
  EFI_STATUS OnBlockToConfig(const char16_t* request, const uint8_t* block, size_t size,
                             char16_t** configuration, const char16_t** progress);
  EFI_STATUS OnConfigToBlock(const char16_t* configuration, uint8_t* block, size_t* size,
                             const char16_t** progress);

  EFI_STATUS FindTarget(std::u16string_view request, Target& target) const;
  EFI_STATUS ReadVariable(const Target& target, Bytes& block) const;
  EFI_STATUS ExtractOne(std::u16string request, std::u16string& answer);
  EFI_STATUS RouteOne(const std::u16string& configuration);

  const HiiDatabase& database_;
  EFI_RUNTIME_SERVICES& runtime_;
};

}  // namespace parlen::host
