#include "tools/support/setup_report.h"

#include <algorithm>

#include "browser/conditions.h"
#include "browser/defaults.h"
#include "browser/question.h"
#include "browser/setup_tables.h"
#include "browser/variable_cache.h"
#include "graphics/text/formatted_text.h"
#include "platform/hii_strings.h"
#include "platform/text.h"
#include "ui/application.h"

namespace parlen {
namespace {

constexpr std::u16string_view kRule = u"========================================\n";

uint64_t ReadNumber(VariableIndex variable, size_t offset, size_t width) {
  uint8_t bytes[sizeof(uint64_t)] = {};
  GetVariableRegion(variable, offset, std::span(bytes, std::min(width, sizeof bytes)));
  return NumberFromBytes(bytes);
}

uint64_t StandardDefault(const ControlInfo& control, size_t offset, size_t width) {
  const ByteView defaults = GetDefaultVariable(DefaultSet::kStandard, control.variable);
  return NumberFromBytes(Slice(defaults, offset, std::min(width, sizeof(uint64_t))));
}

std::u16string Line(std::u16string_view prompt, bool changed, std::u16string_view value) {
  return std::u16string(changed ? u"***" : u"") + std::u16string(prompt) + u" >>> [" +
         std::u16string(value) + u"]\n";
}

// A value outside the limits is reported as the default that setup would show instead.
std::u16string ReportNumeric(const ControlInfo& control, std::u16string_view prompt) {
  const size_t width = GetQuestionWidth(control.opcode);
  const size_t offset = GetQuestionOffset(control);
  const uint64_t minimum = GetQuestionMinimum(control.opcode);
  const uint64_t maximum = std::max(minimum, GetQuestionMaximum(control.opcode));
  const uint64_t standard = StandardDefault(control, offset, width);
  uint64_t value = ReadNumber(control.variable, offset, width);
  if (value < minimum || value > maximum) value = standard;
  value = std::clamp(value, minimum, maximum);
  return Line(prompt, value != standard, AsciiToUnicode(std::to_string(value)));
}

std::optional<std::u16string> ReportOneOf(const ControlInfo& control, std::u16string_view prompt) {
  const QuestionOptions choices = GetQuestionOptions(control);
  const auto& options = choices.options;
  if (options.empty()) return std::nullopt;
  const size_t width = GetValueWidth(control.opcode);
  const size_t offset = GetQuestionOffset(control);
  const auto with_value = [&](uint64_t value) {
    return std::find_if(options.begin(), options.end(),
                        [&](const QuestionOption& option) { return option.value == value; });
  };
  uint64_t standard = StandardDefault(control, offset, width);
  if (with_value(standard) == options.end()) standard = options.front().value;
  const auto current = with_value(ReadNumber(control.variable, offset, width));
  const QuestionOption& shown = current == options.end() ? options.front() : *current;
  const bool changed = current != options.end() && shown.value != standard;
  const std::u16string text = GetFirstTextSegment(GetHiiString(choices.handle, shown.text));
  if (text.empty()) return std::nullopt;
  return Line(prompt, changed, text);
}

}  // namespace

std::optional<std::u16string> ReportSetupItem(const ControlInfo& control) {
  if (control.kind != ControlKind::kOneOf && control.kind != ControlKind::kNumeric) {
    return std::nullopt;
  }
  const std::u16string prompt =
      GetFirstTextSegment(GetHiiString(control.handle, GetPromptStringId(control.opcode)));
  if (prompt.empty() || prompt == u"N/A" || prompt == u"Pending operation") return std::nullopt;
  if (control.kind == ControlKind::kNumeric) return ReportNumeric(control, prompt);
  return ReportOneOf(control, prompt);
}

std::u16string BuildSetupItemReport(const std::function<bool(const Page&)>& include) {
  std::u16string report = std::u16string(kRule) + u"BIOS Setup Item:\n" + std::u16string(kRule);
  const Application* application = SetupApplication();
  if (!application) return report;
  // A condition may call a form's driver, which may rebuild pages: the controls are copied first.
  std::vector<ControlInfo> questions;
  for (size_t number = 0; number < Tables().pages.size(); ++number) {
    Page* page = application->page(number);
    if (!page || (include && !include(*page))) continue;
    // A page makes the rows of its lists when it is shown; until then its frame holds a template
    // for each. The form's driver may replace the page while it makes them.
    if (page != application->current_page()) {
      page->RebuildDynamicPage();
      page = application->page(number);
      if (!page) continue;
    }
    const Frame& frame = page->main_frame();
    for (size_t index = 0; index < frame.size(); ++index) {
      const ControlInfo& control = frame.control(index).info();
      if (control.kind == ControlKind::kOneOf || control.kind == ControlKind::kNumeric) {
        questions.push_back(control);
      }
    }
  }
  for (const ControlInfo& control : questions) {
    if (!IsVisible(EvaluateControlCondition(control))) continue;
    if (const auto line = ReportSetupItem(control)) report += *line;
  }
  return report;
}

}  // namespace parlen
