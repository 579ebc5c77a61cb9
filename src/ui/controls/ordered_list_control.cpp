#include "ui/controls/ordered_list_control.h"

#include <algorithm>

#include "browser/question_access.h"
#include "browser/variable_cache.h"
#include "platform/hii_strings.h"

namespace parlen {
namespace {

bool IsEntryAt(ByteView order, size_t at, size_t size, const QuestionOption& entry) {
  return SameBytes(BytesOf(entry.value).first(size), Slice(order, at, size));
}

}  // namespace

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
      return IsEntryAt(stored, at, size, option);
    });
    if (found != options.end()) std::rotate(next++, found, found + 1);
  }
  return options;
}

std::u16string OrderedListControl::ValueText() {
  const std::vector<QuestionOption> order = SortByStoredOrder();
  if (order.empty()) return {};
  CompleteStoredOrder(order);
  return GetHiiString(info().handle, order.front().text);
}

Bytes OrderedListControl::BytesOfOrder(const std::vector<QuestionOption>& order) const {
  const size_t size = EntrySize();
  Bytes value;
  for (const QuestionOption& entry : order) Append(value, BytesOf(entry.value).first(size));
  return value;
}

// A driver that makes its list at run time leaves it to the browser to fill in the value.
void OrderedListControl::CompleteStoredOrder(const std::vector<QuestionOption>& order) const {
  if (IsOrderVariable(info().variable) || info().read_only) return;
  const Bytes stored = GetQuestionValue(info());
  const size_t size = EntrySize();
  const auto is_stored = [&](const QuestionOption& entry) {
    for (size_t at = 0; at < stored.size(); at += size) {
      if (IsEntryAt(stored, at, size, entry)) return true;
    }
    return false;
  };
  if (order.size() * size > stored.size() || std::all_of(order.begin(), order.end(), is_stored)) {
    return;
  }
  Bytes value = BytesOfOrder(order);
  value.resize(stored.size());
  SetVariableRegion(info().variable, GetQuestionOffset(info()), value);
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
  list->Select(last_place_ < order_.size() ? last_place_ : 0);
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

void OrderedListControl::OnOptionListClosed(std::optional<size_t> id) {
  if (id) last_place_ = *id;
  CommitQuestionValue(info(), BytesOfOrder(order_));
}

}  // namespace parlen
