// The most memory that is in use between power-on and the end of a visit to setup. It is the growth
// of this process's heap, so the host core's and the board's share count too.
#include "benchmarks/benchmark.h"
#include "tests/support/setup_machine.h"
#include "ui/decorations.h"

namespace parlen::test {
namespace {

constexpr host::Resolution kScreen{1920, 1080};
constexpr double kCanvasBytes = kScreen.width * kScreen.height * sizeof(uint32_t);
constexpr int kTabs = 8;

class PoolBench : SetupMachine {
 public:
  void TestBody() override {
    machine_.options().modes = {kScreen};
    machine_.AddDriver([](host::Core& core) { core.pool().StartMeasuringPeak(); });
    EnterSetup();
    machine_.Press(keys::kRight, kTabs);
    for (const host::Key key : {keys::kEnter, keys::F(1)}) {
      machine_.Press(key);
      if (PopupNestingCount() != 1) std::abort();
      machine_.Press(keys::kEscape);
    }
    benchmark::Report("pool_peak", machine_.core().pool().peak_bytes() / kCanvasBytes, 10,
                      "every tab, a list and a box at 1920 x 1080, over one canvas");
  }
};

}  // namespace
}  // namespace parlen::test

int main() { parlen::test::PoolBench().TestBody(); }
