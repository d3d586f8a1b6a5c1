#include "screen/XKeyboard.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace kv::screen {

bool x_key_modifiers(const SDL_Event& event, HeldModifiers& held)
{
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != KeyPress && x.type != KeyRelease)
        return false;
    // The state is the one before the event: a Shift's own press does not
    // show it held, its release does.
    held.shift = (x.xkey.state & ShiftMask) != 0;
    held.control = (x.xkey.state & ControlMask) != 0;
    held.alt = (x.xkey.state & Mod1Mask) != 0;
    return true;
}

}  // namespace kv::screen
