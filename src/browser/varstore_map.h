// Gives a form set's variable stores, and then each of its questions, a place in the variable
// table.
#pragma once

#include <optional>
#include <vector>

#include "browser/records.h"

namespace parlen {

// Lives while one form set is parsed. A second parse of that form set finds the same places.
class VarStoreMap {
 public:
  // Enters every store that the form set declares.
  explicit VarStoreMap(const FormSetRecord& form_set);

  VariableIndex GetQuestionVariable(const Opcode& question);
  // For a question whose offset counts bits.
  VariableIndex GetBitFieldVariable(const Opcode& question, uint8_t bits);

 private:
  struct Node {
    uint32_t varstore_id;
    VariableIndex variable;
  };

  void ParseVarStore(const Opcode& opcode);
  std::optional<VariableIndex> FindStore(const Opcode& question) const;
  VariableIndex GetPrivateVariable(const Opcode& question);
  VariableIndex GetNamedVariable(VariableIndex store, const Opcode& question);

  EFI_HII_HANDLE handle_;
  std::vector<Node> nodes_;
  std::vector<VariableIndex> earlier_private_variables_;
};

}  // namespace parlen
