// Lays the pre-built pages of the setup-data block over the form sets that they describe.
#pragma once

namespace parlen {

// Replaces the page table. A form set whose package is not the one that its pages were built from
// is parsed from its IFR in their place.
void LayOutBuiltInPages();

}  // namespace parlen
