// The setup options as a support request reports them: one line a choice or number, in the
// language that setup shows, marked with "***" where it differs from its standard default.
#pragma once

#include <functional>
#include <string>

#include "browser/records.h"
#include "ui/page.h"

namespace parlen {

// The line of one question, or nothing for a question that the report leaves out.
std::optional<std::u16string> ReportSetupItem(const ControlInfo& control);

// Every page of the running setup that `include` takes (all of them without it), in page order, and
// every question that its main frame shows, a list's rows as long as the list is now.
std::u16string BuildSetupItemReport(const std::function<bool(const Page&)>& include = nullptr);

}  // namespace parlen
