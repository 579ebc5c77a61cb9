// Reading and writing NVRAM variables.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/bytes.h"
#include "platform/result.h"
#include "uefi/types.h"

namespace parlen {

// The usual combinations of attributes.
inline constexpr uint32_t kVolatileBootVariable = 0x2;
inline constexpr uint32_t kStoredBootVariable = 0x3;
inline constexpr uint32_t kVolatileRuntimeVariable = 0x6;
inline constexpr uint32_t kStoredRuntimeVariable = 0x7;

struct NvramVariable {
  Bytes data;
  uint32_t attributes = 0;
};

Result<NvramVariable> ReadVariable(std::u16string_view name, const EFI_GUID& guid);
EFI_STATUS WriteVariable(std::u16string_view name, const EFI_GUID& guid, uint32_t attributes,
                         ByteView data);
EFI_STATUS DeleteVariable(std::u16string_view name, const EFI_GUID& guid);

// A variable of exactly T's size; any other counts as absent.
template <typename T>
std::optional<T> ReadVariableAs(std::u16string_view name, const EFI_GUID& guid) {
  static_assert(std::is_trivially_copyable_v<T>);
  const auto variable = ReadVariable(name, guid);
  if (!variable || variable->data.size() != sizeof(T)) return std::nullopt;
  T value;
  std::memcpy(static_cast<void*>(&value), variable->data.data(), sizeof(T));
  return value;
}

// The text of an ASCII variable, terminated or not.
std::optional<std::string> ReadAsciiVariable(std::u16string_view name, const EFI_GUID& guid);

struct VariableName {
  std::u16string name;
  EFI_GUID guid;
};
// Every variable of the machine, or the error that ended the walk early.
Result<std::vector<VariableName>> ListVariables();

}  // namespace parlen
