// The setup options as a support request reports them: one line a choice or number, in English,
// marked with "***" where it differs from its standard default.
#pragma once

#include <functional>
#include <string>

#include "browser/records.h"

namespace parlen {

// The line of one question, or nothing for a question that the report leaves out.
std::optional<std::u16string> ReportSetupItem(const ControlInfo& control);

// Every page of the setup tables that `include` takes (all of them without it), in page order, and
// every question shown on it.
std::u16string BuildSetupItemReport(
    const std::function<bool(const PageRecord&)>& include = nullptr);

}  // namespace parlen
