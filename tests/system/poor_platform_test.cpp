// The firmware lacks a service, a file or memory: each in turn.
#include "platform/print.h"
#include "platform/text.h"
#include "resources/file_guids.h"
#include "tests/system/dice.h"
#include "tests/system/furnished_machine.h"
#include "uefi/vendor/board_hardware.h"
#include "uefi/vendor/post_services.h"
#include "ui/application.h"

namespace parlen::test {
namespace {

using namespace std::chrono_literals;

constexpr ifr::Store kFanStore{
    .id = 2, .guid = kTestFormSetGuid, .name = "Fan", .size = 4, .attributes = kStoredBootVariable};

// Without one of these the machine need not get there, but must still not crash.
constexpr EFI_GUID kNeededToBoot[] = {
    EFI_BDS_ARCH_PROTOCOL::kGuid,           EFI_FIRMWARE_VOLUME2_PROTOCOL::kGuid,
    EFI_LOADED_IMAGE_PROTOCOL::kGuid,       EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::kGuid,
    EFI_HII_STRING_PROTOCOL::kGuid,         EFI_HII_FONT_PROTOCOL::kGuid,
    EFI_HII_CONFIG_ROUTING_PROTOCOL::kGuid, PostServicesProtocol::kGuid};
// Without one of these the loader must still be reached, but setup need not open.
constexpr EFI_GUID kNeededForSetup[] = {
    EFI_DEVICE_PATH_PROTOCOL::kGuid, EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL::kGuid,
    EFI_GRAPHICS_OUTPUT_PROTOCOL::kGuid, KeyCodeProtocol::kGuid};
// The test's own form driver needs the first. Without the second the driver uses the real ports.
constexpr EFI_GUID kNeededByTheTest[] = {EFI_HII_DATABASE_PROTOCOL::kGuid,
                                         BoardHardwareProtocol::kGuid};

// Data1 alone, as eight hexadecimal digits: enough to recognise a GUID in a trace, though two with
// the same first field look alike.
std::string TextOf(const EFI_GUID& guid) {
  return UnicodeToAscii(UnicodeSPrint(u"%08X", guid.Data1));
}

bool IsAmong(const EFI_GUID& guid, std::span<const EFI_GUID> guids) {
  return std::find(guids.begin(), guids.end(), guid) != guids.end();
}

class PoorPlatform : public FurnishedMachine {
 protected:
  PoorPlatform() {
    using namespace ifr;
    const Ifr options = {Option(text_(u"One"), 1), Option(text_(u"Two"), 2)};
    AddForm({OneOf({1, text_(u"Fan"), 0, kFanStore.At(0), kInteractive}, {options, Default(1)}),
             String({2, text_(u"Name"), 0, kTestStore.At(0), kInteractive}, {0, 8}),
             OrderedList({3, text_(u"Order"), 0, kTestStore.At(16)}, 2, options),
             Password({4, text_(u"Key"), 0, kTestStore.At(32)}, {1, 8})},
            EfiVarStore(kFanStore));
    // Each start arms the failure anew from the current value of failing_, so a test sets the
    // number first and then starts the machine. It is 0 here and in the counting run, where
    // nothing is to fail.
    machine_.AddDriver([this](host::Core& core) { core.pool().FailAllocation(failing_); });
    // The form's only question in this store is at offset 0 and has option 2 chosen, not the
    // default 1. The 7 at the end lies outside it, so a save that rebuilt the bytes from the
    // questions alone would show up in ExpectSettingsKept.
    nvram().Set(u"Fan", kTestFormSetGuid, Bytes{2, 0, 0, 7}, kFanStore.attributes);
    FillBootSlots();
    ChangeSetup([](Setup& setup) { setup.boot_picker = true; });
    machine_.PowerOn([] {});
    CopyBytes(driver_->storage, TerminatedBytes(u"Name"));
    // The reverse of the order in which the form lists its options, so a list that was reset to
    // that order would differ.
    parlen::Store(driver_->storage, 16, std::array<uint8_t, 2>{2, 1});
    driver_storage_ = driver_->storage;
    // A first tour with nothing missing proves that the route meets its boxes. Later tours do not
    // check the number, since a box may rightly fail to open when something is lacking.
    EXPECT_TRUE(Tour());
    EXPECT_EQ(boxes_, 8) << "the tour has lost its way";
    // Taken after the tour, so that what a first start and a first save add is already part of
    // what later runs are compared with.
    sound_ = nvram().NonVolatile();
  }

