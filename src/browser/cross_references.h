// Finds the destination of the links that may lead into another form set.
#pragma once

namespace parlen {

// For every link of every page; to be run whenever form sets have come or gone.
void ResolveCrossReferences();

}  // namespace parlen
