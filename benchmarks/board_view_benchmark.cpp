// The board browser's tick while its hotspots poll, and one key on the memory-timing screen's
// grid, each over one copy of the canvas. The figures include the host core's and the board's share
// of the work.
#include "benchmarks/screen_timing.h"
#include "tests/support/setup_machine.h"

namespace parlen::test {
namespace {

class BoardViewBench : SetupMachine {
 public:
  bool Open(std::u16string_view item, std::u16string_view shown) {
    EnterSetup();
    GoToTab(u"Tools");
    SetupMachine::Open(item);
    return Shows(shown);
  }

  void Ticks() {
    // The rear panel, whose USB, audio and network places poll.
    machine_.Click(168, 200);
    benchmark::Report("board_tick", benchmark::MedianTickOverCopy(machine_), 0.11,
                      "the median tick of Boardview's rear panel, over one memcpy");
  }

  void Keys() {
    int step = 0;
    const double key =
        benchmark::BestOverCopy([&] { machine_.Press(++step % 2 ? keys::kRight : keys::kLeft); });
    benchmark::Report("timing_key", key, 23, "one key on the Timingbench grid, over one memcpy");
  }

  void TestBody() override {}
};

}  // namespace
}  // namespace parlen::test

int main() {
  {
    parlen::test::BoardViewBench bench;
    if (!bench.Open(u"Boardview", u"Boardview")) return 1;
    bench.Ticks();
  }
  parlen::test::BoardViewBench bench;
  if (!bench.Open(u"Timingbench", u"Memory Slot Selection")) return 1;
  bench.Keys();
}
