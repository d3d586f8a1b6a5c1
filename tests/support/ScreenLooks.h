// The person at the screen, who looks at it each time the program looks for
// input (as it does while a long operation pumps its window): for as long as
// it lives, look is the screen's input.
#pragma once

#include <functional>
#include <utility>

#include "framework/input.h"

namespace kvtest {

class ScreenLooks {
public:
    explicit ScreenLooks(std::function<void()> look)
    {
        kv::ui::InputSource person;
        person.poll = std::move(look);
        person.scripted = true;
        kv::ui::set_input_source(person);
    }
    ~ScreenLooks() { kv::ui::set_input_source({}); }
    ScreenLooks(const ScreenLooks&) = delete;
    ScreenLooks& operator=(const ScreenLooks&) = delete;
};

}  // namespace kvtest
