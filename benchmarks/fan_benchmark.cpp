// The fan-curve screen's tick with nothing moving, and one step of a point dragged with the
// pointer, each over one copy of the canvas. The figures include the host core's and the board's
// share of the work.
#include "benchmarks/screen_timing.h"
#include "tests/support/setup_machine.h"

namespace parlen::test {
namespace {

class FanBench : SetupMachine {
 public:
  FanBench() {
    EnterSetup();
    GoToTab(u"Tools");
    Open(u"Ventora");
    // Chassis Fan 1 in Customize, which shows the markers and cards.
    for (const auto& key : {keys::kDown, keys::kDown, keys::kEnter, keys::kRight, keys::kRight,
                            keys::kRight, keys::kRight, keys::kRight, keys::kEnter}) {
      machine_.Press(key);
    }
  }

  bool ready() { return Shows(u"Customize") && Shows(u"Temp 60°C"); }

  void TestBody() override {
    benchmark::Report("fan_idle", benchmark::MedianTickOverCopy(machine_), 1,
                      "the median tick of the fan-curve screen, over one memcpy");
    // P3 of the default curve stands at 60 degrees and 60 %: its marker's centre.
    const int x = 259 + 300;
    const int y = 561 - 180 + 2;
    machine_.MoveMouse(x, y);
    machine_.PressButton();
    int step = 0;
    const double drag = benchmark::BestOverCopy([&] {
      ++step;
      machine_.MoveMouse(x, y - 3 * (step % 2 == 0 ? 1 : 2));
    });
    machine_.ReleaseButton();
    benchmark::Report("fan_drag", drag, 35, "one step of a dragged point, over one memcpy");
  }
};

}  // namespace
}  // namespace parlen::test

int main() {
  parlen::test::FanBench bench;
  if (!bench.ready()) return 1;
  bench.TestBody();
}
