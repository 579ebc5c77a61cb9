#include "host/variable_store.h"

#include <algorithm>

#include "host/core.h"
#include "host/path_bytes.h"

namespace parlen::host {
namespace {

// A store that runs for millions of actions keeps only its latest writes.
constexpr size_t kLongestLog = 20'000;
// Only reported: a test that wants a full store refuses a write.
constexpr size_t kCapacity = 0x40000;

}  // namespace

VariableStore& VariableStore::Instance() { return Core::Instance().variables(); }

void VariableStore::PowerOn(EFI_RUNTIME_SERVICES& services) {
  variables_ = NonVolatile();
  power_cut_ = false;
  BindService<&VariableStore::GetVariable>(services.GetVariable);
  BindService<&VariableStore::GetNextVariableName>(services.GetNextVariableName);
  BindService<&VariableStore::QueryVariableInfo>(services.QueryVariableInfo);
  BindService<&VariableStore::SetVariable>(services.SetVariable);
}

const Variable* VariableStore::Find(std::u16string_view name, const EFI_GUID& guid) const {
  for (const Variable& variable : variables_) {
    if (variable.name == name && variable.guid == guid) return &variable;
  }
  return nullptr;
}

std::optional<Bytes> VariableStore::Get(std::u16string_view name, const EFI_GUID& guid) const {
  const Variable* variable = Find(name, guid);
  return variable ? std::optional(variable->data) : std::nullopt;
}

void VariableStore::Set(std::u16string_view name, const EFI_GUID& guid, ByteView data,
                        uint32_t attributes) {
  Variable variable{std::u16string(name), guid, attributes, Bytes(data.begin(), data.end())};
  if (const Variable* old = Find(name, guid)) {
    variables_[old - variables_.data()] = std::move(variable);
  } else {
    variables_.push_back(std::move(variable));
  }
}

void VariableStore::Erase(std::u16string_view name, const EFI_GUID& guid) {
  if (const Variable* old = Find(name, guid)) {
    variables_.erase(variables_.begin() + (old - variables_.data()));
  }
}

std::vector<Variable> VariableStore::NonVolatile() const {
  std::vector<Variable> kept = variables_;
  std::erase_if(kept, [](const Variable& variable) { return !variable.non_volatile(); });
  return kept;
}

size_t VariableStore::CountWrites(std::u16string_view name) const {
  return std::ranges::count(writes_, name, &Variable::name);
}

void VariableStore::RefuseWrite(size_t n, EFI_STATUS status) {
  refused_write_ = flash_writes_ + n;
  refusal_ = status;
}

void VariableStore::RefuseWritesTo(std::u16string_view name, EFI_STATUS status) {
  refused_names_.emplace_back(name, status);
}

void VariableStore::AllowAllWrites() {
  refused_names_.clear();
  refused_write_ = cut_write_ = 0;
}

EFI_STATUS VariableStore::GetVariable(const char16_t* name, const EFI_GUID* guid,
                                      uint32_t* attributes, size_t* size, void* data) {
  Events::Instance().RequireNotifyOrLower("GetVariable");
  if (!name || !guid || !size) return EFI_INVALID_PARAMETER;
  const Variable wanted{name, *guid};
  if (!std::ranges::count(sought_, wanted)) sought_.push_back(wanted);
  const Variable* variable = Find(name, *guid);
  if (!variable) return EFI_NOT_FOUND;
  if (attributes) *attributes = variable->attributes;
  return CopyOut(variable->data, size, data);
}

EFI_STATUS VariableStore::GetNextVariableName(size_t* size, char16_t* name, EFI_GUID* guid) {
  if (!size || !name || !guid) return EFI_INVALID_PARAMETER;
  size_t index = 0;
  if (*name) {
    const Variable* previous = Find(name, *guid);
    if (!previous) return EFI_INVALID_PARAMETER;
    index = previous - variables_.data() + 1;
  }
  if (index == variables_.size()) return EFI_NOT_FOUND;
  const Variable& next = variables_[index];
  const EFI_STATUS status = CopyOut(TerminatedBytes(next.name), size, name);
  if (!Failed(status)) *guid = next.guid;
  return status;
}

EFI_STATUS VariableStore::SetVariable(const char16_t* name, const EFI_GUID* guid,
                                      uint32_t attributes, size_t size, const void* data) {
  if (PowerIsOff() || power_cut_) return EFI_DEVICE_ERROR;
  Events::Instance().RequireNotifyOrLower("SetVariable");
  if (!name || !*name || !guid || (size && !data)) return EFI_INVALID_PARAMETER;
  Variable request{name, *guid, attributes, ToBytes({static_cast<const uint8_t*>(data), size})};
  const EFI_STATUS status = Write(request);
  if (writes_.size() == kLongestLog) {
    writes_.erase(writes_.begin(), writes_.begin() + kLongestLog / 2);
  }
  writes_.push_back({std::move(request), status});
  return status;
}

EFI_STATUS VariableStore::QueryVariableInfo(uint32_t, uint64_t* capacity, uint64_t* remaining,
                                            uint64_t* largest) {
  if (!capacity || !remaining || !largest) return EFI_INVALID_PARAMETER;
  *capacity = *remaining = kCapacity;
  *largest = kLargestVariable;
  for (const Variable& variable : variables_) {
    *remaining -= std::min(*remaining, variable.data.size());
  }
  return EFI_SUCCESS;
}

EFI_STATUS VariableStore::Write(const Variable& request) {
  const uint32_t attributes = request.attributes;
  if (attributes && !(attributes & EFI_VARIABLE_BOOTSERVICE_ACCESS)) return EFI_INVALID_PARAMETER;
  const Variable* old = Find(request.name, request.guid);
  if (old && attributes && attributes != old->attributes) return EFI_INVALID_PARAMETER;

  if (!attributes || request.data.empty()) {
    const EFI_STATUS status = old ? Admit(*old) : EFI_NOT_FOUND;
    if (!Failed(status)) Erase(request.name, request.guid);
    return status;
  }
  if (request.data.size() > kLargestVariable) return EFI_INVALID_PARAMETER;
  const EFI_STATUS status = Admit(request);
  if (!Failed(status)) Set(request.name, request.guid, request.data, attributes);
  return status;
}

EFI_STATUS VariableStore::Admit(const Variable& variable) {
  for (const auto& [name, status] : refused_names_) {
    if (name == variable.name) return status;
  }
  if (!variable.non_volatile()) return EFI_SUCCESS;
  ++flash_writes_;
  power_cut_ = flash_writes_ == cut_write_;
  if (power_cut_) return EFI_DEVICE_ERROR;
  return flash_writes_ == refused_write_ ? refusal_ : EFI_SUCCESS;
}

}  // namespace parlen::host
