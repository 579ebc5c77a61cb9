// The entry by which another driver opens the support-request form from one of
// its setup items.
#pragma once

namespace parlen {

// At the first entry to setup; a protocol that another driver installed first
// is left alone.
void InstallMailFormProtocol();

}  // namespace parlen
