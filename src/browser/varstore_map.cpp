#include "browser/varstore_map.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "browser/browser_view.h"
#include "browser/question.h"
#include "browser/setup_tables.h"
#include "browser/variable_storage.h"
#include "platform/hii_strings.h"
#include "platform/text.h"
#include "platform/variables.h"

namespace parlen {
namespace {

constexpr size_t kMaxNameLength = 39;
constexpr ptrdiff_t kSupportedVariables = 300;

template <typename Matches>
std::optional<VariableIndex> FindVariable(Matches matches) {
  const std::vector<VariableRecord>& variables = Tables().variables;
  for (VariableIndex index = 0; index < variables.size(); ++index) {
    if (matches(index, variables[index])) return index;
  }
  return std::nullopt;
}

VariableIndex AddVariableRecord(VariableRecord record) {
  std::vector<VariableRecord>& variables = Tables().variables;
  const auto index = static_cast<VariableIndex>(variables.size());
  variables.push_back(std::move(record));
  const auto is_stored = [](const VariableRecord& other) { return !other.private_to_question; };
  if (is_stored(variables.back()) &&
      std::count_if(variables.begin(), variables.end(), is_stored) >= kSupportedVariables) {
    ShowUnrecoverableError(u"Reached Parlen Maximum supported variables");
  }
  return index;
}

void AddSetupVariable(const EFI_GUID& guid) {
  const auto is_setup = [&](VariableIndex, const VariableRecord& record) {
    return record.guid == guid && (record.name == u"Setup" || record.name == u"setup");
  };
  if (FindVariable(is_setup)) return;
  AddVariableRecord({.guid = guid, .name = u"Setup", .attributes = kStoredRuntimeVariable});
}

template <typename Declaration>
VariableRecord ReadDeclaration(const Opcode& opcode) {
  const auto store = opcode.Read<Declaration>();
  VariableRecord record{.guid = store.Guid, .varstore_id = store.VarStoreId};
  if constexpr (requires { store.Size; }) {
    const ByteView name = Slice(opcode.bytes(), sizeof(store), kMaxNameLength);
    record.name = AsciiToUnicode(AsciiFromBytes(name));
    record.size = store.Size;
  }
  return record;
}

std::optional<VariableRecord> ReadVarStore(const Opcode& opcode) {
  if (opcode.Is(EFI_IFR_VARSTORE_OP)) return ReadDeclaration<EFI_IFR_VARSTORE>(opcode);
  if (opcode.Is(EFI_IFR_VARSTORE_NAME_VALUE_OP)) {
    VariableRecord record = ReadDeclaration<EFI_IFR_VARSTORE_NAME_VALUE>(opcode);
    record.name_value = record.named_by_question = true;
    return record;
  }
  if (opcode.Is(EFI_IFR_VARSTORE_EFI_OP)) {
    VariableRecord record = ReadDeclaration<EFI_IFR_VARSTORE_EFI>(opcode);
    record.attributes = opcode.Read<EFI_IFR_VARSTORE_EFI>().Attributes;
    record.efi_varstore = true;
    record.named_by_question = record.name.empty();
    return record;
  }
  return std::nullopt;
}

// Of two variables that questions name: whether they come from one declaration.
bool InSameStore(const VariableRecord& a, const VariableRecord& b) {
  return a.named_by_question && b.named_by_question && a.guid == b.guid && a.handle == b.handle &&
         a.varstore_id == b.varstore_id && a.name_value == b.name_value;
}

bool IsSameVariable(const VariableRecord& declared, VariableIndex index,
                    const VariableRecord& known) {
  if (declared.named_by_question || known.named_by_question) return InSameStore(declared, known);
  if (known.private_to_question || known.guid != declared.guid || known.name != declared.name) {
    return false;
  }
  return known.handle == declared.handle || index == variable_index::kSetup ||
         IsNvramVariable(index, known) || (!known.handle && known.size == declared.size);
}

uint16_t SizeOfValue(const Opcode& question) {
  return static_cast<uint16_t>(std::min<size_t>(GetValueWidth(question), UINT16_MAX));
}

}  // namespace

VarStoreMap::VarStoreMap(const FormSetRecord& form_set) : handle_(form_set.handle) {
  const std::vector<VariableRecord>& variables = Tables().variables;
  for (VariableIndex index = 0; index < variables.size(); ++index) {
    if (variables[index].private_to_question && variables[index].handle == handle_) {
      earlier_private_variables_.push_back(index);
    }
  }
  AddSetupVariable(form_set.id.form_set);
  for (const Opcode& opcode : form_set.form_set.Descendants()) ParseVarStore(opcode);
}

void VarStoreMap::ParseVarStore(const Opcode& opcode) {
  std::optional<VariableRecord> declared = ReadVarStore(opcode);
  if (!declared) return;
  declared->handle = handle_;
  const auto index = FindVariable([&](VariableIndex at, const VariableRecord& known) {
    return IsSameVariable(*declared, at, known);
  });
  nodes_.push_back({declared->varstore_id, index ? *index : AddVariableRecord(*declared)});
  if (!index || declared->named_by_question) return;
  VariableRecord& taken = Tables().variables[*index];
  // The board's settings must not come to depend on another driver, or on the size that it names.
  if (*index == variable_index::kSetup && taken.handle != handle_ && FindFormSet(taken.handle)) {
    return;
  }
  taken.handle = handle_;
  taken.varstore_id = declared->varstore_id;
  taken.size = declared->size;
  taken.efi_varstore = declared->efi_varstore;
  taken.name_value = false;
}

std::optional<VariableIndex> VarStoreMap::FindStore(const Opcode& question) const {
  const EFI_VARSTORE_ID id = GetQuestionHeader(question).VarStoreId;
  for (const Node& node : nodes_) {
    if (id != 0 && node.varstore_id == id) return node.variable;
  }
  return std::nullopt;
}

VariableIndex VarStoreMap::GetQuestionVariable(const Opcode& question) {
  const std::optional<VariableIndex> store = FindStore(question);
  if (!store) return GetPrivateVariable(question);
  VariableRecord& variable = Tables().variables[*store];
  if (variable.named_by_question) return GetNamedVariable(*store, question);
  if (variable.efi_varstore) variable.varstore_info = GetQuestionHeader(question).VarStoreInfo;
  return *store;
}

VariableIndex VarStoreMap::GetBitFieldVariable(const Opcode& question, uint8_t bits) {
  const VariableIndex index = GetPrivateVariable(question);
  if (const auto store = FindStore(question)) {
    Tables().variables[index].shown_bits = {*store, GetQuestionHeader(question).VarStoreInfo, bits};
  }
  return index;
}

VariableIndex VarStoreMap::GetNamedVariable(VariableIndex store, const Opcode& question) {
  VariableRecord named = Tables().variables[store];
  named.varstore_info = GetQuestionHeader(question).VarStoreInfo;
  named.name = GetHiiString(handle_, named.varstore_info);
  named.size = SizeOfValue(question);
  if (named.name.empty()) return GetPrivateVariable(question);

  // The first question takes the store's own record, which has no name yet.
  const auto index = FindVariable([&](VariableIndex, const VariableRecord& known) {
    return InSameStore(named, known) && (known.name.empty() || known.name == named.name);
  });
  if (!index) return AddVariableRecord(std::move(named));
  Tables().variables[*index] = std::move(named);
  return *index;
}

VariableIndex VarStoreMap::GetPrivateVariable(const Opcode& question) {
  const EFI_QUESTION_ID id = GetQuestionHeader(question).QuestionId;
  const uint16_t size = SizeOfValue(question);
  const auto earlier = std::find_if(earlier_private_variables_.begin(),
                                    earlier_private_variables_.end(), [&](VariableIndex index) {
                                      const VariableRecord& known = Tables().variables[index];
                                      return known.varstore_info == id && known.size == size;
                                    });
  if (earlier == earlier_private_variables_.end()) {
    return AddVariableRecord({.size = size,
                              .handle = handle_,
                              .varstore_info = id,
                              .cache_only = true,
                              .private_to_question = true});
  }
  const VariableIndex index = *earlier;
  earlier_private_variables_.erase(earlier);
  Tables().variables[index].shown_bits.reset();
  return index;
}

}  // namespace parlen
