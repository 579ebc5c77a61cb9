#include "post/post_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ranges>

#include "boot/access.h"
#include "browser/setup_data.h"
#include "graphics/console/text_screen.h"
#include "host/core.h"
#include "platform/display.h"
#include "platform/hii_strings.h"
#include "platform/hooks.h"
#include "platform/module_state.h"
#include "platform/post_state.h"
#include "post/post_images.h"
#include "post/post_services.h"
#include "resources/file_guids.h"
#include "uefi/services.h"

namespace parlen {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr std::u16string_view kBanner = u"Parlen Setup version 1.00.0001. Copyright (C) 2026";
constexpr Color kLogoColor = 0x123456;

struct HookLog {
  std::string calls;
};
std::string& Calls() { return State<HookLog>().calls; }

void Fill(Color color) { BlitWithPlacement(*Image::Allocate({8, 8}, color), {}); }

constexpr HookTable kRecordingHooks = {
    .draw_logo = {[] { Calls() += "logo ", Fill(kLogoColor); }},
    .after_logo = {[] { return Calls() += "after ", Fill(kWhite), true; }},
    .poll_hot_keys = {[] { Calls() += '.'; }},
};

EFI_STATUS EFIAPI AcceptMode(ConsoleControlProtocol*, ConsoleMode) { return EFI_SUCCESS; }

// The driver as its entry leaves it, on a core without the board.
struct PostScreenRig {
  explicit PostScreenRig(bool quiet,
                         std::vector<host::Resolution> modes = host::CoreOptions().modes)
      : core{{.modes = std::move(modes), .missing_files = {files::kPostScreenImage}}} {
    const VyxParlenSetup settings = {.quiet_boot = quiet};
    core.variables().Set(kSetupEngineVariableName, kSetupEngineVariableGuid, BytesOf(settings));
    EFI_HII_HANDLE strings = nullptr;
    Hii().database->NewPackageList(
        Hii().database, HandleProtocol<EFI_HII_PACKAGE_LIST_PROTOCOL>(core.image_handle()), nullptr,
        &strings);
    SetOwnHiiHandle(strings);
    EXPECT_EQ(LoadSetupData(core.image_handle()), EFI_SUCCESS);
    InstallHookTable(kRecordingHooks);
  }

  void AddSignOn(const std::string& contents) {
    Bytes section;
    Append(section, BytesOf(Guid("2EBE0275-6458-4AF9-91ED-D3F4EDB100AA")));
    Append(section, ElementBytes(contents));
    core.AddVolume().AddFile(Guid("A59A0056-3341-44B5-9C9C-6D76F7673817"),
                             {{EFI_SECTION_FREEFORM_SUBTYPE_GUID, Bytes(20)},
                              {EFI_SECTION_FREEFORM_SUBTYPE_GUID, section}});
  }

