#include "ui/controls/ordered_list_control.h"

#include <algorithm>

#include "browser/question_access.h"
#include "browser/variable_cache.h"
#include "platform/hii_strings.h"

namespace parlen {

size_t OrderedListControl::EntrySize() const {
  if (IsOrderVariable(info().variable)) return sizeof(uint16_t);
  return GetOptionValueSize(info()).value_or(OptionValueSize{}).width;
}

std::vector<QuestionOption> OrderedListControl::SortByStoredOrder() const {
  std::vector<QuestionOption> options = GetQuestionOptions(info()).options;
  const size_t size = EntrySize();
  Bytes stored(size * info().opcode.Read<EFI_IFR_ORDERED_LIST>().MaxContainers);
  if (Failed(GetVariableRegion(info().variable, GetQuestionOffset(info()), stored))) return options;

  auto next = options.begin();
  for (size_t at = 0; at < stored.size(); at += size) {
    const auto found = std::find_if(next, options.end(), [&](const QuestionOption& option) {
      return SameBytes(BytesOf(option.value).first(size), Slice(ByteView(stored), at, size));
    });
    if (found != options.end()) std::rotate(next++, found, found + 1);
  }
  return options;
}

std::u16string OrderedListControl::ValueText() {
  const std::vector<QuestionOption> order = SortByStoredOrder();
  return order.empty() ? std::u16string() : GetHiiString(info().handle, order.front().text);
}

void OrderedListControl::Open() {
  auto list = MakeOwned<SelectionList>();
  if (Failed(list->Initialize(info()))) return;
  order_ = SortByStoredOrder();
  // An entry without a text gets no row, and keeps its place in the order.
  std::vector<ListItem> items;
  for (size_t place = 0; place < order_.size(); ++place) {
    std::u16string text = GetHiiString(info().handle, order_[place].text);
    if (!text.empty()) items.push_back({std::move(text), place});
  }
  list->SetItems(std::move(items));
  ShowList(std::move(list));
}

EFI_STATUS OrderedListControl::HandleOptionKey(UiAction code) {
  if (code != UiAction::kSelect) return EFI_UNSUPPORTED;
  Open();
  return EFI_SUCCESS;
}

EFI_STATUS OrderedListControl::HandleAction(ActionRecord& action) {
  const UiAction code = action.Code();
  if (!list() || (code != UiAction::kIncrease && code != UiAction::kDecrease)) {
    return OptionControl::HandleAction(action);
  }
  MoveEntry(code == UiAction::kIncrease);
  return EFI_SUCCESS;
}

void OrderedListControl::MoveEntry(bool up) {
  const int row = list()->model().selected();
  const int neighbour = up ? row - 1 : row + 1;
  if (neighbour < 0 || neighbour >= list()->model().count()) return;
  std::swap(order_[list()->items()[row].id], order_[list()->items()[neighbour].id]);
  list()->MoveSelectedText(neighbour);
}

void OrderedListControl::OnListClosed(std::optional<size_t>) {
  const size_t size = EntrySize();
  Bytes value;
  for (const QuestionOption& entry : order_) Append(value, BytesOf(entry.value).first(size));
  CommitQuestionValue(info(), value);
}

}  // namespace parlen
