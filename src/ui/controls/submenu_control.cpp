#include "ui/controls/submenu_control.h"

#include <algorithm>

#include "browser/form_browser.h"
#include "browser/form_callbacks.h"
#include "browser/form_sets.h"
#include "browser/question.h"
#include "browser/setup_actions.h"
#include "browser/setup_tables.h"
#include "graphics/image_files.h"
#include "graphics/screen.h"
#include "graphics/text/formatted_text.h"
#include "platform/hii_strings.h"
#include "platform/languages.h"
#include "ui/application.h"
#include "ui/simple_layers.h"
#include "ui/special_links.h"
#include "ui/text_tags.h"

namespace parlen {
namespace {

constexpr int kIconLeft = 4;
constexpr int kIconRoom = 28;
constexpr int kTextGap = 8;

// The tags with which a help text asks for an icon, in the order of SubmenuIcons::tagged.
constexpr EFI_GUID kItemIconTable[] = {
    Guid("85D2220D-BE1B-428C-8189-02549689EC42"), Guid("B98CF0EE-CC74-43A2-BEE0-76057B02317C"),
    Guid("48624FD9-23C8-417F-A423-931511493C86"), Guid("0F9639D6-20B1-4AF4-9F69-4B67A54C1CF4"),
    Guid("6DEC678E-9AFF-4EDE-B1CC-B2BFF2825441"), Guid("717539BE-520A-4158-89D3-89E599AF47C5"),
    Guid("05DF2256-B0F7-439A-A3A1-60215CECC7F8"), Guid("D2EA26AD-D33D-4882-81CB-66B6FBA0E10D"),
    Guid("A662B0C2-2821-4483-8383-3C504EDD2FA2"), Guid("8AB56C7C-0A1A-46D8-9D99-C079AEB61466"),
    Guid("33AA2B9D-EA75-4D39-9A03-94051D93B333"), Guid("454837EF-BD48-4EF9-B31E-C3944BCE672A"),
    Guid("B6DB6DE8-92D9-4900-9C4B-42F41827D602"), Guid("B9DF8DED-A130-411C-9358-9A297FD88340"),
    Guid("2915AF7D-6426-48EB-9F65-7109F2313645"), Guid("48BCE565-91EF-4D61-BB2E-018988ECEA65"),
    Guid("9C5C3341-525B-40EA-A017-6CC55993FD8D"),
};
static_assert(std::size(kItemIconTable) == SubmenuIcons{}.tagged.size());

const EFI_GUID& FindItemIcon(std::u16string_view help) {
  const SubmenuIcons& icons = Layout().submenu_icons;
  const std::optional<EFI_GUID> item = GuidAfterTag(help, kItemTag);
  for (size_t index = 0; index < icons.tagged.size(); ++index) {
    if (item == kItemIconTable[index]) return icons.tagged[index];
  }
  return icons.interactive;
}

// The exit action that the link carries out, if it is one.
std::optional<ExitAction> FindExitAction(const ControlInfo& link) {
  const std::optional<SpecialCondition> condition = FindConditionOpcode(link);
  if (!condition || !(condition->item->flags & SpecialItem::kActByKind) ||
      condition->item->kind != SpecialKind::kExitAction) {
    return std::nullopt;
  }
  return static_cast<ExitAction>(condition->value);
}

const EFI_GUID& ExitActionIcon(ExitAction action) {
  const SubmenuIcons& icons = Layout().submenu_icons;
  const ExitActionIcons& own = icons.exit_actions;
  switch (action) {
    case ExitAction::kSave:
      return own.save;
    case ExitAction::kDiscard:
      return own.discard;
    case ExitAction::kSaveAndLeave:
    case ExitAction::kSaveAndExit:
      return own.save_and_leave;
    case ExitAction::kDiscardAndExit:
    case ExitAction::kDiscardAndReset:
      return own.discard_and_leave;
    case ExitAction::kLoadDefaults:
      return own.defaults;
    case ExitAction::kSaveUserDefaults:
      return own.save_user_defaults;
    case ExitAction::kRestoreUserDefaults:
      return own.restore_user_defaults;
  }
  return icons.exit_action;
}

// False when the link's driver refused it, or the current page does not have the link.
bool TellDriver(Application& application, const ControlInfo& link) {
  const EFI_STATUS status = RunQuestionCallback(link, EFI_BROWSER_ACTION_CHANGED);
  if (Failed(status) && status != EFI_UNSUPPORTED) {
    application.JumpToPage(link.page);
    return false;
  }
  if (link.destination_question != 0 &&
      application.current_page_number() == link.destination_page) {
    application.JumpToPage(link.destination_page, link.destination_question);  // If it was rebuilt.
  }
  return application.current_page_number() == link.page &&
         FindControlIndexByQuestionId(link.page, link.question_id);
}

}  // namespace

void SubmenuControl::SetDimensions(Size size) {
  SetPaddedDimensions({Layout().submenu_item_width, size.height});
}

const Image& SubmenuControl::Icon() const {
  const SubmenuIcons& icons = Layout().submenu_icons;
  const std::u16string help = GetHiiString(info().handle, info().help, kDefaultLanguage);
  if (help.starts_with(kItemTag)) return CachedImage(FindItemIcon(help));
  if (const std::optional<ExitAction> action = FindExitAction(info())) {
    return CachedImage(ExitActionIcon(*action));
  }
  return CachedImage(info().interactive ? icons.interactive : icons.plain);
}

EFI_STATUS SubmenuControl::Draw() {
  const ControlState state = Condition();
  if (!IsVisible(state)) return EFI_UNSUPPORTED;
  const Rect row = PromptRect();
  Color color = state == ControlState::kGrayed ? kDimTextColor : kWhite;
  if (focused()) {
    color = kFocusedTextColor;
    if (auto bar = Image::Allocate(row.size(), kFocusedTextBackground)) {
      AddOneShotLayer(row.origin(), std::move(*bar));
    }
  }
  const Image& icon = Icon();
  AddOneShotLayer({row.x + kIconLeft, row.Centred(icon.size()).y}, icon.Clone());
  const int indent = std::max(kIconLeft + icon.width(), kIconRoom) + kTextGap;
  DrawMarker();
  return DrawFormattedText({row.x + indent, row.y, row.width - indent, row.height}, Prompt(),
                           {.font = Screen().font, .color = color, .flags = text_block::kEllipsis});
}

EFI_STATUS SubmenuControl::HandleAction(ActionRecord& action) {
  if (action.is_tick()) return CountRefreshTick() ? EFI_SUCCESS : EFI_UNSUPPORTED;
  // The second half of a double click must not follow a link of the page that the first opened.
  const UiAction wanted = action.is_key() ? UiAction::kSelect : UiAction::kPointerPress;
  if (!focused() || CodeInRow(action) != wanted) return EFI_UNSUPPORTED;
  FollowLink();
  return EFI_SUCCESS;
}

void SubmenuControl::FollowLink() {
  Application& application = *SetupApplication();
  const ControlInfo& link = info();
  application.JumpToPage(link.destination_page, link.destination_question);
  if (link.interactive && !TellDriver(application, link)) return;
  if (SendFormActive() && !application.page(link.destination_page)) {
    FormBrowser().page_missing = true;
    application.Quit();
  }
  RunSpecialLink(link);
}

}  // namespace parlen
