// Stands in for the setup screen while it lives, and notes what the form engine asks of it.
#pragma once

#include <string>
#include <vector>

#include "browser/browser_view.h"

namespace parlen {

class FakeBrowserView : public BrowserView {
 public:
  FakeBrowserView() { InstallBrowserView(this); }
  ~FakeBrowserView() override { InstallBrowserView(nullptr); }

  bool Confirm(EFI_STRING_ID, EFI_STRING_ID text) override {
    questions.push_back(text);
    return agrees;
  }
  bool AskToProceed(EFI_STRING_ID title, EFI_STRING_ID text) override {
    return Confirm(title, text);
  }
  void ShowMessage(std::u16string_view title, std::u16string_view text) override {
    messages.push_back(std::u16string(title) + u": " + std::u16string(text));
  }
  std::optional<uint16_t> CurrentPage() const override { return page; }
  void PagesChanged(EFI_HII_HANDLE form_set) override { changed_form_sets.push_back(form_set); }
  void OpenPage(uint16_t number) override { page = number; }
  void ReturnToParentPage() override { ++returns_to_parent; }
  void RedrawEverything() override { ++redraws; }
  void Quit() override { quit = true; }

  bool agrees = true;
  std::optional<uint16_t> page;  // Nothing: there is no application.

  std::vector<EFI_STRING_ID> questions;
  std::vector<std::u16string> messages;
  std::vector<EFI_HII_HANDLE> changed_form_sets;
  int returns_to_parent = 0;
  int redraws = 0;
  bool quit = false;
};

}  // namespace parlen
