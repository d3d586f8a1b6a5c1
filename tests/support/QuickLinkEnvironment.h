// The running program's link environment (its clock and settings) without the
// pauses a real instrument is given to settle: the fake instruments answer at
// once, and a test of the program pays for no waiting it does not check.
#pragma once

#include "app/totalstation/LinkEnvironment.h"

namespace kvtest {

class QuickLinkEnvironment : public CLinkEnvironment {
public:
    void Pause(DWORD) override {}
};

}  // namespace kvtest
