// The library's settings, for its own use.
#pragma once

namespace nvsurface {
// Back to the values every run starts with.
void resetSettings();
}  // namespace nvsurface
