// The machine's variables. The store outlives a core, keeps a log of the firmware's writes, and can
// refuse one or lose power at it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "uefi/system_table.h"

namespace parlen::host {

struct Variable {
  std::u16string name;
  EFI_GUID guid;
  uint32_t attributes;
  Bytes data;

  bool non_volatile() const { return attributes & EFI_VARIABLE_NON_VOLATILE; }
  bool operator==(const Variable&) const = default;
};

// One call of SetVariable, with its arguments; a deletion has no data.
struct VariableWrite : Variable {
  EFI_STATUS status;
};

class VariableStore {
 public:
  static constexpr uint32_t kPersistent =
      EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
  static constexpr size_t kLargestVariable = 0x10000;

  // A test's own access, which no rule, log or refusal applies to.
  const Variable* Find(std::u16string_view name, const EFI_GUID& guid) const;
  std::optional<Bytes> Get(std::u16string_view name, const EFI_GUID& guid) const;
  // Empty unless the variable has exactly the size of a T.
  template <typename T>
  std::optional<T> GetAs(std::u16string_view name, const EFI_GUID& guid) const {
    const Variable* variable = Find(name, guid);
    return variable && variable->data.size() == sizeof(T) ? Load<T>(variable->data) : std::nullopt;
  }
  void Set(std::u16string_view name, const EFI_GUID& guid, ByteView data,
           uint32_t attributes = kPersistent);
  void Erase(std::u16string_view name, const EFI_GUID& guid);
  const std::vector<Variable>& all() const { return variables_; }
  std::vector<Variable> NonVolatile() const;

  // Every variable that the firmware has asked for, found or not: once each, and without data.
  const std::vector<Variable>& sought() const { return sought_; }
  const std::vector<VariableWrite>& writes() const { return writes_; }
  size_t CountWrites(std::u16string_view name) const;
  void ClearWrites() { writes_.clear(); }

  // `n` counts the writes and deletions of non-volatile variables from now; 1 is the next.
  void RefuseWrite(size_t n, EFI_STATUS status = EFI_DEVICE_ERROR);
  // That write and all later ones are lost, until the next power-on.
  void CutPowerAtWrite(size_t n) { cut_write_ = flash_writes_ + n; }
  void RefuseWritesTo(std::u16string_view name, EFI_STATUS status = EFI_WRITE_PROTECTED);
  void AllowAllWrites();
  size_t flash_writes() const { return flash_writes_; }
  bool power_cut() const { return power_cut_; }

  // Forgets the volatile variables, and serves `services` from this store.
  void PowerOn(EFI_RUNTIME_SERVICES& services);
  static VariableStore& Instance();

 private:
  EFI_STATUS GetVariable(const char16_t* name, const EFI_GUID* guid, uint32_t* attributes,
                         size_t* size, void* data);
  EFI_STATUS GetNextVariableName(size_t* size, char16_t* name, EFI_GUID* guid);
  EFI_STATUS SetVariable(const char16_t* name, const EFI_GUID* guid, uint32_t attributes,
                         size_t size, const void* data);
  EFI_STATUS QueryVariableInfo(uint32_t attributes, uint64_t* capacity, uint64_t* remaining,
                               uint64_t* largest);
  EFI_STATUS Write(const Variable& request);
  EFI_STATUS Admit(const Variable& variable);

  std::vector<Variable> variables_;
  std::vector<Variable> sought_;
  std::vector<VariableWrite> writes_;
  std::vector<std::pair<std::u16string, EFI_STATUS>> refused_names_;
  size_t flash_writes_ = 0;
  size_t refused_write_ = 0;
  EFI_STATUS refusal_ = EFI_SUCCESS;
  size_t cut_write_ = 0;
  bool power_cut_ = false;
};

}  // namespace parlen::host
