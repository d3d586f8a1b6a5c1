// Readers that show progress open windows; with no screen attached their
// paints go to the process's headless canvas, which remembers every window
// it ever painted. Over millions of inputs that alone grows without bound
// and makes every input look like a leak to the fuzzer, so the targets
// paint onto a canvas that forgets.
#pragma once

#include "framework/canvas.h"

namespace fuzz {

class QuietCanvas : public kv::ui::Canvas {
public:
    void begin_paint(HWND, const RECT&) override {}
    void end_paint(HWND) override {}
};

// Installs the quiet canvas once, before the first input.
inline void QuietScreen() {
    static QuietCanvas canvas;
    static const bool installed = (kv::ui::set_canvas(&canvas), true);
    (void)installed;
}

}  // namespace fuzz
