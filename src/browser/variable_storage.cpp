#include "browser/variable_storage.h"

#include "boot/access.h"
#include "browser/config_reader.h"
#include "browser/driver_call.h"
#include "browser/records.h"
#include "platform/config_strings.h"
#include "platform/device_path.h"
#include "platform/hii_strings.h"
#include "platform/print.h"
#include "platform/variables.h"
#include "uefi/services.h"

namespace parlen {
namespace {

// The engine's own variables, with the spare places beside them.
constexpr bool IsEngineNvramIndex(VariableIndex index) {
  return (index >= variable_index::kLanguage && index <= variable_index::kLegacyGroup) ||
         (index >= variable_index::kDriverManager && index < variable_index::kExitSelector);
}

// The firmware refuses to change the attributes of a variable that exists.
EFI_STATUS WriteNvramVariable(const VariableRecord& record, ByteView data) {
  const uint32_t declared = record.attributes ? record.attributes : kStoredRuntimeVariable;
  const Result<NvramVariable> old = ReadVariable(record.name, record.guid);
  // What cannot be read may hold passwords, of which `data` then knows nothing.
  if (!old && old.status() != EFI_NOT_FOUND && IsSetupEngineVariable(record)) return old.status();
  if (!old) return WriteVariable(record.name, record.guid, declared, data);

  // Passwords must not go into a variable that the operating system has made, and can read.
  if (IsSetupEngineVariable(record) && old->attributes != kStoredBootVariable &&
      !Failed(DeleteVariable(record.name, record.guid))) {
    const EFI_STATUS status = WriteVariable(record.name, record.guid, kStoredBootVariable, data);
    if (Failed(status)) WriteVariable(record.name, record.guid, old->attributes, old->data);
    return status;
  }
  return WriteVariable(record.name, record.guid, old->attributes, data);
}

Result<PoolPtr<char16_t>> ExtractConfig(const VariableRecord& record,
                                        const std::u16string& request) {
  const DriverCall call({record.handle, variable_index::kSetup});
  const char16_t* progress = nullptr;
  char16_t* answer = nullptr;
  EFI_STATUS status = EFI_UNSUPPORTED;
  if (record.name_value) {
    if (auto* access = FindConfigAccess(record.handle)) {
      status = access->ExtractConfig(access, request.c_str(), &progress, &answer);
    }
  } else if (auto* routing = Hii().config_routing) {
    status = routing->ExtractConfig(routing, request.c_str(), &progress, &answer);
  }
  if (Failed(status)) return Error{status};
  if (!answer) return Error{EFI_PROTOCOL_ERROR};
  return PoolPtr<char16_t>(answer);
}

}  // namespace

bool IsSetupEngineVariable(const VariableRecord& record) {
  return record.guid == kSetupEngineVariableGuid && record.name == kSetupEngineVariableName;
}

bool IsSystemAccessVariable(const VariableRecord& record) {
  return record.guid == kSystemAccessVariableGuid && record.name == kSystemAccessVariableName;
}

bool IsNvramVariable(VariableIndex index, const VariableRecord& record) {
  // No form driver gets to answer for the access level, however it declares that variable.
  return record.efi_varstore || IsEngineNvramIndex(index) || IsSystemAccessVariable(record);
}

Result<StoredValue> ReadStoredVariable(VariableIndex index, const VariableRecord& record) {
  if (record.cache_only || record.name.empty()) return Error{EFI_NOT_FOUND};
  // A signed namesake that an operating system has stored cannot be replaced by ours.
  if (IsSystemAccessVariable(record) && GetAccessLevel() != AccessLevel::kUndecided) {
    return StoredValue{Bytes{GetAccessLevel() == AccessLevel::kUser}};
  }
  if (!IsNvramVariable(index, record)) return ReadVariableThroughConfig(record, 0, record.size);
  Result<NvramVariable> variable = ReadVariable(record.name, record.guid);
  if (!variable) return variable.error();
  return StoredValue{std::move(variable->data)};
}

EFI_STATUS WriteStoredVariable(VariableIndex index, const VariableRecord& record, ByteView data) {
  if (record.read_only || record.cache_only) return EFI_SUCCESS;
  return IsNvramVariable(index, record) ? WriteNvramVariable(record, data)
                                        : WriteVariableThroughConfig(record, data);
}

Result<std::u16string> GetConfigHeader(const VariableRecord& record) {
  const EFI_HANDLE driver = FindFormDriver(record.handle);
  const auto path = driver ? DevicePath::OfHandle(driver) : std::nullopt;
  if (!path) return Error{EFI_NOT_FOUND};
  return u"GUID=" + EncodeConfigBytes(BytesOf(record.guid)) + u"&NAME=" +
         EncodeConfigName(record.name) + u"&PATH=" + EncodeConfigBytes(path->bytes());
}

std::u16string FormatConfigRange(size_t offset, size_t width) {
  return UnicodeSPrint(u"OFFSET=%x&WIDTH=%x", offset, width);
}

std::u16string FormatConfigBlock(ByteView data) {
  return FormatConfigRange(0, data.size()) + u"&VALUE=" + EncodeHexNumber(data);
}

Result<StoredValue> ReadVariableThroughConfig(const VariableRecord& record, size_t offset,
                                              size_t width) {
  if (width == 0) return Error{EFI_NOT_FOUND};
  const Result<std::u16string> header = GetConfigHeader(record);
  if (!header) return Error{EFI_NO_MAPPING};  // It may well exist, but there is no driver to ask.

  const std::u16string wanted = record.name_value ? record.name : FormatConfigRange(offset, width);
  const auto answer = ExtractConfig(record, *header + u'&' + wanted);
  if (!answer) return answer.error();
  std::optional<StoredValue> value = record.name_value
                                         ? DecodeNamedResponse(answer->get(), record.name, width)
                                         : DecodeBlockResponse(answer->get(), offset, width);
  if (!value) return Error{EFI_PROTOCOL_ERROR};
  return std::move(*value);
}

EFI_STATUS WriteVariableThroughConfig(const VariableRecord& record, ByteView data) {
  const Result<std::u16string> header = GetConfigHeader(record);
  if (!header) return header.status();
  const std::u16string value = record.name_value
                                   ? record.name + u'=' + EncodeConfigValue(data) + u'&'
                                   : FormatConfigBlock(data);
  const DriverCall call({record.handle, variable_index::kSetup});
  return RouteConfig(*header + u'&' + value);
}

EFI_STATUS RouteConfig(const std::u16string& configuration) {
  EFI_HII_CONFIG_ROUTING_PROTOCOL* routing = Hii().config_routing;
  if (!routing) return EFI_UNSUPPORTED;
  const DriverCall call;
  const char16_t* progress = nullptr;
  return routing->RouteConfig(routing, configuration.c_str(), &progress);
}

}  // namespace parlen