  void CountAndCloseBox() {
    boxes_ += BoxIsOpen();
    CloseBoxes();
  }

  void OpenAndClose(host::Key key) {
    if (!InSetup()) return;
    machine_.Press(key);
    CountAndCloseBox();
  }

  // Shows one of everything, changes nothing, and saves. False when setup does not open.
  bool Tour() {
    if (!ReachSetup()) return false;
    machine_.MoveMouse(500, 400);
    OpenAndClose(keys::F(1));
    OpenAndClose(keys::F(12));
    for (const FrameType type : {FrameType::kLanguage, FrameType::kDateTime}) {
      if (!InSetup()) break;
      const Rect area = CurrentSetupPage()->frame(type).rect();
      machine_.Click(area.x + area.width / 2, area.y + area.height / 2);
      CountAndCloseBox();
    }
    if (ReachTab(setup_layout::kBootForm)) OpenAndClose(keys::kEnter);
    if (ReachTab(setup_layout::kAdvancedForm)) VisitTestForm();
    if (InSetup()) machine_.Press(keys::F(10));
    // If the question did not open, Enter would act on the current item instead.
    if (InSetup() && BoxIsOpen()) machine_.Press(keys::kEnter);
    return true;
  }

  bool BootThroughMenuAndPicker() {
    machine_.PowerOn();
    for (const host::Key key :
         {keys::F(11), keys::kDown, keys::kEscape, keys::kRight, keys::kEnter}) {
      // The loader returns at the next key, so a key pressed after it has started would end it,
      // and the wait below could miss it.
      if (!in_loader_) machine_.Press(key);
    }
    return machine_.RunUntil([this] { return in_loader_; }, 20s);
  }

  void VisitTestForm() {
    if (!FollowNextLink()) return;
    // One round for each of the form's four questions. It stops when another page shows, so that
    // no Enter lands on an item of the board.
    for (int row = 0; row < 4 && InSetup() && CurrentSetupPage()->handle() == text_.handle();
         ++row) {
      OpenAndClose(keys::kEnter);
      machine_.Press(keys::kDown);
    }
  }

  // The save at the end of each tour counts itself, and changes nothing else.
  void ExpectSettingsKept() {
    Variables now = nvram().NonVolatile();
    const auto counter = [](const host::Variable& variable) {
      return variable.name == u"SetUpdateCountVar";
    };
    std::erase_if(now, counter);
    Variables before = sound_;
    std::erase_if(before, counter);
    EXPECT_EQ(Differences(now, before), "");
    // The driver keeps these bytes in its own memory, where the comparison of variables cannot see
    // them.
    EXPECT_TRUE(driver_->storage == driver_storage_);
  }

  // Both ways are gone even where they need not succeed, because the calls stand before the `||`:
  // a crash or a hang would still show.
  void ExpectToWork(bool boots, bool has_setup) {
    Restore(sound_);
    EXPECT_TRUE(BootThroughMenuAndPicker() || !boots);
    EXPECT_TRUE(Tour() || !has_setup);
  }

  // Runs `use` once undisturbed to count the allocations, then again with one of them failing each
  // time. About kSamples are tried: 1000 allocations give a stride of 200, and with the default
  // seed numbers 200, 400, 600, 800 and 1000 fail.
  void FailEachAllocation(const std::function<void()>& use) {
    constexpr size_t kSamples = 5;
    Restore(sound_);
    use();
    const size_t allocations = machine_.core().pool().fallible_allocations();
    std::printf("%zu allocations\n", allocations);
    for (failing_ = 1; failing_ <= allocations; ++failing_) {
      if (!IsInSample(failing_, allocations / kSamples)) continue;
      SCOPED_TRACE(failing_);
      // Restore brings back variables only, so the driver's storage is reset separately.
      driver_->storage = driver_storage_;
      use();
      ExpectSettingsKept();
      Restore(sound_);
    }
  }

