/*
 * Drives the setup screens with key presses on a simulated machine to check how settings profiles
 * are saved and loaded, both in numbered slots kept as firmware variables and in files on a USB
 * stick. The tests enter Setup, change the browser's working copies, run an item on the Tools tab
 * and answer its dialogs, then look at the stored bytes and the working copies again. Num Lock
 * stands for the settings a profile carries, and the password bytes for what it must leave alone.
 */
#include "board/profiles.h"

#include <numeric>

#include "boot/access.h"
#include "browser/variable_cache.h"
#include "host/disk.h"
#include "platform/text.h"
#include "tests/support/setup_machine.h"

namespace parlen::test {
namespace {

using namespace std::chrono_literals;

constexpr size_t kNumLock = offsetof(parlen::Setup, num_lock);
// Serves as a length: the passwords are taken as the bytes of the engine's variable ahead of
// quiet_boot.
constexpr size_t kPasswords = offsetof(VyxParlenSetup, quiet_boot);

class ProfilesTest : public SetupMachine {
 protected:
  // The stick is added before a test body runs, so it is already there when Setup starts.
  ProfilesTest() : stick_(machine_.AddDisk(host::DiskKind::kUsb)) {}

  // The working copies, as the browser holds them.
  uint8_t NumLock() {
    uint8_t value = 0;
    machine_.Run([&] { value = GetCachedVariable(variable_index::kSetup)[kNumLock]; });
    return value;
  }
  void SetNumLock(uint8_t value) {
    machine_.Run([&] { CopyVariableRegion(variable_index::kSetup, kNumLock, BytesOf(value)); });
  }
  Bytes Passwords() {
    Bytes passwords;
    machine_.Run([&] {
      passwords = GetCachedVariable(variable_index::kSetupEngine);
      passwords.resize(kPasswords);
    });
    return passwords;
  }
  void SetPasswords(uint8_t fill) {
    machine_.Run(
        [&] { CopyVariableRegion(variable_index::kSetupEngine, 0, Bytes(kPasswords, fill)); });
  }

  void Run(std::u16string_view item) {
    GoToItem(item);
    machine_.Press(keys::kEnter);
    machine_.RunFor(1s);
  }
  void Answer(std::u16string_view shown, std::initializer_list<host::Key> keys) {
    // A missing dialog is reported but does not stop the test: the keys are pressed anyway, so
    // later failures may follow from this one.
    EXPECT_TRUE(WaitForText(machine_, shown)) << testing::PrintToString(std::u16string(shown));
    machine_.Press(keys);
    machine_.RunFor(500ms);
  }
  // In the file dialog: the disk popup, its first disk, and the name box.
  void TypeFileName(std::u16string_view name) {
    EXPECT_TRUE(WaitForText(machine_, u"File description"));
    machine_.Press({keys::kEnter, keys::kEnter, keys::kTab});
    // The name goes in without an extension; MINE ends up as MINE.BIN.
    machine_.Type(name);
    machine_.Press(keys::kEnter);
    machine_.RunFor(500ms);
  }

