// What setup does for a key, for opening a list and for a tick, each over one copy of the canvas.
// The figures include the host core's and the board's share of the work.
#include <cstring>

#include "benchmarks/benchmark.h"
#include "platform/print.h"
#include "tests/support/setup_machine.h"

namespace parlen::test {
namespace {

constexpr int kRows = 40;

class SetupBench : SetupMachine {
 public:
  SetupBench() {
    ifr::Ifr rows;
    for (uint16_t id = 1; id <= kRows; ++id) {
      const EFI_STRING_ID help = text_(
          UnicodeSPrint(u"Chooses how fast fan %d of this machine turns while it is idle.", id));
      rows +=
          ifr::OneOf({id, text_(UnicodeSPrint(u"Speed of Fan %d", id)), help, kTestStore.At(id)},
                     {ifr::Option(text_(u"Silent"), 0), ifr::Option(text_(u"Standard"), 1),
                      ifr::Option(text_(u"Full Speed"), 2)});
    }
    AddForm(rows);
    EnterSetup();
    OpenTestForm();
  }

  bool ready() { return FocusedPrompt() == u"Speed of Fan 1"; }

  void TestBody() override {
    const double key = Measure([this] { machine_.Press(keys::kDown, kRows - 1); }, keys::kHome);
    benchmark::Report("key", key / (kRows - 1), 25, "Down on a page of 40 rows, over one memcpy");

    const double popup = Measure([this] { machine_.Press(keys::kEnter); }, keys::kEscape);
    benchmark::Report("popup", popup, 80, "from Enter to an option's list, over one memcpy");

    const double on_page = MeasureTick();
    machine_.Press(keys::F(10));
    benchmark::Report("idle", std::max(on_page, MeasureTick()), 1,
                      "the slower of a tick on a page and one under a box, over one memcpy");
  }

 private:
  double CopySeconds() {
    return benchmark::SecondsPerCall([this] {
      std::memcpy(copy_.data(), canvas_.data(), canvas_.size() * sizeof canvas_[0]);
      benchmark::Keep(copy_);
    });
  }

  // `undo` is pressed after each run of `work`, and is not timed.
  double Measure(const std::function<void()>& work, std::optional<host::Key> undo = {}) {
    constexpr int kRounds = 9;
    double best = std::numeric_limits<double>::max();
    double best_copy = best;
    for (int round = 0; round < kRounds; ++round) {
      const double start = benchmark::ProcessorSeconds();
      work();
      best = std::min(best, benchmark::ProcessorSeconds() - start);
      if (undo) machine_.Press(*undo);
      best_copy = std::min(best_copy, CopySeconds());
    }
    return best / best_copy;
  }

  // The median, since one tick in ten is not idle: it moves the clock on and draws the page.
  double MeasureTick() {
    std::vector<double> ticks(101);
    for (double& seconds : ticks) {
      const double start = benchmark::ProcessorSeconds();
      machine_.RunFor(std::chrono::milliseconds(100));
      seconds = benchmark::ProcessorSeconds() - start;
    }
    std::sort(ticks.begin(), ticks.end());
    return ticks[ticks.size() / 2] / CopySeconds();
  }

  std::vector<uint32_t> canvas_ = std::vector<uint32_t>(1024 * 768, 1);
  std::vector<uint32_t> copy_ = canvas_;
};

}  // namespace
}  // namespace parlen::test

int main() {
  parlen::test::SetupBench bench;
  if (!bench.ready()) return 1;
  bench.TestBody();
}
