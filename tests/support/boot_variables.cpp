#include "tests/support/boot_variables.h"

#include <zlib.h>

#include "platform/device_path.h"
#include "platform/print.h"
#include "platform/text.h"

namespace parlen::test {

Bytes NodePath(uint8_t type, uint8_t subtype, ByteView payload) {
  const DevicePath path = AppendDevicePathNode(DevicePath(), type, subtype, payload);
  return {path.bytes().begin(), path.bytes().end()};
}

Bytes LegacyPath(uint16_t bbs_type) {
  return NodePath(BBS_DEVICE_PATH, BBS_BBS_DP, ElementBytes(Numbers{bbs_type, 0, 0}));
}

Bytes LoadOption(std::u16string_view description, ByteView paths, uint32_t attributes,
                 ByteView optional_data) {
  Bytes option;
  Append(option, BytesOf(attributes));
  Append(option, BytesOf(static_cast<uint16_t>(paths.size())));
  Append(option, TerminatedBytes(description));
  Append(option, paths);
  Append(option, optional_data);
  return option;
}

Bytes KeyOption(uint16_t number, ByteView option, uint16_t scan_code, uint32_t modifiers) {
  constexpr uint32_t kOneKey = 1u << 30;
  Bytes key;
  Append(key, BytesOf(kOneKey | modifiers));
  Append(key, BytesOf(static_cast<uint32_t>(crc32(0, option.data(), option.size()))));
  Append(key, ElementBytes(Numbers{number, scan_code, 0}));
  return key;
}

void SetBootOption(host::VariableStore& variables, uint16_t number, ByteView option) {
  variables.Set(UnicodeSPrint(u"Boot%04X", number), EFI_GLOBAL_VARIABLE, option);
}

void SetNumbers(host::VariableStore& variables, std::u16string_view name, const Numbers& numbers,
                const EFI_GUID& guid) {
  variables.Set(name, guid, ElementBytes(numbers));
}

Numbers GetNumbers(const host::VariableStore& variables, std::u16string_view name,
                   const EFI_GUID& guid) {
  return LoadArray<uint16_t>(variables.Get(name, guid).value_or(Bytes()));
}

}  // namespace parlen::test