  host::Disk& stick_;
};

TEST_F(ProfilesTest, ASlotKeepsTheSettingsButNotThePasswords) {
  EnterSetup();
  GoToTab(u"Tools");
  SetNumLock(0);
  SetPasswords(0x5A);
  Run(u"Save Profile 3");
  Answer(u"User Default 3", {keys::kEnter});

  // Slots count from 1 on the screen but from 0 in the variable names, so Profile 3 is stored
  // under 02.
  const auto blob = machine_.variables().Get(u"HLV_USER_DEF02", kBoardVariableGuid);
  ASSERT_TRUE(blob);
  const auto name = machine_.variables().Get(u"HLV_USER_DEF_NAME02", kBoardVariableGuid);
  ASSERT_TRUE(name);
  // The name is stored padded: 42 bytes are 21 UTF-16 units, of which this text fills 14.
  EXPECT_EQ(name->size(), 42u);
  EXPECT_EQ(TextFromBytes(*name), u"User Default 3");
  // Setup, UsbSupport and then the engine's variable, each after its size.
  const size_t engine = 4 + sizeof(parlen::Setup) + 4 + sizeof(UsbSupport) + 4;
  // Proves the computed offset before the bytes behind it are read.
  ASSERT_EQ(Load<uint32_t>(*blob, engine - 4), sizeof(VyxParlenSetup));
  EXPECT_EQ(Bytes(blob->begin() + engine, blob->begin() + engine + kPasswords),
            Bytes(kPasswords, 0));
  EXPECT_EQ((*blob)[4 + kNumLock], 0);
  EXPECT_EQ(blob->size(), engine + sizeof(VyxParlenSetup) + 4 + sizeof(ChipsetSetup) + 4 + 16);

  // Both values now differ from those at the time of saving. The load must bring Num Lock back to
  // 0, while the passwords must stay 0x77 and become neither 0x5A nor the zeros held in the blob.
  SetNumLock(1);
  SetPasswords(0x77);
  Run(u"Load Profile 3");
  Answer(u"[ User Default 3 ] has been restored.", {keys::kEnter});
  EXPECT_EQ(NumLock(), 0);
  EXPECT_EQ(Passwords(), Bytes(kPasswords, 0x77));

  // A slot without a name has nothing to load; saving it proposes its own number.
  Run(u"Load Profile 4");
  EXPECT_FALSE(Shows(u"has been restored."));
  Run(u"Save Profile 4");
  // Leaving the name prompt with Escape must store nothing.
  Answer(u"User Default 4", {keys::kEscape});
  EXPECT_FALSE(machine_.variables().Get(u"HLV_USER_DEF03", kBoardVariableGuid));
}

TEST_F(ProfilesTest, AFileOfThisBoardComesBackAndNoBadFileChangesASetting) {
  stick_.AddFile(u"\\NOTES.TXT", Bytes(100));
  EnterSetup();
  GoToTab(u"Tools");
  SetNumLock(0);
  Run(u"Save Profile to Disk");
  TypeFileName(u"MINE");
  Answer(u"User Default", {keys::kEnter});
  Answer(u"Profile saved.", {keys::kEnter});

  const auto file = stick_.FileContent(u"MINE.BIN");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 61525u);
  // The bytes of a valid file add up to a multiple of 256; the altered copies below are built
  // around this rule.
  EXPECT_EQ(std::accumulate(file->begin(), file->end(), 0u) % 256, 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->data())), "PARLEN-VB1");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->data() + 32)), "3.10");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->data() + 64)), "User Default");

  // Saving again under the name asks first; No keeps the file.
  Run(u"Save Profile to Disk");
  TypeFileName(u"MINE");
  // Enter alone takes the preselected No; pressing Left first moves to Yes.
  Answer(u"File already exists, overwrite?", {keys::kEnter});
  machine_.Press(keys::kEscape);
  EXPECT_EQ(stick_.FileContent(u"MINE.BIN"), file);

  // Yes on a read-only file: the write succeeds, but the file cannot be put in its place.
  stick_.SetAttributes(u"\\MINE.BIN", EFI_FILE_READ_ONLY);
  Run(u"Save Profile to Disk");
  TypeFileName(u"MINE");
  Answer(u"File already exists, overwrite?", {keys::kLeft, keys::kEnter});
  Answer(u"User Default", {keys::kEnter});
  EXPECT_FALSE(Shows(u"Profile saved."));
  Answer(u"Failed to save, please try again.", {keys::kEnter});
  EXPECT_TRUE(Shows(u"File description"));  // The dialog stays for another try.
  machine_.Press(keys::kEscape);
  EXPECT_EQ(stick_.FileContent(u"MINE.BIN"), file);
  // The failed attempt must not leave a half-finished file beside the original either.
  EXPECT_EQ(stick_.FilePaths(), (std::vector<std::u16string>{u"\\MINE.BIN", u"\\NOTES.TXT"}));

  Bytes damaged = *file;
  // Flipping the lowest bit moves the sum by one, so it is no longer a multiple of 256.
  damaged[1000] ^= 1;
  Bytes foreign = *file;
  foreign[0] = 'X';
  foreign[85] += 1;  // A Setup of another size.
  // Takes back what the two edits above added, 8 for P to X and 1 for the size, so the sum still
  // fits and the refusal has to come from another check.
  foreign[57] -= 'X' - 'P' + 1;
  stick_.AddFile(u"\\BAD.BIN", damaged);
  stick_.AddFile(u"\\CUT.BIN", Bytes(file->begin(), file->begin() + 600));
  // No bytes add up to 0, so the sum alone would let this file pass.
  stick_.AddFile(u"\\EMPTY.BIN", {});
  Bytes huge = *file;  // Longer than any blob's size can say, though its sum is right.
  // Grows the file from 61525 to 65621 bytes with zeros, which leave the sum as it was.
  huge.resize(85 + 65'536);
  stick_.AddFile(u"\\FOREIGN.BIN", foreign);
  stick_.AddFile(u"\\HIDDEN.BIN", *file);
  stick_.SetAttributes(u"\\HIDDEN.BIN", EFI_FILE_HIDDEN);
  // The saved file holds 0, so loading its settings from an altered copy would show.
  SetNumLock(1);

  Run(u"Load Profile from Disk");
  ASSERT_TRUE(WaitForText(machine_, u"File description"));
  machine_.Press({keys::kEnter, keys::kEnter});
  machine_.RunFor(1s);
  EXPECT_TRUE(Shows(u"MINE.BIN"));
  // A foreign profile is left out of the list, yet it can still be typed by name, as the loop
  // below does.
  for (const char16_t* hidden : {u"FOREIGN.BIN", u"NOTES.TXT", u"HIDDEN.BIN", u"EMPTY.BIN"}) {
    EXPECT_FALSE(Shows(hidden)) << testing::PrintToString(std::u16string(hidden));
  }
  machine_.Press(keys::kEscape);

  stick_.AddFile(u"\\HUGE.BIN", huge);
  for (const char16_t* name : {u"BAD", u"CUT", u"EMPTY", u"HUGE", u"FOREIGN"}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(name)));
    Run(u"Load Profile from Disk");
    TypeFileName(name);
    // With its sum intact, the foreign file gets as far as the question and fails afterwards; the
    // others are refused before it is asked.
    if (std::u16string_view(name) == u"FOREIGN") {
      Answer(u"Restore the profile", {keys::kLeft, keys::kEnter});
      Answer(u"Failed to restore", {keys::kEnter});
    } else {
      Answer(u"File Corrupted", {keys::kEnter});
    }
    // Closes the file dialog, which stays open after a failure, so that the next round starts from
    // the tab.
    machine_.Press(keys::kEscape);
    EXPECT_EQ(NumLock(), 1);
  }

  Run(u"Load Profile from Disk");
  TypeFileName(u"MINE");
  Answer(u"Restore the profile", {keys::kLeft, keys::kEnter});
  Answer(u"Profile successfuly restored.", {keys::kEnter});
  EXPECT_EQ(NumLock(), 0);
  // NumLock() reads only the working copy; this shows that the restored value also reaches the
  // stored variable.
  SaveAndReset();
  EXPECT_EQ(StoredSetup().num_lock, 0);
}

}  // namespace
}  // namespace parlen::test
