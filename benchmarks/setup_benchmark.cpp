// What setup does for a key, for opening a list and for a tick, each over one copy of the canvas.
// The figures include the host core's and the board's share of the work.
#include "benchmarks/screen_timing.h"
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
    const double key = benchmark::BestOverCopy([this] { machine_.Press(keys::kDown, kRows - 1); },
                                               [this] { machine_.Press(keys::kHome); });
    benchmark::Report("key", key / (kRows - 1), 10, "Down on a page of 40 rows, over one memcpy");

    // Each list opens on another row, over a screen that has changed since the last.
    const double popup =
        benchmark::BestOverCopy([this] { machine_.Press(keys::kEnter); },
                                [this] { machine_.Press({keys::kEscape, keys::kDown}); });
    benchmark::Report("popup", popup, 30, "from Enter to an option's list, over one memcpy");

    const double on_page = benchmark::MedianTickOverCopy(machine_);
    machine_.Press(keys::F(10));
    benchmark::Report("idle", std::max(on_page, benchmark::MedianTickOverCopy(machine_)), 1,
                      "the slower of a tick on a page and one under a box, over one memcpy");
  }
};

}  // namespace
}  // namespace parlen::test

int main() {
  parlen::test::SetupBench bench;
  if (!bench.ready()) return 1;
  bench.TestBody();
}
