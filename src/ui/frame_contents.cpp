/*
 * Turns a page's control records into control objects and hands them to the page's frames, which
 * own them from then on. The main frame is filled record by record: a table maps the kind to a
 * class, the object is initialised, and the frame adopts it only if that worked. A language
 * question gets no row; it is stored in the UI state, from which the language frame builds its
 * selector. That frame stays empty if it is filled while nothing is stored, so the question has to
 * be met first.
 */
#include "ui/frame_contents.h"

#include "browser/question.h"
#include "browser/setup_tables.h"
#include "graphics/screen.h"
#include "platform/hii_strings.h"
#include "platform/languages.h"
#include "resources/string_ids.h"
#include "ui/controls/command_controls.h"
#include "ui/controls/date_time_item.h"
#include "ui/controls/language_selector.h"
#include "ui/controls/memo_control.h"
#include "ui/controls/numeric_control.h"
#include "ui/controls/option_control.h"
#include "ui/controls/ordered_list_control.h"
#include "ui/controls/page_tabs_control.h"
#include "ui/controls/password_control.h"
#include "ui/controls/rtc_alarm_item.h"
#include "ui/controls/string_control.h"
#include "ui/controls/submenu_control.h"
#include "ui/controls/text_control.h"
#include "ui/dynamic_lists.h"

namespace parlen {
namespace {

constexpr std::u16string_view kLanguagePrompt = u"System Language";

// A type of its own, so that UiState keeps it apart from other state.
struct LanguageQuestion {
  std::optional<ControlInfo> info;
};

template <typename Control>
Owned<ControlBase> Create() {
  return MakeOwned<Control>();
}

struct ControlClass {
  ControlKind kind;
  Owned<ControlBase> (*create)();
};

// AddControl takes the first row with the kind, so a second row for one kind would have no effect.
constexpr ControlClass kControlKindTable[] = {
    {ControlKind::kRef, Create<SubmenuControl>},
    {ControlKind::kLabel, Create<LabelControl>},
    {ControlKind::kText, Create<TextControl>},
    {ControlKind::kString, Create<StringControl>},
    {ControlKind::kOneOf, Create<OptionControl>},
    {ControlKind::kCheckbox, Create<OptionControl>},
    {ControlKind::kSubtitle, Create<MemoControl>},
    {ControlKind::kNumeric, Create<NumericControl>},
    {ControlKind::kOrderedList, Create<OrderedListControl>},
    {ControlKind::kPassword, Create<PasswordControl>},
    {ControlKind::kAction, Create<ActionControl>},
    {ControlKind::kResetButton, Create<ResetButtonControl>},
};

struct BuiltInItem {
  EFI_STRING_ID prompt;
  EFI_STRING_ID help;
};

// Page 0 shows these in place of its own controls.
constexpr BuiltInItem kMainPageItems[] = {
    {strings::kLoadFailSafeDefaults, strings::kLoadFailSafeDefaultsHelp},
    {strings::kLoadDefaultsTitle, strings::kLoadDefaultsHelp},
    {strings::kSaveAndLeaveTitle, strings::kSaveAndLeaveHelp},
    {strings::kDiscardAndExitTitle, strings::kDiscardAndExitHelp},
    {strings::kSaveAndExitTitle, strings::kSaveAndExitHelp},
    {strings::kDiscardAndResetTitle, strings::kDiscardAndResetHelp},
};

void AddLabelControl(Frame& frame, BuiltInItem item) {
  ControlInfo label =
      MakeControl(ControlKind::kLabel, OwnPackage(), MakeSubtitleOpcode(item.prompt));
  label.prompt = item.prompt;
  label.help = item.help;
  AddControl(frame, label);
}

// The status of AddControl is ignored: a record that yields no control is left out and the rest
// still get built.
void BuildFrameControls(Frame& frame) {
  for (size_t index = 0; const ControlRecord* record = GetPageControl(frame.page(), index);
       ++index) {
    AddControl(frame, *record);
  }
  if (frame.page() != kMainPage) return;
  // The records of page 0 were run through AddControl all the same, which picks up a language
  // question among them; only the rows are dropped here.
  frame.Clear();
  for (const BuiltInItem item : kMainPageItems) AddLabelControl(frame, item);
}

void AddHelpMemo(Frame& frame) {
  const LayoutMetrics& layout = Layout();
  // Adopt spreads the memo over the whole frame, so the inset rectangle must be set after it.
  frame.Adopt(MakeOwned<MemoControl>())
      .SetRect({frame.rect().x + layout.help_text_inset, layout.help_text_top,
                frame.rect().width - 2 * layout.help_text_inset, layout.help_text_height});
}

void CreateTopBarLanguageSelector(Frame& frame) {
  if (!LanguageQuestionInfo()) return;
  Owned<ControlBase> selector = MakeOwned<LanguageSelector>();
  if (!Failed(selector->Initialize(*LanguageQuestionInfo()))) frame.Adopt(std::move(selector));
}

}  // namespace

void AddFrameControlByType(Frame& frame) {
  if (frame.type() == FrameType::kMain) BuildFrameControls(frame);
  if (frame.type() == FrameType::kTabBar) frame.Adopt(MakeOwned<PageTabsControl>(frame.page()));
  if (frame.type() == FrameType::kHelp) AddHelpMemo(frame);
  if (frame.type() == FrameType::kDateTime) frame.Adopt(MakeOwned<DateTimeItem>());
  if (frame.type() == FrameType::kLanguage) CreateTopBarLanguageSelector(frame);
}

EFI_STATUS AddControl(Frame& frame, const ControlInfo& info) {
  // The prompt is fetched in the default language whatever language is in use, so the comparison
  // below does not depend on the current one.
  const std::u16string english_prompt =
      IsQuestion(info.opcode) ? GetHiiString(info.handle, info.prompt, kDefaultLanguage) : u"";
  if (english_prompt == kLanguagePrompt) {
    // Only the first list that could be built is kept; the question gets no row even if building
    // it failed.
    if (!LanguageQuestionInfo()) LanguageQuestionInfo() = BuildLanguageList(info);
    return EFI_UNSUPPORTED;
  }
  if (RtcAlarmItem::MergeRtcAlarmControl(frame, info, english_prompt)) return EFI_UNSUPPORTED;
  for (const ControlClass& row : kControlKindTable) {
    if (row.kind != info.kind) continue;
    Owned<ControlBase> control = row.create();
    const EFI_STATUS status = control->Initialize(info);
    // A control that failed to initialise is destroyed with its owner on return and never becomes
    // a row.
    if (!Failed(status)) frame.Adopt(std::move(control));
    return status;
  }
  return EFI_UNSUPPORTED;
}

std::optional<ControlInfo>& LanguageQuestionInfo() { return UiState<LanguageQuestion>().info; }

}  // namespace parlen
