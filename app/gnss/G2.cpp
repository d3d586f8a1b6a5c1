#include "app/gnss/G2.h"

G2::G2() = default;

G2::~G2() { Disconnect(0); }

void G2::Disconnect(int)
{
    ResetState();
}

void G2::ResetState() { m_connected = 0; }
