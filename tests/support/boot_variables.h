// Boot####, Key#### and the orders, written as an operating system writes them.
#pragma once

#include <string_view>
#include <vector>

#include "host/variable_store.h"
#include "platform/bytes.h"

namespace parlen::test {

using Numbers = std::vector<uint16_t>;

// A path of one node, with its end node.
Bytes NodePath(uint8_t type, uint8_t subtype, ByteView payload);
Bytes LegacyPath(uint16_t bbs_type);

Bytes LoadOption(std::u16string_view description, ByteView paths,
                 uint32_t attributes = LOAD_OPTION_ACTIVE, ByteView optional_data = {});
// `modifiers` are the bits of the key data: 0x100 is Shift.
Bytes KeyOption(uint16_t number, ByteView option, uint16_t scan_code, uint32_t modifiers = 0);

void SetBootOption(host::VariableStore& variables, uint16_t number, ByteView option);
void SetNumbers(host::VariableStore& variables, std::u16string_view name, const Numbers& numbers,
                const EFI_GUID& guid = EFI_GLOBAL_VARIABLE);
// Empty when the variable is missing.
Numbers GetNumbers(const host::VariableStore& variables, std::u16string_view name,
                   const EFI_GUID& guid = EFI_GLOBAL_VARIABLE);

}  // namespace parlen::test
