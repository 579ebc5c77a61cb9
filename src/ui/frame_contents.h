// What goes into the frames of a page: the class for each kind of control, and the fixed controls
// of the frames around the main one.
#pragma once

#include <optional>

#include "ui/frame.h"

namespace parlen {

// Fills a new frame according to its type.
void AddFrameControlByType(Frame& frame);

// Makes the object for a control record and appends it. EFI_UNSUPPORTED for a kind without a class,
// and for a question that another control shows.
EFI_STATUS AddControl(Frame& frame, const ControlInfo& info);

// The first "System Language" question that AddControl met, with the languages as its options.
std::optional<ControlInfo>& LanguageQuestionInfo();

}  // namespace parlen