  ConsoleControlProtocol control = {.SetMode = AcceptMode};
  host::Core core;
  host::TextScreen& console = core.text_screen();
  const PostServicesProtocol& post = *PostServicesInterface();
};

TEST(PostScreen, IsDrawnOnceInWhateverOrderTheConsolesArrive) {
  std::array order = {0, 1, 2, 3};
  do {
    PostScreenRig rig(true);
    host::Handles& handles = rig.core.handles();
    EFI_SYSTEM_TABLE& system = SystemTable();
    const EFI_HANDLE input_handle = system.ConsoleInHandle;
    auto* const keyboard = std::exchange(system.ConIn, nullptr);
    const EFI_GUID protocols[] = {EFI_GRAPHICS_OUTPUT_PROTOCOL::kGuid,
                                  ConsoleControlProtocol::kGuid, keyboard->kGuid,
                                  rig.console.kGuid};
    handles.Install(&rig.control);
    std::vector<std::pair<EFI_HANDLE, void*>> withdrawn[4];
    for (const int i : order) {
      for (const EFI_HANDLE handle : handles.With(protocols[i])) {
        withdrawn[i].emplace_back(handle, handles.Find(handle, protocols[i]));
        handles.Install(EFI_GUID{static_cast<uint32_t>(i)}, nullptr, handle);  // keeps it alive
        handles.Uninstall(handle, &protocols[i], withdrawn[i].back().second);
      }
    }

    ASSERT_EQ(RegisterConsoleNotifies(), EFI_SUCCESS);
    for (const int i : order) {
      EXPECT_EQ(Calls(), i == 2 && order.back() == 2 ? "logo " : "");
      if (i == 2) system.ConIn = keyboard;
      for (const auto& [handle, found] : withdrawn[i]) handles.Install(protocols[i], found, handle);
    }
    EXPECT_EQ(Calls(), "logo after .");
    EnsurePostScreen();
    rig.core.events().Advance(1100ms);
    EXPECT_EQ(Calls(), "logo after ...");
    EXPECT_EQ(rig.core.display().Pixel(0, 0), kLogoColor) << "what the hook drew is gone";
    EXPECT_EQ(system.ConsoleInHandle, input_handle);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(PostScreen, WithoutConsoleControlTheSignOnStillShowsOnce) {
  PostScreenRig rig(false);
  RegisterConsoleNotifies();
  EnsurePostScreen();
  EnsurePostScreen();
  EXPECT_EQ(Calls(), "after .");
  EXPECT_TRUE(rig.console.Line(0).starts_with(kBanner));
  EXPECT_EQ(rig.console.Line(1), u"");
  EXPECT_EQ(rig.post.GetPostState(), 1u);
  EXPECT_EQ(TextScreenSize(), (TextSize{rig.console.columns(), rig.console.rows()}));
}

TEST(PostScreen, AKeyboardOnTheOutputHandleIsLookedForThere) {
  PostScreenRig rig(false);
  EFI_SYSTEM_TABLE& system = SystemTable();
  rig.core.handles().Install(system.ConIn, system.ConsoleOutHandle);
  ASSERT_EQ(RegisterConsoleNotifies(), EFI_SUCCESS);
  EnsurePostScreen();
  EXPECT_EQ(system.ConsoleInHandle, system.ConsoleOutHandle);
  EFI_SYSTEM_TABLE unsigned_table = system;
  unsigned_table.Hdr.CRC32 = 0;
  uint32_t crc = 0;
  BootServices().CalculateCrc32(&unsigned_table, system.Hdr.HeaderSize, &crc);
  EXPECT_EQ(system.Hdr.CRC32, crc);
}

TEST(PostScreen, TheTextScreenShrinksToTheConsoleInEachDirection) {
  // The console's mode 3 fills the display with cells of 8 x 19 pixels.
  const std::pair<host::Resolution, TextSize> cases[] = {{{1280, 600}, {128, 31}},
                                                         {{1000, 900}, {125, 40}}};
  for (const auto& [display, expected] : cases) {
    PostScreenRig rig(false, {display});
    SystemTable().ConOut->SetMode(SystemTable().ConOut, 3);
    EnsurePostScreen();
    EXPECT_EQ(TextScreenSize(), expected) << display.width;
    EXPECT_TRUE(rig.console.Line(0).starts_with(kBanner)) << display.width;
  }
}

TEST(PostScreen, TheBoardsSignOnIsNotTakenOnTrust) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"$SGN$\2..Core %d.%02x\0Second\0"s, u"Core 1.00|Second"},
      {"$SGN$\2..%s%g%x %x %x<%x>\0no end"s, u"1 2026 <>|"},
      {"$SGN$\1..Old\0\0"s, u"|"},
      {"$SG"s, u"|"},
  };
  for (const auto& [contents, lines] : cases) {
    PostScreenRig rig(false);
    rig.AddSignOn(contents);
    EnsurePostScreen();
    EXPECT_EQ(rig.console.Line(0) + u"|" + rig.console.Line(1), lines);
  }
}

