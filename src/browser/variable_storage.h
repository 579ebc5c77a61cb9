// Where a setup variable is kept: in NVRAM, or behind its form driver and reached by config
// strings.
#pragma once

#include <cstddef>
#include <string>

#include "platform/bytes.h"
#include "platform/result.h"
#include "platform/variable_index.h"

namespace parlen {

struct VariableRecord;

// By name, since a form set may declare a record of its own for them.
bool IsSetupEngineVariable(const VariableRecord& record);
bool IsSystemAccessVariable(const VariableRecord& record);

bool IsNvramVariable(VariableIndex index, const VariableRecord& record);

struct StoredValue {
  Bytes data;
  // Writing `data` back would leave storage as it is. A driver's answer may have gaps.
  bool exact = true;
};

// Only EFI_NOT_FOUND means that the variable does not exist.
Result<StoredValue> ReadStoredVariable(VariableIndex index, const VariableRecord& record);
EFI_STATUS WriteStoredVariable(VariableIndex index, const VariableRecord& record, ByteView data);

// "GUID=...&NAME=...&PATH=..."
Result<std::u16string> GetConfigHeader(const VariableRecord& record);
// "OFFSET=...&WIDTH=...", and that with "&VALUE=..." for a whole variable.
std::u16string FormatConfigRange(size_t offset, size_t width);
std::u16string FormatConfigBlock(ByteView data);

EFI_STATUS RouteConfig(const std::u16string& configuration);
// EFI_PROTOCOL_ERROR when the answer is malformed.
Result<StoredValue> ReadVariableThroughConfig(const VariableRecord& record, size_t offset,
                                              size_t width);
EFI_STATUS WriteVariableThroughConfig(const VariableRecord& record, ByteView data);

}  // namespace parlen
