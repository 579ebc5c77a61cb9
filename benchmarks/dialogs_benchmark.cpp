// Opening the tools' dialogs, each over one copy of the canvas: a message dialog of 40 lines, and
// the file browser on a folder of 1,000 files. The figures include the host core's share.
#include <cstring>

#include "benchmarks/benchmark.h"
#include "graphics/screen.h"
#include "host/disk.h"
#include "platform/files.h"
#include "platform/print.h"
#include "tests/support/ui_rig.h"
#include "ui/dialogs/file_browser.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/draw_pass.h"
#include "ui/graphical_ui.h"

// Builds and draws two dialogs from nothing on every timed call, and sets each against a memcpy of
// one canvas of pixels. The graphical UI must be started first, since the canvas size comes from
// the screen, and it is stopped after the last figure.
int main() {
  using namespace parlen;
  UiRig rig;
  StartGraphicalUi();
  const Size canvas = Screen().canvas;
  // Plain buffers of the canvas's size, so the yardstick never touches the real screen.
  std::vector<Color> screen(canvas.width * canvas.height), copy(screen.size());
  const auto copy_canvas = [&] {
    std::memcpy(copy.data(), screen.data(), screen.size() * sizeof screen[0]);
    benchmark::Keep(copy);
  };

  MessageDialogText text{.title = u"Update", .heading = u"BIOS 3.10", .indent = 4};
  for (int line = 0; line < 40; ++line) {
    text.message += UnicodeSPrint(u"Item %d: the firmware of the board, with its tables\n", line);
  }
  const double dialog = benchmark::Ratio(
      [&] {
        // Made and destroyed within the call, so the figure covers its set-up and teardown as well
        // as the drawing.
        MessageDialog shown(text, 4);
        DrawAndCompose(shown);
      },
      copy_canvas);
  benchmark::Report("dialog", dialog, 72, "opening a message dialog of 40 lines, over one memcpy");

  host::Disk stick(host::DiskKind::kUsb);
  for (int file = 0; file < 1000; ++file) {
    stick.AddFile(UnicodeSPrint(u"\\PROFILE%d.BIN", file), {});
  }
  stick.Attach();
  // front() needs a list that is not empty, so the stick is attached before the volumes are asked
  // for.
  const Volume volume = EnumerateVolumes().front();
  const double file_list = benchmark::Ratio(
      [&] {
        FileBrowserDialog browser(BrowserMode::kLoad, u"*.BIN", {});
        browser.ChooseVolume(volume);
        DrawAndCompose(browser);
      },
      copy_canvas);
  benchmark::Report("file_list", file_list, 108,
                    "opening the file browser on 1,000 files, over one memcpy");
  StopGraphicalUi();
}
