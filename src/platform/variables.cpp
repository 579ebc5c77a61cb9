#include "platform/variables.h"

#include <algorithm>

#include "platform/text.h"
#include "uefi/services.h"

namespace parlen {
namespace {

// Most variables fit, which saves the call that only asks for the size.
constexpr size_t kFirstTrySize = 128;

EFI_STATUS SetVariable(std::u16string_view name, const EFI_GUID& guid, uint32_t attributes,
                       ByteView data) {
  return RuntimeServices().SetVariable(std::u16string(name).c_str(), &guid, attributes, data.size(),
                                       data.data());
}

}  // namespace

Result<NvramVariable> ReadVariable(std::u16string_view name, const EFI_GUID& guid,
                                   size_t max_size) {
  const std::u16string terminated(name);
  NvramVariable variable;
  size_t size = std::min(kFirstTrySize, max_size);
  const auto read = [&] {
    variable.data.resize(size);
    return RuntimeServices().GetVariable(terminated.c_str(), &guid, &variable.attributes, &size,
                                         variable.data.data());
  };
  EFI_STATUS status = read();
  if (status == EFI_BUFFER_TOO_SMALL && size <= max_size) status = read();
  if (Failed(status)) return Error{status};
  variable.data.resize(size);
  return variable;
}

EFI_STATUS WriteVariable(std::u16string_view name, const EFI_GUID& guid, uint32_t attributes,
                         ByteView data) {
  const EFI_STATUS status = SetVariable(name, guid, attributes, data);
  if (status != EFI_INVALID_PARAMETER || (attributes & EFI_VARIABLE_NON_VOLATILE)) return status;
  // An operating system can store a variable under the name of a volatile one, which would then
  // keep its value at every boot and refuse ours.
  const auto namesake = ReadVariable(name, guid);
  if (!namesake || !(namesake->attributes & EFI_VARIABLE_NON_VOLATILE)) return status;
  DeleteVariable(name, guid);
  return SetVariable(name, guid, attributes, data);
}

EFI_STATUS DeleteVariable(std::u16string_view name, const EFI_GUID& guid) {
  return SetVariable(name, guid, 0, {});
}

std::optional<std::string> ReadAsciiVariable(std::u16string_view name, const EFI_GUID& guid,
                                             size_t max_size) {
  const auto variable = ReadVariable(name, guid, max_size);
  if (!variable) return std::nullopt;
  return AsciiFromBytes(variable->data);
}

Result<std::vector<VariableName>> ListVariables() {
  std::vector<VariableName> names;
  std::vector<char16_t> name(kFirstTrySize);
  EFI_GUID guid{};
  for (;;) {
    const size_t room = name.size() * sizeof(char16_t);
    size_t size = room;
    const EFI_STATUS status = RuntimeServices().GetNextVariableName(&size, name.data(), &guid);
    if (status == EFI_NOT_FOUND) return names;
    if (status == EFI_BUFFER_TOO_SMALL && size > room && size <= kMaxVariableSize) {
      name.resize(size / sizeof(char16_t) + 1);
    } else if (Failed(status)) {
      return Error{status};
    } else {
      names.push_back({name.data(), guid});
    }
  }
}

}  // namespace parlen
