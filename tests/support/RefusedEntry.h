// The surveyor leaving an entry field that holds what it must refuse: the
// entry typed, the field left the way given (a tap on another field or a
// button, Tab, Enter), then what the surveyor must see checked: one box,
// answered (one holding `containing`, when given), and the field with the
// focus and the entry as typed.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/TestDriver.h"

namespace kvtest {

inline void ExpectRefused(kv::ui::test::Session& session, kv::ui::test::WindowDriver& d, int field,
                          const CString& entry, const std::function<void()>& leave,
                          const CString& containing = CString())
{
    d.type(field, entry);
    const size_t told = session.message_boxes().size();
    const size_t pending = session.pending_handlers();
    session.on_message_box(IDOK, containing);
    leave();
    session.pump();
    EXPECT_EQ(session.message_boxes().size(), told + 1) << "told once";
    EXPECT_EQ(session.pending_handlers(), pending) << "the box told is the refusal";
    EXPECT_EQ(d.focus_id(), field) << "the field keeps the focus";
    EXPECT_EQ(d.text(field), entry) << "the entry stays as typed";
}

// The same for every way a surveyor leaves the field: a tap on another
// field, a tap on the button that would use the entries, and the key that
// moves on (Tab in a dialog); after (when given) checks what must not have
// happened after each.
inline void ExpectRefusedEveryWay(kv::ui::test::Session& session, kv::ui::test::WindowDriver& d, int field,
                                  const CString& entry, int otherField, int button,
                                  const std::function<void()>& after = {}, UINT key = VK_TAB)
{
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(std::string(way == 0   ? "a tap on another control"
                                 : way == 1 ? "a tap on the button"
                                 : key == VK_TAB ? "Tab"
                                                 : "Enter") +
                     " from field " + std::to_string(field));
        ExpectRefused(session, d, field, entry, [&] {
            if (way == 2)
                d.press(key);
            else
                d.click(way == 0 ? otherField : button);
        });
        if (after)
            after();
    }
}

// The same in a tool bar, whose fields Tab does not leave and where Enter
// runs the bar's command (Store): a tap on another control, a tap on the
// command's button, and Enter.
inline void ExpectRefusedInBar(kv::ui::test::Session& session, kv::ui::test::WindowDriver& d, int field,
                               const CString& entry, int otherControl, int button,
                               const std::function<void()>& after = {})
{
    ExpectRefusedEveryWay(session, d, field, entry, otherControl, button, after, VK_RETURN);
}

}  // namespace kvtest
