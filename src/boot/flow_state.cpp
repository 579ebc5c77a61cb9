#include "boot/flow_state.h"

#include "platform/module_state.h"
#include "platform/variables.h"

namespace parlen {

FlowState& Flow() { return State<FlowState>(); }

BootFlow ReadBootFlowVariable() {
  return ReadVariableAs<BootFlow>(u"BootFlow", kBootFlowVariableGuid).value_or(BootFlow::kNormal);
}

void WriteBootFlowVariable(BootFlow flow) {
  WriteVariable(u"BootFlow", kBootFlowVariableGuid, kVolatileBootVariable, BytesOf(flow));
}

}  // namespace parlen
