// The fans' bytes of Setup, which the operating system can write: loading them, and moving every
// point with every key, stays inside the graph and writes back only whole blocks.
#include <cstdlib>

#include "board/fan_curve/fan_limits.h"
#include "board/fan_curve/fan_model.h"

using namespace parlen;
using namespace parlen::fan_curve;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const GraphGeometry graph{{259, 561}, {500, 300}, 2, {20, 20}};
  auto model = FanModel::Load(ByteView(data, size), graph.scale());
  if (!model) return 0;
  for (int fan = 1; fan < kEntryCount; ++fan) {
    FanRecord& record = model->entry(fan);
    for (int point = 0; point < kPointCount; ++point) {
      for (const UiAction key :
           {UiAction::kLeft, UiAction::kRight, UiAction::kUp, UiAction::kDown}) {
        StepFanPoint(graph, record.curve, point, key);
      }
      const Rect marker = MarkerRect(graph, record.curve, point);
      DragFanPoint(graph, record.curve, point, MarkerCentre(marker));
      for (const Rect& zone : ComputeFanDragZones(graph, record.curve, point)) {
        if (zone.width < 2 || zone.height < 2) std::abort();
      }
    }
    for (const Vertex& vertex : record.curve) {
      if (vertex.temperature > 100 || vertex.pwm > 100) std::abort();
    }
    record.mode = FanMode::kCustomize;
    model->UpdateDirty(fan);
    model->Commit(fan);
  }
  Bytes setup(data, data + size);
  model->WriteBack(setup);
  return 0;
}
