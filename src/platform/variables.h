// Reading and writing NVRAM variables.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"
#include "platform/result.h"
#include "uefi/system_table.h"

namespace parlen {

// The usual combinations of attributes.
inline constexpr uint32_t kVolatileBootVariable = EFI_VARIABLE_BOOTSERVICE_ACCESS;
inline constexpr uint32_t kStoredBootVariable = kVolatileBootVariable | EFI_VARIABLE_NON_VOLATILE;
inline constexpr uint32_t kVolatileRuntimeVariable =
    kVolatileBootVariable | EFI_VARIABLE_RUNTIME_ACCESS;
inline constexpr uint32_t kStoredRuntimeVariable =
    kStoredBootVariable | EFI_VARIABLE_RUNTIME_ACCESS;

struct NvramVariable {
  Bytes data;
  uint32_t attributes = 0;
};

// Far more than any variable store holds; a larger size is a fault of the firmware.
inline constexpr size_t kMaxVariableSize = 4 << 20;

// A variable larger than `max_size` gives EFI_BUFFER_TOO_SMALL, and is not read.
Result<NvramVariable> ReadVariable(std::u16string_view name, const EFI_GUID& guid,
                                   size_t max_size = kMaxVariableSize);
EFI_STATUS WriteVariable(std::u16string_view name, const EFI_GUID& guid, uint32_t attributes,
                         ByteView data);
EFI_STATUS DeleteVariable(std::u16string_view name, const EFI_GUID& guid);

// A variable of exactly T's size; any other counts as absent.
template <Plain T>
std::optional<T> ReadVariableAs(std::u16string_view name, const EFI_GUID& guid) {
  const auto variable = ReadVariable(name, guid);
  if (!variable || variable->data.size() != sizeof(T)) return std::nullopt;
  return Load<T>(variable->data);
}

// The text of an ASCII variable, terminated or not.
std::optional<std::string> ReadAsciiVariable(std::u16string_view name, const EFI_GUID& guid,
                                             size_t max_size = kMaxVariableSize);

struct VariableName {
  std::u16string name;
  EFI_GUID guid;
};
// Every variable of the machine, or the error that ended the walk early.
Result<std::vector<VariableName>> ListVariables();

}  // namespace parlen
