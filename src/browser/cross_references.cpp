#include "browser/cross_references.h"

#include <cstddef>
#include <optional>

#include "browser/form_sets.h"
#include "browser/setup_tables.h"
#include "platform/hii_strings.h"

namespace parlen {
namespace {

// The first page of the driver whose device path reads as that string.
std::optional<uint16_t> FindPageByDevicePath(const ControlInfo& link, EFI_STRING_ID path) {
  const std::u16string wanted = GetHiiString(link.handle, path);
  EFI_HII_HANDLE tried = nullptr;
  for (const PageRecord& page : Tables().pages) {
    if (wanted.empty() || !page.handle || page.handle == tried) continue;
    if (GetHiiDevicePathText(page.handle) == wanted) return page.number;
    tried = page.handle;
  }
  return std::nullopt;
}

// Like devices publish form sets of one GUID, and each one's links mean its own.
std::optional<uint16_t> FindLinkedPage(const PageInfo& from, const EFI_GUID& form_set,
                                       EFI_FORM_ID form) {
  if (form_set == GetPageId(from).form_set) {
    for (const PageRecord& page : Tables().pages) {
      if (page.handle == from.handle && page.form_id == form) return page.number;
    }
  }
  return FindPageByFormSet(form_set, form);
}

void ResolveLink(const PageInfo& page, ControlInfo& link) {
  const auto ref = link.opcode.Read<EFI_IFR_REF4>();
  const auto named =
      ref.FormSetId != EFI_GUID{} ? FindLinkedPage(page, ref.FormSetId, ref.FormId) : std::nullopt;
  if (named) {
    link.destination_page = *named;
    SetPageParent(*named, page.number);
  } else if (ref.DevicePath != 0) {
    link.destination_page = FindPageByDevicePath(link, ref.DevicePath).value_or(page.number);
  } else if (const auto own = FindLinkedPage(page, GetPageId(page).form_set, ref.FormId)) {
    link.destination_page = *own;
  }
}

// A link whose destination is its value.
void ResolveValueLink(const PageInfo& page, ControlRecord& link) {
  const auto ref = Load<EFI_HII_REF>(link.standard_default);
  if (!ref) return;
  const auto target = ref->DevicePath != 0 ? FindPageByDevicePath(link, ref->DevicePath)
                                           : FindLinkedPage(page, ref->FormSetGuid, ref->FormId);
  const bool found = target && FindControlIndexByQuestionId(*target, ref->QuestionId);
  link.destination_page = found ? *target : page.number;
  link.destination_question = found ? ref->QuestionId : link.question_id;
}

}  // namespace

void ResolveCrossReferences() {
  for (PageRecord& page : Tables().pages) {
    for (ControlRecord& control : page.controls) {
      if (!control.handle || !control.opcode.Is(EFI_IFR_REF_OP)) continue;
      if (control.opcode.length() >= offsetof(EFI_IFR_REF4, DevicePath)) {
        ResolveLink(page, control);
      } else if (control.opcode.length() == sizeof(EFI_IFR_QUESTION)) {
        ResolveValueLink(page, control);
      }
    }
  }
}

}  // namespace parlen
