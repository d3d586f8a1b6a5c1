// Waits, in real time and bounded by the suite's generous limit, for what another thread does.
#pragma once

#include <chrono>
#include <thread>

#include "FakeInstrument.h"

namespace kvtest {

template <class Condition>
bool Eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace kvtest