  int boxes_ = 0;
  size_t failing_ = 0;
  Variables sound_;
  Bytes driver_storage_;
};

TEST_F(PoorPlatform, EachServiceMayBeMissing) {
  host::Handles& handles = machine_.core().handles();
  std::vector<EFI_GUID> services;
  for (const EFI_GUID& guid : handles.installed()) {
    const std::vector<EFI_HANDLE> holders = handles.With(guid);
    // Some GUIDs are installed without an interface, or are on no handle any more. They only mark
    // that a point was reached and offer nothing to call, so they are passed over.
    const bool is_milestone = holders.empty() || !handles.Find(holders.front(), guid);
    // The same GUID can be installed many times, but is tried once. The list is complete before
    // the first trial, which switches off the machine whose handles it comes from.
    if (!is_milestone && !IsAmong(guid, services)) services.push_back(guid);
  }
  // Keeps the test from passing with hardly anything to try.
  ASSERT_GT(services.size(), 20u);
  for (size_t index = 0; index < services.size(); ++index) {
    const EFI_GUID& service = services[index];
    if (!IsInSample(index, 5) || IsAmong(service, kNeededByTheTest)) continue;
    SCOPED_TRACE(TextOf(service));
    machine_.options().missing_protocols = {service};
    const bool boots = !IsAmong(service, kNeededToBoot);
    // Setup cannot be demanded where even the boot is excused.
    ExpectToWork(boots, boots && !IsAmong(service, kNeededForSetup));
  }
}

TEST_F(PoorPlatform, EachFileMayBeMissing) {
  std::vector<EFI_GUID> pictures;
  for (const auto& file : host::Volume::Built().files()) {
    if (file.name != files::kSetupDriver && file.name != files::kFontPackage) {
      pictures.push_back(file.name);
    }
  }
  // All pictures at once, then the font alone; the loop adds single pictures. By default its
  // stride of 97 picks the indices 96, 193 and so on.
  std::vector<std::vector<EFI_GUID>> cases = {pictures, {files::kFontPackage}};
  for (size_t index = 0; index < pictures.size(); ++index) {
    if (IsInSample(index + 1, 97)) cases.push_back({pictures[index]});
  }
  for (const std::vector<EFI_GUID>& missing : cases) {
    // Most pictures come in two sizes.
    for (const host::Resolution screen : {host::Resolution{1024, 768}, {1920, 1080}}) {
      // Names only the last missing file, so the case without any pictures is labelled by the last
      // of them.
      SCOPED_TRACE(TextOf(missing.back()) + " at " + std::to_string(screen.width));
      // Replaces the options as a whole, so nothing stays missing from the case before. They count
      // from the next start, which ExpectToWork makes.
      machine_.options() = {.modes = {screen}, .missing_files = missing};
      ExpectToWork(true, true);
      ExpectSettingsKept();
    }
  }
}

TEST_F(PoorPlatform, EachAllocationOfAVisitToSetupMayFail) {
  FailEachAllocation([this] { Tour(); });
}

TEST_F(PoorPlatform, EachAllocationOfABootMayFail) {
  FailEachAllocation([this] { BootThroughMenuAndPicker(); });
}

TEST_F(PoorPlatform, NoFailedAllocationOpensTheWayPastThePassword) {
  SetPasswords();
  // The constructor's copy has no passwords, and Restore would put that one back and leave nothing
  // to get past.
  sound_ = nvram().NonVolatile();
  // ReachSetup closes the prompts with Esc and never types a password, so arriving in setup or in
  // the loader means that the question was skipped.
  FailEachAllocation([this] { EXPECT_FALSE(ReachSetup() || in_loader_); });
}

}  // namespace
}  // namespace parlen::test
