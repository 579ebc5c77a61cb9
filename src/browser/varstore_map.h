// Gives a form set's variable stores, and then each of its questions, a place in the variable
// table.
#pragma once

#include <vector>

#include "browser/records.h"

namespace parlen {

// Lives while one form set is parsed. A second parse of that form set finds the same places.
class VarStoreMap {
 public:
  // Enters every store that the form set declares.
  explicit VarStoreMap(const FormSetRecord& form_set);

  VariableIndex GetQuestionVariable(const Opcode& question);
  // For a question whose storage is missing or cannot be reached by bytes.
  VariableIndex GetPrivateVariable(const Opcode& question);

 private:
  struct Node {
    uint32_t varstore_id;
    VariableIndex variable;
  };

  void ParseVarStore(const Opcode& opcode);
  VariableIndex GetNamedVariable(VariableIndex store, const Opcode& question);

  EFI_HII_HANDLE handle_;
  std::vector<Node> nodes_;
  std::vector<VariableIndex> earlier_private_variables_;
};

}  // namespace parlen
