#include "boot/flow_state.h"

#include "platform/module_state.h"
#include "platform/variables.h"

namespace parlen {
namespace {

constexpr std::u16string_view kBootFlowVariableName = u"BootFlow";

struct UnwrittenBootFlow {
  std::optional<BootFlow> flow;  // What the variable should hold, when it has refused that.
};

BootFlow FlowIn(const NvramVariable& variable) {
  return variable.data.size() == sizeof(BootFlow) ? *Load<BootFlow>(variable.data)
                                                  : BootFlow::kNormal;
}

}  // namespace

FlowState& Flow() { return State<FlowState>(); }

BootFlow ReadBootFlowVariable() {
  if (const auto unwritten = State<UnwrittenBootFlow>().flow) return *unwritten;
  const auto variable = ReadVariable(kBootFlowVariableName, kBootFlowVariableGuid);
  if (!variable) return BootFlow::kNormal;
  if (!(variable->attributes & EFI_VARIABLE_NON_VOLATILE)) return FlowIn(*variable);
  DeleteVariable(kBootFlowVariableName, kBootFlowVariableGuid);
  return BootFlow::kNormal;
}

void WriteBootFlowVariable(BootFlow flow) {
  const EFI_STATUS status = WriteVariable(kBootFlowVariableName, kBootFlowVariableGuid,
                                          kVolatileBootVariable, BytesOf(flow));
  State<UnwrittenBootFlow>().flow = Failed(status) ? std::optional(flow) : std::nullopt;
}

BootFlow ReadTpmBootFlowVariable() {
  const auto variable = ReadVariable(u"TPMBootFlow", kTpmBootFlowVariableGuid);
  return variable ? FlowIn(*variable) : BootFlow::kNormal;
}

void RequestEnterSetup(bool& done) {
  Flow().enter_setup_requested = true;
  done = true;
}

}  // namespace parlen
