#include "post/hot_key_poll.h"

#include <gtest/gtest.h>

#include "boot/flow_state.h"
#include "host/fault.h"
#include "post/post_services.h"
#include "tests/support/ui_rig.h"
#include "uefi/services.h"

namespace parlen {
namespace {

using namespace std::chrono_literals;
namespace keys = host::keys;

// The poll as its timer runs it, at callback priority.
void PollFromTheTimer() {
  const EFI_TPL priority = BootServices().RaiseTPL(TPL_CALLBACK);
  PollPostHotKeys();
  BootServices().RestoreTPL(priority);
}

// Another driver's boxes come before the boot flow, while the hot-key poll still runs from its
// timer. Each key here is followed at once by a poll, as when the timer comes before the box
// has read the key.
class HotKeyPollTest : public testing::Test {
 protected:
  HotKeyPollTest() { rig.events().SetLimit(rig.events().now() + 60s); }

  void PressThenPoll(const std::vector<host::Key>& keys) {
    for (const host::Key key : keys) {
      rig.Then([this, key] {
        rig.keyboard().Press(key);
        PollFromTheTimer();
      });
    }
  }

  UiRig rig;
  const PostServicesProtocol& post = *PostServicesInterface();
};

TEST_F(HotKeyPollTest, KeysTypedIntoAnotherDriversBoxAreTheBoxs) {
  PressThenPoll({keys::kLeft, keys::kEnter});
  uint8_t choice = 9;
  EXPECT_EQ(post.PostMessageBox(u"Storage", u"Rebuild the array now?", 7, &choice), EFI_SUCCESS);
  EXPECT_EQ(choice, 0);

  // The setup key ends a box that any key ends, and asks for no setup.
  PressThenPoll({keys::kDelete});
  EXPECT_EQ(post.PostMessageBoxEx(u"Storage", u"The array needs a check.", u"", 0, 0, nullptr, 0,
                                  nullptr, 0, nullptr, nullptr),
            EFI_SUCCESS);
  EXPECT_FALSE(Flow().enter_setup_requested);

  // A progress box holds the keys from its creation to its close, between the updates as well.
  void* box = nullptr;
  PostKey key{};
  ASSERT_EQ(post.PostProgressBox(PostProgressOperation::kCreate, u"Storage", u"Rebuilding", u"", 0,
                                 &box, &key),
            EFI_SUCCESS);
  PressThenPoll({keys::F(11), keys::kEscape});
  std::vector<uint16_t> read;
  while (key.Key.ScanCode != SCAN_ESC) {
    key = {};
    ASSERT_EQ(post.PostProgressBox(PostProgressOperation::kUpdate, nullptr, nullptr, nullptr, 50,
                                   &box, &key),
              EFI_SUCCESS);
    if (key.Key.ScanCode != SCAN_NULL) read.push_back(key.Key.ScanCode);
  }
  post.PostProgressBox(PostProgressOperation::kClose, nullptr, nullptr, nullptr, 0, &box, nullptr);
  EXPECT_EQ(read, (std::vector<uint16_t>{SCAN_F11, SCAN_ESC}));
  EXPECT_EQ(Flow().chosen_boot_flow, BootFlow::kNormal);

  // Without a box the poll acts on the keys again.
  rig.keyboard().Press(keys::kDelete);
  PollFromTheTimer();
  EXPECT_TRUE(Flow().enter_setup_requested);
}

}  // namespace
}  // namespace parlen
