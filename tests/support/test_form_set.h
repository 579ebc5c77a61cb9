// A form set for tests, written with literal texts:
//
//   TestFormSet text;
//   text.Publish(FormSet(kGuid, text(u"Fans"), 0, Form(1, text(u"Fans"), Text(text(u"Hello")))));
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "virtual_board/ifr_builder.h"

namespace parlen {

class TestFormSet {
 public:
  // The id of an en-US string with this text.
  EFI_STRING_ID operator()(std::u16string_view text);

  // A further language, in which these English texts read otherwise and the rest stay English.
  // Published with the next Publish or Update.
  void Translate(std::string language, std::map<std::u16string, std::u16string> texts) {
    translations_.emplace_back(std::move(language), std::move(texts));
  }

  // With the forms, and the strings that have been asked for so far.
  Bytes PackageList(const virtual_board::ifr::Ifr& form_set) const;

  // These call the HII database, so they run as firmware code. They fail the test when it refuses.
  EFI_HII_HANDLE Publish(const virtual_board::ifr::Ifr& form_set, EFI_HANDLE driver = nullptr);
  void Update(const virtual_board::ifr::Ifr& form_set);
  void Remove();

  EFI_HII_HANDLE handle() const { return handle_; }

 private:
  std::vector<std::u16string> texts_{u"English"};
  std::vector<std::pair<std::string, std::map<std::u16string, std::u16string>>> translations_;
  EFI_HII_HANDLE handle_ = nullptr;
};

}  // namespace parlen
