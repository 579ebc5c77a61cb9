// A form driver that does all that the UEFI standard lets it do, at random. Its forms hold every
// kind of question. In its callbacks it rewrites or withdraws them, changes and refuses values,
// shows boxes, and asks for saves and exits.
#pragma once

#include "tests/support/setup_machine.h"
#include "tests/system/dice.h"

namespace parlen::test {

class RestlessDriver {
 public:
  explicit RestlessDriver(uint64_t seed);

  // At every power-on.
  void Start();
  // As a driver does when its device comes, goes or changes.
  void ChangeForms();

  EFI_HII_HANDLE handle() const { return published_ ? text_.handle() : nullptr; }
  // What is saved through the driver; the rest of its settings are in the variable "Restless".
  const Bytes& storage() const { return driver_->storage; }

  // While set, the callbacks do nothing.
  bool calm = false;
  size_t rewrites_in_callbacks = 0;
  size_t saves_requested = 0;
  // Of those, the ones asked for before setup had a page: setup keeps them for its first page.
  size_t saves_requested_before_a_page = 0;

 private:
  ifr::Ifr Forms();
  ifr::Ifr Row(EFI_QUESTION_ID id);
  ifr::Ifr Item(EFI_QUESTION_ID id);
  ifr::Ifr Options(int count);
  EFI_STRING_ID AnyText() { return dice_.Pick(texts_); }
  EFI_STATUS OnCallback(const TestFormDriver::Call& call);
  void ShowBox();
  void ChangeWorkingCopy();

  Dice dice_;
  TestFormSet text_;
  std::vector<EFI_STRING_ID> texts_;
  std::unique_ptr<TestFormDriver> driver_;
  bool published_ = false;
};

}  // namespace parlen::test