TEST(PostServices, MessagesWaitBehindTheLogo) {
  PostScreenRig rig(true);
  EnsurePostScreen();
  EXPECT_EQ(rig.post.GetPostState(), 2u);
  EXPECT_EQ(rig.post.PostMessage(u"Memory test"), EFI_SUCCESS);
  EXPECT_EQ(rig.post.PostMessageEx(u"never", 0), EFI_UNSUPPORTED);
  EXPECT_EQ(rig.post.SetPostAttribute(0x0E), EFI_SUCCESS);
  EXPECT_EQ(rig.post.PostMessageEx(u"OK", 1), EFI_SUCCESS);
  EXPECT_EQ(rig.console.transcript(), u"");

  EXPECT_EQ(rig.post.SwitchToPostScreen(), EFI_SUCCESS);
  EXPECT_TRUE(rig.console.Line(0).starts_with(kBanner));
  EXPECT_EQ(rig.console.Line(1) + u"|" + rig.console.Line(2), u"Memory test|OK");
  EXPECT_EQ(rig.console.At(0, 2).attribute, 0x0E);
  uint64_t column = 0, row = 0;
  EXPECT_EQ(rig.post.SetPostCursor(rig.console.columns(), 0), EFI_UNSUPPORTED);
  EXPECT_EQ(rig.post.GetPostCursor(&column, &row), EFI_SUCCESS);
  EXPECT_EQ(std::pair(column, row), std::pair(2ul, 2ul));

  EXPECT_EQ(rig.post.SwitchToPostScreen(), EFI_UNSUPPORTED);
  EXPECT_EQ(std::ranges::count(rig.core.handles().installed(), kPostScreenSwitchEventGuid), 2);
}

TEST(PostServices, RefuseWhenTheScreenIsNotTheirs) {
  PostScreenRig rig(true);
  EnsurePostScreen();
  uint16_t choice = 0;
  EXPECT_EQ(rig.post.PostSelectionMenu(nullptr, 0, 0, nullptr, 0, &choice), EFI_NOT_READY);
  EXPECT_EQ(rig.post.RejectPostCall(), EFI_UNSUPPORTED);

  auto* const console = std::exchange(SystemTable().ConOut, nullptr);
  EXPECT_EQ(rig.post.PostMessage(u"x"), EFI_NOT_READY);
  EXPECT_EQ(rig.post.PostMessageBox(u"x", u"x", 1, nullptr), EFI_NOT_READY);
  SystemTable().ConOut = console;
  Post().post_messages_enabled = false;
  EXPECT_EQ(rig.post.PostMessage(u"x"), EFI_UNSUPPORTED);
  EXPECT_EQ(rig.post.SwitchToPostScreen(), EFI_UNSUPPORTED);
}

TEST(PostServices, DrawOnTheLogoScreen) {
  PostScreenRig rig(true);
  EXPECT_EQ(rig.post.InitPostProgressBar(100, 700, 100, 10, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(rig.post.InitPostProgressBar(100, 700, 100, 10, 3), EFI_UNSUPPORTED);
  EnsurePostScreen();
  host::Display& display = rig.core.display();
  const auto grey_pixels = [&] {
    return std::ranges::count(std::views::iota(0, 1024) | std::views::transform([&](int x) {
                                return display.Pixel(x, 705);
                              }),
                              0xC0C0C0u);
  };
  EXPECT_EQ(grey_pixels(), 33 + 2);
  for (int i = 0; i < 5; ++i) rig.post.StepPostProgressBar();
  EXPECT_EQ(grey_pixels(), 99);

  EXPECT_EQ(rig.post.DrawQuietBootText(u"Hi", 10, 10, 4, kWhite, 0x000080), EFI_SUCCESS);
  const host::BltRecord text = display.blts().back();
  EXPECT_EQ(std::tuple(text.x, text.y, text.width, text.height), std::tuple(998u, 739u, 16u, 19u));
  EXPECT_EQ(display.Pixel(998, 739), 0x000080u);
}

}  // namespace
}  // namespace parlen
