/*
 * Drives the compositor through the host display and checks two things: which rectangles were sent
 * and which pixels ended up visible. Tests add layers to the display list, compose, and compare
 * the recorded transfers, the canvas or single pixels with values worked out by hand. One-shot
 * layers leave the list after a compose, while a Layer owned by a test stays in it until it is
 * destroyed or the context goes. A fake mouse driver supplies the pointer, whose position a test
 * changes by writing to its fields.
 */
#include "graphics/image_files.h"
#include "graphics/pointer.h"
#include "platform/events.h"
#include "tests/graphics/screen_fixture.h"

namespace parlen {
namespace {

using namespace std::chrono_literals;
using Rects = std::vector<Rect>;
using ScreenTest = ScreenFixture;

constexpr Color kRed = 0xFF0000;
constexpr Color kBlue = 0x0000FF;

// The list owns the layer, so a test can add a block and forget it; it is gone after the next
// compose.
void AddBlock(Rect rect, Color color) {
  AddOneShotLayer(rect.origin(), Filled(rect.size(), color));
}

TEST_F(ScreenTest, ModeDecidesCanvasAndLayout) {
  const struct {
    Resolution mode;
    Size canvas;
    bool is_virtual;
    int line_height;
  } cases[] = {{{800, 600}, {1024, 768}, true, 22},
               {{1024, 600}, {1024, 768}, true, 22},
               {{1280, 1024}, {1024, 768}, false, 22},
               {{1920, 1200}, {1920, 1200}, false, 32}};
  for (const auto& [mode, canvas, is_virtual, line_height] : cases) {
    // Starting again replaces the context. Modes smaller than 1024 x 768 in either direction get a
    // virtual canvas of that size, as 1024 x 600 shows, while larger modes pick their own canvas
    // and line height.
    Start(mode);
    EXPECT_EQ(Screen().shown.size(), canvas);
    EXPECT_EQ(Screen().virtual_canvas(), is_virtual);
    EXPECT_EQ(Screen().line_height(), line_height);
  }
}

TEST_F(ScreenTest, FailedCreationLeavesNoContext) {
  // Fails the first allocation, then the second, so that a context which is only half built must
  // be undone too; composing afterwards finds none.
  for (const size_t allocation : {1, 2}) {
    core_.pool().FailAllocation(allocation);
    EXPECT_EQ(CreateScreenContext(), EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(ComposeScreen(), EFI_INVALID_PARAMETER);
  }
  SetGraphicsOutput(nullptr);
  EXPECT_EQ(CreateScreenContext(), EFI_UNSUPPORTED);
}

TEST_F(ScreenTest, SendsOnlyPendingLayersThatChangeSomething) {
  Layer title({722, 217}, Filled({304, 28}, kRed));
  ShowLayer(title);
  // The layer spans x 722 to 1026, and the screen ends at 1024, so 302 of its 304 columns are
  // sent.
  EXPECT_EQ(Compose(), (Rects{{722, 217, 302, 28}}));
  EXPECT_EQ(Shown(1023, 217), kRed);

  ShowLayer(title);
  // Ends exactly at x = 0 and so touches no pixel of the screen. It still has to leave the list,
  // which then holds just the title.
  AddBlock({-50, 0, 50, 9}, kBlue);
  EXPECT_EQ(Compose(), Rects{});
  EXPECT_EQ(Screen().layers.size(), 1u);

  // Writing into the surface does not mark the layer as pending, so the compose that follows sends
  // nothing. Only after ShowLayer does row 27, at y = 217 + 27 = 244, reach the screen.
  title.image.surface().Row(27)[0] = kBlue;
  EXPECT_EQ(Compose(), Rects{});
  ShowLayer(title);
  EXPECT_EQ(Compose().size(), 1u);
  EXPECT_EQ(Shown(722, 244), kBlue);
}

TEST_F(ScreenTest, ALayerCreatedAtARectShowsNothingUntilDrawnAndLiesOnTop) {
  Layer first;
  Layer second;
  ASSERT_EQ(CreateLayerAt(first, {100, 100, 40, 40}), EFI_SUCCESS);
  ASSERT_EQ(CreateLayerAt(second, {120, 120, 40, 40}), EFI_SUCCESS);
  EXPECT_EQ(Compose(), Rects{});
  ClearSurface(first.image, kRed);
  ClearSurface(second.image, kBlue);
  // The layers overlap from 120 to 139 both ways. Point 130 lies in both and shows the later one,
  // while point 110 lies in the first alone.
  first.pending = second.pending = true;
  Compose();
  EXPECT_EQ(Shown(130, 130), kBlue);
  EXPECT_EQ(Shown(110, 110), kRed);
  EXPECT_EQ(Screen().layers.top(), &second);
}

TEST_F(ScreenTest, FlushesUpwardOnlyWhenTheLayerCountChanged) {
  Layer large({0, 0}, Filled({100, 100}, kRed));
  Layer small({10, 10}, Filled({5, 5}, kBlue));
  ShowLayer(large);
  ShowLayer(small);
  // The count went from 0 to 2, so the lower layer goes first. Its transfer already carries the
  // small block on top of it, which leaves nothing for the small layer to send.
  EXPECT_EQ(Compose(), Rects{large.rect()});

  for (Layer* layer : {&large, &small}) {
    ClearSurface(layer->image, kWhite);
    ShowLayer(*layer);
  }
  // With the count unchanged the top layer goes first. The small white square is sent, and the
  // large layer still differs around it, so its whole rectangle follows.
  EXPECT_EQ(Compose(), (Rects{small.rect(), large.rect()}));

  ClearSurface(small.image, kBlue);
  large.pending = small.pending = true;
  // The white layer now hides the blue one, so the screen already looks right although both layers
  // are pending.
  MoveLayerToTop(large);
  EXPECT_EQ(Compose(), Rects{});
}

TEST_F(ScreenTest, TranslucentLayersAccumulate) {
  Layer veil({}, Filled({1, 1}, kBlue), {.global_alpha = 128});
  // Blue at alpha 128 over black gives 128. The second pass blends over that result and adds about
  // half of the remaining 127, which gives 191.
  for (const Color expected : {128, 191}) {
    ShowLayer(veil);
    Compose();
    EXPECT_EQ(Shown(0, 0), expected);
  }
}

TEST_F(ScreenTest, SavedRectsAndSnapshotsBringThePixelsBack) {
  // Overlaps the left and the bottom edge: of its 20 x 20 pixels, x 0 to 14 and y 760 to 767 are
  // visible, hence the 15 x 8 rectangle at the end.
  const Rect area{-5, 760, 20, 20};
  // Draws the key colour as an ordinary colour, to show that a snapshot brings such pixels back
  // too instead of treating them as transparent.
  AddOneShotLayer({0, 760}, Filled({4, 4}, kKeyColor), {.key_transparent = false});
  Layer snapshot;
  snapshot.AllocateSnapshot(area);
  // The place in the list matters: above the key-coloured block and below the red one, so the
  // snapshot holds the picture before the red was drawn.
  AddLayer(snapshot);
  AddBlock(area, kRed);
  Compose();
  // Taken while the red is visible, so that adding it later undoes the snapshot's restoring.
  LayerPtr saved = SaveScreenRect(area);

  ShowLayer(snapshot);
  Compose();
  EXPECT_EQ(Shown(3, 763), kKeyColor);
  EXPECT_EQ(Shown(14, 767), kBlack);
  AddOneShotLayer(std::move(saved));
  Compose();
  EXPECT_EQ(BoundsOfColor(Screen().shown, kRed), (Rect{0, 760, 15, 8}));
}

TEST_F(ScreenTest, LayersAndTheContextMayGoInAnyOrder) {
  Layer survivor({}, Filled({2, 2}, kRed));
  ShowLayer(survivor);
  {
    Layer brief({}, Filled({9, 9}, kBlue));
    ShowLayer(brief);
    AddBlock({0, 0, 5, 5}, kBlue);
  }
  // The brief layer took itself out of the list when its scope ended; the survivor and the
  // one-shot block remain.
  EXPECT_EQ(Screen().layers.size(), 2u);
  FreeScreenContext();
  // Neither call may touch the freed list. The block is not kept for later either: the next
  // context sends just the survivor's 2 x 2 pixels and no 5 x 5 ones.
  ShowLayer(survivor);
  AddBlock({0, 0, 5, 5}, kBlue);
  EXPECT_EQ(ComposeScreen(), EFI_INVALID_PARAMETER);

  Start({1024, 768});
  ShowLayer(survivor);
  EXPECT_EQ(Compose(), Rects{survivor.rect()});
}

// Blt is a plain function pointer and cannot capture anything, so the event is handed over through
// this global. The template takes its parameter list from the pointer it is assigned to.
const Event* signalled_by_blt;
template <typename... Arguments>
EFI_STATUS EFIAPI SignallingBlt(Arguments...) {
  return signalled_by_blt->Signal();
}

TEST_F(ScreenTest, ComposeMasksInterruptsAndDeniesReentry) {
  // While composing, 0x21 and 0xA1 read 0xFF and 0x430 has lost its two lowest bits. Afterwards
  // the first two hold their old values again, but 0x430 goes from 0x23 to 0x21: bit 0 is set and
  // bit 1 stays clear.
  ports_.values = {{0x21, 0xB8}, {0xA1, 0x8F}, {0x430, 0x23}};
  // It is held back until the compositor lowers the priority again, and then finds it still locked.
  Result<Event> intruder = Event::Create(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, [&] {
    EXPECT_EQ(ComposeScreen(), EFI_ACCESS_DENIED);
    EXPECT_EQ(ports_.values, (decltype(ports_.values){{0x21, 0xFF}, {0xA1, 0xFF}, {0x430, 0x20}}));
    // Leaves a trace that the handler ran; without it, expectations that were never reached would
    // pass unnoticed. It comes after the comparison above, which must not see the extra entry.
    ports_.values[0x80] = 1;
  });
  signalled_by_blt = &*intruder;
  core_.display().Blt = SignallingBlt;
  AddBlock({0, 0, 1, 1}, kRed);
  Compose();
  EXPECT_EQ(ports_.values,
            (decltype(ports_.values){{0x21, 0xB8}, {0x80, 1}, {0xA1, 0x8F}, {0x430, 0x21}}));
  EXPECT_EQ(core_.events().priority(), TPL_APPLICATION);

  // Bit 0 ends up set even if it was clear before the compose.
  ports_.values[0x430] = 0;
  Compose();
  EXPECT_EQ(ports_.values[0x430], 1u);
}

TEST_F(ScreenTest, MissingOrDamagedImageFilesGiveEmptyImages) {
  constexpr EFI_GUID kFile = Guid("11111111-2222-3333-4444-555555555555");
  EXPECT_EQ(LoadImageFromFv(kFile).size(), Size{});
  // Starts with the PNG signature, so the file is recognised as a PNG and fails in its contents.
  core_.volume().AddResource(kFile, ElementBytes(std::string_view("\x89PNG\r\n\x1A\n cut short")));
  EXPECT_EQ(LoadImageFromFv(kFile).size(), Size{});
}

// A pointer of 2 x 2 pixels, the last of which is transparent.
struct FakeMouse : MouseDriverProtocol {
  // The callbacks must be in place before InitMouse, which already calls SetBounds. The fields
  // below are initialised before this body runs, so the callbacks find them ready.
  FakeMouse() : MouseDriverProtocol{} {
    SetBounds = OnSetBounds;
    Hide = Ignore;
    Stop = OnStop;
    GetButtonEvent = Ignore;
    GetPosition = OnGetPosition;
    BindPointerBlock = OnBind;
    EFI_HANDLE handle = nullptr;
    InstallProtocol<MouseDriverProtocol>(handle, this);
    InitMouse();
  }

  static FakeMouse& Of(MouseDriverProtocol* self) { return *static_cast<FakeMouse*>(self); }
  template <typename... Arguments>
  static EFI_STATUS EFIAPI Ignore(Arguments...) {
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI OnSetBounds(MouseDriverProtocol* self, uint32_t, uint32_t,
                                       uint32_t right, uint32_t bottom) {
    Of(self).limit = {int(right), int(bottom)};
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI OnStop(MouseDriverProtocol* self) {
    Of(self).stopped = true;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI OnGetPosition(MouseDriverProtocol* self, uint32_t* x, uint32_t* y,
                                         int32_t*) {
    *x = Of(self).x;
    *y = Of(self).y;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI OnBind(MouseDriverProtocol* self, PointerBlock* block) {
    // Static because the block keeps a pointer to the shape after this function has returned.
    static constexpr Color kShape[] = {kWhite, kWhite, kWhite, kKeyColor};
    // The block points straight at the fields, so a test moves the pointer by assigning x or y,
    // with no call into the driver.
    block->x = &Of(self).x;
    block->y = &Of(self).y;
    block->image = kShape;
    block->image_width = block->image_height = 2;
    block->blink_timer = Of(self).blink.get();
    return EFI_SUCCESS;
  }

  uint32_t x = 100, y = 100;
  Point limit;
  bool stopped = false;
  Event blink = std::move(*Event::Create(EVT_TIMER, TPL_CALLBACK));
};

TEST_F(ScreenTest, PointerIsOnTheScreenButNotInTheCanvas) {
  FakeMouse mouse;
  AddBlock(Screen().bounds(), kBlue);
  Compose();
  EXPECT_EQ(Shown(100, 100), kBlue) << "not bound yet";

  ASSERT_EQ(BindMousePointerBlock(), EFI_SUCCESS);
  // At the bottom right corner just one of the pointer's four pixels is on the screen, so its
  // drawing has to be clipped.
  for (const Point at : {Point{1023, 767}, Point{100, 100}}) {
    mouse.x = at.x, mouse.y = at.y;
    // Uses the x coordinate as the fill colour, so each round changes the whole canvas. A pointer
    // pixel that leaked into either buffer would differ from that colour.
    AddBlock(Screen().bounds(), at.x);
    Compose();
    EXPECT_EQ(Shown(at.x, at.y), kWhite);
    EXPECT_EQ(BoundsOfAllBut(Screen().compose, at.x), Rect{});
    EXPECT_EQ(BoundsOfAllBut(Screen().shown, at.x), Rect{});
  }
  // The shape's last pixel is transparent, so the background of the last round, 100, shows
  // through.
  EXPECT_EQ(Shown(101, 101), 100u);
  core_.events().Advance(25ms);
  EXPECT_TRUE(mouse.blink.Check());

  FreeScreenContext();
  EXPECT_TRUE(mouse.stopped);
  EXPECT_EQ(Screen().pointer_block.shown_buffer, nullptr);
}

TEST_F(ScreenTest, ViewportJumpsAfterThePointer) {
  Start({800, 600});
  AddBlock({790, 0, 20, 10}, kRed);
  AddBlock({900, 0, 20, 10}, kBlue);
  EXPECT_EQ(Compose(), (Rects{{790, 0, 10, 10}}));

  FakeMouse mouse;
  // The pointer may roam the whole 1024 x 768 canvas, not just the 800 x 600 part that is visible.
  EXPECT_EQ(mouse.limit, (Point{1023, 767}));
  BindMousePointerBlock();
  // At 780 the view stays, and at 790 it jumps to 1024 - 800 = 224 and resends the whole screen.
  // At 244 it remains there, as the pointer is still 20 pixels inside the left edge.
  for (const auto& [x, viewport] : {std::pair{780, 0u}, {790, 224u}, {244, 224u}}) {
    mouse.x = x;
    EXPECT_EQ(Compose(), (x == 790 ? Rects{{0, 0, 800, 600}} : Rects{}));
    EXPECT_EQ(Screen().viewport_x, viewport);
  }
  // Canvas column 900 was outside the first view and now appears at 676.
  EXPECT_EQ(Shown(900 - 224, 0), kBlue);
}

TEST_F(ScreenTest, PointerStateTellsOfEachMoveOnce) {
  // No driver is installed yet: there is no state to read and nothing to bind, but a refresh still
  // counts as success.
  InitMouse();
  EXPECT_FALSE(ReadPointerState());
  EXPECT_EQ(BindMousePointerBlock(), EFI_UNSUPPORTED);
  EXPECT_EQ(RefreshMouse(), EFI_SUCCESS);

  FakeMouse mouse;
  EXPECT_EQ(PointerPosition(), (Point{100, 100}));
  // The first read reports a move although the mouse has stood still, and asking for the position
  // beforehand does not use that report up.
  EXPECT_TRUE(ReadPointerState()->moved);
  EXPECT_FALSE(ReadPointerState()->moved);
  mouse.y = 7;
  EXPECT_TRUE(ReadPointerState()->moved);
  EXPECT_EQ(LastPointerState().y, 7);
}

}  // namespace
}  // namespace parlen
