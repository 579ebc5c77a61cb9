#include "browser/reset_button.h"

#include "browser/defaults.h"
#include "browser/question.h"
#include "browser/question_access.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"

namespace parlen {
namespace {

EFI_STATUS ResetQuestion(const ControlRecord& question, uint16_t store_id) {
  const uint16_t offset = GetQuestionOffset(question);
  EFI_STATUS status = EFI_SUCCESS;
  for (const StoreDefault& entry : question.store_defaults) {
    if (entry.store_id == store_id) {
      status = SetVariableRegion(question.variable, offset, entry.value);
    }
  }
  if (!question.has_default_expression) return status;
  const Result<Bytes> value = EvaluateDefaultExpression(question);
  if (!value) return value.status();
  if (store_id == EFI_HII_DEFAULT_CLASS_MANUFACTURING) {
    SetDefaultRegion(DefaultSet::kStandard, question.variable, offset, *value);
  }
  return SetVariableRegion(question.variable, offset, *value);
}

}  // namespace

EFI_STATUS ResetPageToDefaults(const ControlInfo& button, uint16_t store_id) {
  const uint16_t page = button.page;
  if (!GetPageControl(page, 0)) return EFI_UNSUPPORTED;
  EFI_STATUS status = EFI_SUCCESS;
  for (size_t index = 0; const ControlRecord* control = GetPageControl(page, index); ++index) {
    const EFI_STATUS written = ResetQuestion(ControlRecord(*control), store_id);
    if (Failed(written)) status = written;
  }
  return status;
}

}  // namespace parlen
