// The file browser: a disk button that drops down the volumes, the files of a folder, a pane that
// the owner fills for the selected file, a name box, and Save or Load beside Exit. It reads and
// writes no contents itself: it opens the file and hands it to the owner.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls/button.h"
#include "ui/controls/edit_buffer.h"
#include "ui/controls/edit_view.h"
#include "ui/dialogs/file_browser_model.h"
#include "ui/dialogs/selection_list.h"

namespace parlen {

struct FileBrowserCallbacks {
  // After each reading of a folder; it may drop entries, such as files that do not suit.
  std::function<void(const File& folder, std::vector<FileInfo>& entries)> on_folder_read;
  // The lines of the description pane for the selected entry.
  std::function<std::vector<std::u16string>(const File& folder, const FileInfo& entry)> describe;
  // Writes the file, which is new and empty; it takes the chosen name only after a success, so
  // an error leaves an older file of that name as it was.
  std::function<EFI_STATUS(const File& file)> on_save;
  std::function<EFI_STATUS(const File& file)> on_load;
};

enum class BrowserMode { kLoad, kSave };

// Where the parts go, for 1024 x 768 and for the 1920-wide canvases.
struct FileBrowserLayout {
  int panel_top;
  Size panel_inner;
  int panel_border;
  int margin;
  int disk_button_top;
  int disk_button_height;
  int disk_text_x;
  int pane_top;
  int files_pane_width;
  int description_pane_width;
  int pane_header_height;
  int pane_body_height;
  int pane_footer_height;
  int list_margin;
  int list_indent;
  Size name_box;
  int popup_top_margin;
  int popup_bottom_margin;
  int popup_side_margin;
  int icon_cell_width;
  // Of the disk button's text only the height counts: it centres the text.
  FontSize disk_text_font;
  FontSize popup_font;
  FontSize pane_title_font;
  FontSize file_font;
  FontSize description_font;
  FontSize name_font;  // The label, and the room between it and the box.
  bool large;
};

class FileBrowserDialog final : public ControlBase {
 public:
  enum class Focus { kDiskButton = 1, kFileList = 2, kNameBox = 5, kActionButton = 6, kExit = 7 };

  // Message boxes take `message_title` (one of the driver's strings) as their title, if not 0.
  FileBrowserDialog(BrowserMode mode, std::u16string pattern, FileBrowserCallbacks callbacks,
                    EFI_STRING_ID message_title = 0);

  // After Exit, or a save or load that succeeded.
  bool done() const { return done_; }
  const FileBrowserModel& model() const { return model_; }
  Focus focus() const { return focus_; }
  std::u16string_view name() const { return name_.text(); }
  const SelectionList& file_list() const { return files_; }
  const SelectionList& description() const { return description_; }
  std::u16string_view disk_text() const { return disk_text_; }

  // What the disk popup does with its choice. The browser changes only when the volume opens.
  EFI_STATUS ChooseVolume(const Volume& volume);

  EFI_STATUS SetFocus(bool) override { return EFI_SUCCESS; }
  EFI_STATUS Draw() override;
  // EFI_ABORTED for Esc.
  EFI_STATUS HandleAction(ActionRecord& action) override;

 private:
  void Build();
  void BuildPanel();
  void BuildButtons();
  void BuildDiskButton();
  void BuildPane(Layer& pane, Rect rect, Color header_top, EFI_STRING_ID title);
  void BuildList(SelectionList& list, Rect pane, FontSize font, bool icons);
  void FillList(SelectionList& list, std::vector<ListItem> items) const;
  Rect ButtonBand() const;
  Rect NameField() const;

  EFI_STATUS HandleKey(ActionRecord& action);
  EFI_STATUS HandleNameKey(ActionRecord& action);
  EFI_STATUS HandlePointer(ActionRecord& action);
  EFI_STATUS OfferToFileList(ActionRecord& action);
  bool IsPointerOnSelectedRow(const ActionRecord& action) const;
  void MoveFocus(Focus focus);
  void SetNameFocus(bool focused);

  void OnDiskButton();
  void RunDiskPopup(const std::vector<Volume>& volumes);
  void ReadFolder();
  void RefreshFileList();
  void OnSelectionChanged();
  void OpenSelectedEntry(size_t index);
  void OnSaveLoadButton();
  EFI_STATUS Save(std::u16string_view typed);
  EFI_STATUS Load(std::u16string_view typed);
  void Tell(EFI_STRING_ID text) const;

  BrowserMode mode_;
  FileBrowserCallbacks callbacks_;
  EFI_STRING_ID message_title_;
  const FileBrowserLayout& layout_;
  FileBrowserModel model_;
  Rect panel_rect_;
  bool built_ = false;
  bool done_ = false;
  Focus focus_ = Focus::kDiskButton;

  Layer panel_;
  Layer files_pane_;
  Layer description_pane_;
  SelectionList files_;
  std::optional<size_t> accepted_;  // The row that the file list took, until it is acted on.
  SelectionList description_;
  Button disk_button_;
  Button action_button_;
  Button exit_button_;
  std::u16string disk_text_;
  EditBuffer name_;
  EditView name_view_{name_, EditView::Look::kPlain};
  bool name_focused_ = false;
};

}  // namespace parlen
