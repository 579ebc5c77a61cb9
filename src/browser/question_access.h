// Reading and changing the value of a question. Controls change values only through the Commit
// functions, which keep the order that form drivers rely on.
//
// A form callback may rebuild the tables and the screen's objects. These functions work on a copy
// of `control`; afterwards the caller must expect its page to have been replaced.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/bytes.h"
#include "platform/result.h"
#include "uefi/types.h"

namespace parlen {

struct ControlInfo;

// The question's bytes in the working copy, at its full width; zeros when there are none.
Bytes GetQuestionValue(const ControlInfo& control);
// The first eight of them as a number.
uint64_t GetQuestionNumber(const ControlInfo& control);

// A user's change. An interactive question's driver is asked first (CHANGING) and may alter or
// refuse the value; then it is stored, a reset is noted when the question needs one, and the driver
// is told (CHANGED). On an error the old value stands. `value` is cut or padded to the width.
EFI_STATUS CommitQuestionValue(const ControlInfo& control, ByteView value);
EFI_STATUS CommitQuestionNumber(const ControlInfo& control, uint64_t value);
// For a string, or a password as it was typed: that is stored encoded where it must be. A drive's
// password is only shown to the form's driver; the caller gives it to the drive.
EFI_STATUS CommitQuestionText(const ControlInfo& control, std::u16string_view text);

// Reads the value from storage again. When it is unchanged, an interactive question gets RETRIEVE.
EFI_STATUS RefreshControlValue(const ControlInfo& control);

// Hands an ACTION's configuration string, if it has one, to config routing.
EFI_STATUS RouteActionConfig(const ControlInfo& control);

// The value of the question's first DEFAULT expression, at the question's width.
Result<Bytes> EvaluateDefaultExpression(const ControlInfo& control);

bool NeedsPasswordEncoding(const ControlInfo& control);

}  // namespace parlen
