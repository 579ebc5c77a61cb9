/*
 * Brings the graphical interface up and down for two kinds of user: a lasting start, and scopes
 * that need it only for a while. It stays up while it is started or a scope is open, and whichever
 * of the two ends last tears it down. If a scope brought it up, the screen it covered is captured
 * first and restored at the end. State registered through AtUiStop is released at teardown, and
 * also before a new bring-up.
 */
#include "ui/graphical_ui.h"

#include <vector>

#include "graphics/console/text_screen.h"
#include "graphics/pointer.h"
#include "graphics/saved_screen.h"
#include "graphics/screen.h"
#include "graphics/text/font.h"
#include "platform/display.h"
#include "platform/events.h"
#include "ui/decorations.h"

namespace parlen {
namespace {

constexpr EFI_GUID kGraphicalUiStartEventGuid = Guid("F504F8FE-7527-4B85-AE0B-EBBFB5BF0716");

struct GraphicalUi {
  bool running = false;
  bool started = false;  // By StartGraphicalUi.
  int scopes = 0;
  std::optional<SavedScreen> covered_screen;
  std::vector<void (*)()> releases;
};

struct KeyboardFocus {
  FocusArea area = FocusArea::kPage;
};

void ReleaseUiState() {
  auto& releases = State<GraphicalUi>().releases;
  while (!releases.empty()) {
    // Taken off the list before the call, so a release that registers another is handled by the
    // same loop; the latest registered goes first.
    const auto release = releases.back();
    releases.pop_back();
    release();
  }
}

void TearDownIfUnused() {
  auto& ui = State<GraphicalUi>();
  if (!ui.running || ui.started || ui.scopes > 0) return;
  ReleaseUiState();
  FreeScreenContext();
  FreeFonts();
  ui.running = false;
  if (ui.covered_screen) ui.covered_screen->Restore();
  ui.covered_screen.reset();
}

EFI_STATUS BringUp() {
  ReleaseUiState();
  if (!GraphicsOutput()) LocateGop();
  EFI_STATUS status = CreateScreenContext();
  if (!Failed(status)) {
    SignalProtocolEvent(kGraphicalUiStartEventGuid);
    status = CreateBackgroundLayers();
  }
  if (Failed(status)) {
    FreeScreenContext();
    return status;
  }
  LoadFonts();  // Without them there is no text, but the keys still work.
  State<GraphicalUi>().running = true;
  ComposeScreen();  // A popup may come first, and it builds on what the screen shows.
  return EFI_SUCCESS;
}

// The text console is left alone, so that the POST screen can go on afterwards.
EFI_STATUS BringUpOverScreen() {
  // Captured before BringUp draws, but stored only once that succeeds, since teardown restores
  // whatever is stored.
  SavedScreen screen = SavedScreen::Capture();
  const EFI_STATUS status = BringUp();
  if (Failed(status)) return status;
  State<GraphicalUi>().covered_screen = std::move(screen);
  StartMouse();
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS StartGraphicalUi() {
  auto& ui = State<GraphicalUi>();
  if (!ui.running) {
    SetTextMode();
    ClearScreen(kNormalText);
    if (const EFI_STATUS status = BringUp(); Failed(status)) return status;
  }
  ui.started = true;
  return EFI_SUCCESS;
}

void StopGraphicalUi() {
  State<GraphicalUi>().started = false;
  TearDownIfUnused();
}

bool IsGraphicalUiRunning() { return State<GraphicalUi>().running; }

ScopedGraphicalUi::ScopedGraphicalUi()
    : status_(IsGraphicalUiRunning() ? EFI_SUCCESS : BringUpOverScreen()) {
  // Counted even if the bring-up failed, because the destructor always takes one off; with nothing
  // running, TearDownIfUnused then does nothing.
  ++State<GraphicalUi>().scopes;
}

ScopedGraphicalUi::~ScopedGraphicalUi() {
  --State<GraphicalUi>().scopes;
  TearDownIfUnused();
}

void internal::AtUiStop(void (*release)()) { State<GraphicalUi>().releases.push_back(release); }

FocusArea CurrentFocusArea() { return UiState<KeyboardFocus>().area; }

void SetFocusArea(FocusArea area) { UiState<KeyboardFocus>().area = area; }

}  // namespace parlen
