// What the X display itself recorded of the modifier keys with a key event.
// SDL takes a key's release for the keyboard's own repeat whenever the same
// key is pressed again within 2 ms anywhere later in its queue, as it is when
// keys come faster than the program takes them (a quick typist, a scanner
// that types): that release is then never reported, and a Shift taken as
// still held would turn the next digit into nothing. X's record of each key
// event tells which modifiers were really down.
#pragma once

union SDL_Event;

namespace kv::screen {

struct HeldModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// For SDL's system event that carries an X key press or release: the
// modifiers held just before that key, as X recorded them. False for any
// other event, and on displays other than X.
bool x_key_modifiers(const SDL_Event& event, HeldModifiers& held);

}  // namespace kv::screen
