// Lays one form set into the setup tables, and takes it out again.
#pragma once

#include <optional>

#include "browser/records.h"
#include "platform/bytes.h"

namespace parlen {

// Checks a form package, with its header. Nothing when it is malformed, holds no form set or would
// take too much memory.
std::optional<FormSetRecord> ReadFormPackage(EFI_HII_HANDLE handle, ByteView package);

// Whether its first class is that of platform setup or of driver health.
bool IsSetupFormsetClass(const Opcode& form_set);

// Replaces the pages of the row's handle with those of its package; see `FormMap` for the numbers.
// EFI_OUT_OF_RESOURCES, and no pages, when the page numbers would run out.
EFI_STATUS ParseFormSet(FormSetRecord& row);

// The pages lose their handle and their controls, but their numbers stay taken.
void RemoveFormSetPages(EFI_HII_HANDLE handle);

void AddMainPageLink(EFI_HII_HANDLE handle, uint16_t page, Opcode ref = {});

}  // namespace parlen
