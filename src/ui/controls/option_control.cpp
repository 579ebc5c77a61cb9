#include "ui/controls/option_control.h"

#include <algorithm>

#include "boot/legacy_order.h"
#include "browser/defaults.h"
#include "browser/question_access.h"
#include "browser/variable_cache.h"
#include "graphics/screen.h"
#include "graphics/text/formatted_text.h"
#include "platform/escapes.h"
#include "platform/hii_strings.h"

namespace parlen {
namespace {

using Options = std::vector<QuestionOption>;

ByteView BytesOfOption(const QuestionOption& option, size_t width) {
  return BytesOf(option.value).first(std::min(width, sizeof option.value));
}

std::optional<size_t> FindOption(std::span<const QuestionOption> options, ByteView value) {
  for (size_t index = 0; index < options.size(); ++index) {
    if (SameBytes(BytesOfOption(options[index], value.size()), value)) return index;
  }
  return std::nullopt;
}

std::optional<size_t> FindDefaultOption(const ControlInfo& question,
                                        std::span<const QuestionOption> options, size_t width) {
  const ByteView defaults = GetDefaultVariable(DefaultSet::kStandard, question.variable);
  const size_t offset = GetQuestionOffset(question);
  if (question.default_width == 0 || !Holds(defaults, offset, width)) return std::nullopt;
  return FindOption(options, Slice(defaults, offset, width));
}

// The value that makes an entry of the boot or driver order change places with its neighbour.
std::optional<uint16_t> OrderNeighbour(const OptionList& options, ByteView bytes, size_t offset,
                                       bool up) {
  const OrderList order = ParseOrderList(bytes);
  const size_t entry = offset / sizeof(uint16_t);
  const size_t neighbour = up ? entry - 1 : entry + 1;
  if (entry >= order.size() || neighbour >= order.size()) return std::nullopt;
  const BootOptionRecord* other = options.Find(order[neighbour]);
  if (order[entry] == options.marker || !other || other->IsHidden()) return std::nullopt;
  return order[neighbour];
}

}  // namespace

// A value that is none of the options is replaced by the standard default's option, else by the
// one that stands for values of no option.
std::optional<size_t> OptionControl::FindCurrentOption(
    std::span<const QuestionOption> options) const {
  if (options.empty()) return std::nullopt;
  const size_t offset = GetQuestionOffset(info());
  Bytes value(GetValueWidth(info().opcode));
  if (Failed(GetVariableRegion(info().variable, offset, value))) return 0;
  if (const auto found = FindOption(options, value)) return found;
  if (IsOrderVariable(info().variable)) return 0;
  const size_t fallback =
      FindDefaultOption(info(), options, value.size()).value_or(OptionWithoutDefault(options));
  SetVariableRegion(info().variable, offset, BytesOfOption(options[fallback], value.size()));
  return fallback;
}

size_t OptionControl::OptionWithoutDefault(std::span<const QuestionOption> options) const {
  const auto by_value = [](const auto& a, const auto& b) { return a.value < b.value; };
  return std::min_element(options.begin(), options.end(), by_value) - options.begin();
}

std::u16string OptionControl::ValueText() {
  const auto [package, options] = GetQuestionOptions(info());
  const std::optional<size_t> current = FindCurrentOption(options);
  return current ? GetHiiString(package, options[*current].text) : u"";
}

EFI_STATUS OptionControl::Draw() {
  if (DrawPopup(list_.get())) return EFI_SUCCESS;
  const ControlState state = Condition();
  if (!IsVisible(state)) return EFI_UNSUPPORTED;
  DrawPrompt(state == ControlState::kGrayed);
  DrawValueButton(ValueText(), state == ControlState::kGrayed);
  return EFI_SUCCESS;
}

void OptionControl::DrawValueButton(std::u16string_view text, bool grayed) {
  const Rect area = ValueRect();
  ButtonPalette palette;
  palette.highlighted_text = kFocusedTextColor;
  if (grayed) palette.normal_text = palette.highlighted_text = kGreyedTextColor;
  value_button_.SetFaces(Layout().option_button_images, area.size());
  value_button_.SetPosition(area.origin());
  value_button_.SetPalette(palette);
  value_button_.SetText(CutWithEllipsis(StripEscapeSequences(text), Screen().font,
                                        area.width - Layout().value_text_inset));
  value_button_.SetFocus(focused());
  value_button_.Draw();
}

EFI_STATUS OptionControl::HandleAction(ActionRecord& action) {
  if (action.is_tick()) return RefreshValueOnTick();
  if (list_) return list_->HandleAction(action);
  return TakesInput() ? HandleOptionKey(CodeInRow(action)) : EFI_UNSUPPORTED;
}

EFI_STATUS OptionControl::HandleOptionKey(UiAction code) {
  if (code == UiAction::kSelect || code == UiAction::kPointerPress) {
    Open();
  } else if (code != UiAction::kIncrease && code != UiAction::kDecrease) {
    return EFI_UNSUPPORTED;
  } else if (IsOrderVariable(info().variable)) {
    MoveOrderEntry(code == UiAction::kIncrease);
  } else {
    StepOption(code == UiAction::kIncrease);
  }
  return EFI_SUCCESS;
}

void OptionControl::Open() {
  Owned<SelectionList> list = MakeOwned<SelectionList>();
  if (Failed(list->Initialize(info()))) return;
  list->Select(FindCurrentOption(GetQuestionOptions(info()).options).value_or(0));
  ShowList(std::move(list));
}

void OptionControl::ShowList(Owned<SelectionList> list) {
  list_ = std::move(list);
  list_->SetCallback([this](std::optional<size_t> id) {
    ClosePopup();
    OnOptionListClosed(id);
  });
  set_popup_open(true);
}

void OptionControl::ClosePopup() {
  set_popup_open(false);
  list_.reset();
}

void OptionControl::OnOptionListClosed(std::optional<size_t> id) {
  const Options options = GetQuestionOptions(info()).options;
  if (id && *id < options.size()) {
    ApplyOption(options[*id].value, id != FindCurrentOption(options));
  }
}

void OptionControl::StepOption(bool forward) {
  const auto [package, options] = GetQuestionOptions(info());
  const size_t count = options.size();
  const size_t current = FindCurrentOption(options).value_or(0);
  for (size_t distance = 1; distance < count; ++distance) {
    const QuestionOption& next =
        options[(current + (forward ? distance : count - distance)) % count];
    if (!GetHiiString(package, next.text).empty()) return ApplyOption(next.value, true);
  }
}

void OptionControl::MoveOrderEntry(bool up) {
  const VariableIndex variable = info().variable;
  const Bytes order = GetCachedVariable(variable);
  const size_t offset = GetQuestionOffset(info());
  const std::optional<uint16_t> value =
      variable == variable_index::kLegacyDevOrder
          ? GetLegacyOrderNeighbour(order, offset, up)
          : OrderNeighbour(OptionsOfOrder(variable), order, offset, up);
  if (value) ApplyOption(*value, *value != GetQuestionNumber(info()));
}

void OptionControl::ApplyOption(uint64_t value, bool differs) {
  if (on_choice_) return on_choice_(value);
  if (differs) CommitQuestionNumber(info(), value);
}

}  // namespace parlen
