// The surveyor leaving an entry field that holds what it must refuse: the
// entry typed, the field left the way given (a tap on another field or a
// button, Tab, Enter), then what the surveyor must see checked: one box,
// answered (one holding `containing`, when given), and the field with the
// focus and the entry as typed.
#pragma once

#include <gtest/gtest.h>

#include <functional>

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

}  // namespace kvtest
