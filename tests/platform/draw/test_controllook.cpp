// The control look on the recording canvas, and contexts sharing the state
// of one handle as a parent's control-colour answer needs.
#include <gtest/gtest.h>

#include "draw/ControlLook.h"

using kv::draw::ControlKind;
using kv::draw::ControlPaint;
using kv::draw::Record;
using kv::draw::RecordingCanvas;

namespace {

struct Look : ::testing::Test {
    std::shared_ptr<RecordingCanvas> canvas = std::make_shared<RecordingCanvas>(200, 100);
    CDC dc;
    void SetUp() override { dc.SetTarget({canvas, {0, 0}, std::nullopt}); }
    int count(Record::Kind k) const {
        int n = 0;
        for (const Record& r : canvas->records()) n += r.kind == k;
        return n;
    }
    const Record* first(Record::Kind k) const {
        for (const Record& r : canvas->records())
            if (r.kind == k) return &r;
        return nullptr;
    }
};

TEST_F(Look, StaticUsesTheStandardColoursOrWhatTheParentSet) {
    ControlPaint c;
    c.kind = ControlKind::Static;
    c.rect = RECT{0, 0, 100, 30};
    c.text = L"Name";
    c.align = DT_CENTER;
    kv::draw::paint_control(dc, c);
    ASSERT_NE(first(Record::FillRect), nullptr);
    EXPECT_EQ(first(Record::FillRect)->brush.color, GetSysColor(COLOR_BTNFACE));
    ASSERT_NE(first(Record::DrawText), nullptr);
    EXPECT_TRUE(first(Record::DrawText)->format & DT_CENTER);
    EXPECT_EQ(first(Record::Text)->color, GetSysColor(COLOR_BTNTEXT));

    // A parent that answered with a hollow brush and red text.
    canvas->clear();
    dc.SetTextColor(RGB(255, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    c.background = GetStockObject(HOLLOW_BRUSH);
    kv::draw::paint_control(dc, c);
    EXPECT_EQ(count(Record::FillRect), 0);
    EXPECT_EQ(first(Record::Text)->color, RGB(255, 0, 0));
    EXPECT_FALSE(first(Record::Text)->opaque);
    // The look leaves the context as it found it.
    EXPECT_EQ(dc.GetTextColor(), RGB(255, 0, 0));
}

TEST_F(Look, MarksAndStatesAreDrawn) {
    struct Case {
        ControlKind kind;
        int check;
        bool pushed;
        int ellipses, paths;
        COLORREF face;  // first fill inside the control, 0 when not checked
    };
    const Case cases[] = {
        {ControlKind::CheckBox, 0, false, 0, 1, 0},   // the box
        {ControlKind::CheckBox, 1, false, 0, 2, 0},   // box and tick
        {ControlKind::RadioButton, 0, false, 1, 0, 0},
        {ControlKind::RadioButton, 1, false, 2, 0, 0},  // ring and dot
        {ControlKind::PushButton, 0, true, 0, 0, GetSysColor(COLOR_HIGHLIGHT)},
        {ControlKind::PushButton, 0, false, 0, 0, GetSysColor(COLOR_3DLIGHT)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.kind) * 10 + k.check);
        canvas->clear();
        ControlPaint c;
        c.kind = k.kind;
        c.rect = RECT{0, 0, 150, 40};
        c.text = L"Option";
        c.check = k.check;
        c.pushed = k.pushed;
        kv::draw::paint_control(dc, c);
        EXPECT_EQ(count(Record::Ellipse), k.ellipses);
        EXPECT_EQ(count(Record::Path), k.paths);
        if (k.face) {
            EXPECT_EQ(canvas->records()[1].brush.color, k.face);
        }
    }
    // Marks are large enough for a finger and grow with the control.
    EXPECT_GE(kv::draw::mark_size(40), 24);
    EXPECT_GE(kv::draw::mark_size(10), 14);
    EXPECT_LE(kv::draw::mark_size(200), 28);
}

TEST_F(Look, EditShowsPasswordsSelectionAndCaret) {
    ControlPaint c;
    c.kind = ControlKind::Edit;
    c.rect = RECT{0, 0, 190, 36};
    c.text = L"abc";
    c.passwordChar = L'*';
    c.focused = true;
    c.selStart = c.selEnd = 3;
    kv::draw::paint_control(dc, c);
    ASSERT_NE(first(Record::Text), nullptr);
    EXPECT_EQ(first(Record::Text)->text, L"***");
    // Caret: a thin fill after the last character.
    const Record& caret = canvas->records().back();
    EXPECT_EQ(caret.kind, Record::FillRect);
    EXPECT_EQ(caret.rect.right - caret.rect.left, 2);
    EXPECT_EQ(caret.rect.left, first(Record::Text)->rect.right);

    canvas->clear();
    c.passwordChar = 0;
    c.selStart = 1;
    c.selEnd = 3;
    kv::draw::paint_control(dc, c);
    const Record& selected = canvas->records().back();
    EXPECT_EQ(selected.kind, Record::Text);
    EXPECT_EQ(selected.text, L"bc");
    EXPECT_EQ(selected.color, GetSysColor(COLOR_HIGHLIGHTTEXT));
}

TEST(SharedHandles, ContextsOnOneHandleShareColoursAndSelections) {
    // Without a window layer the handle resolves to nowhere; the sharing
    // does not depend on it.
    const HDC h = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x1000));
    CDC painter, parent;
    painter.Attach(h);
    parent.Attach(h);
    parent.SetTextColor(RGB(0, 128, 0));
    CPen pen(PS_DOT, 1, RGB(1, 1, 1));
    parent.SelectObject(&pen);
    EXPECT_EQ(painter.GetTextColor(), RGB(0, 128, 0));
    EXPECT_EQ(painter.GetCurrentPen(), &pen);
    parent.SelectStockObject(BLACK_PEN);
    parent.Detach();
    EXPECT_EQ(parent.GetTextColor(), RGB(0, 0, 0));  // a detached context starts afresh
    EXPECT_EQ(painter.GetTextColor(), RGB(0, 128, 0));
    painter.Detach();
    // Once no context holds the handle, a new one starts from the defaults.
    CDC again;
    again.Attach(h);
    EXPECT_EQ(again.GetTextColor(), RGB(0, 0, 0));
    again.Detach();
}

}  // namespace

// A multi-line edit's lines: "\r\n", "\n" and the soft break "\r\r\n" each
// end one line; an empty line between two breaks stays.
TEST_F(Look, EditLinesEndAtEachKindOfBreakOnce) {
    const std::wstring text = L"Design point\r\r\n  Id: 7\r\nDesc\n\nlast";
    const auto lines = kv::draw::edit_lines(dc, text, 10000);
    std::vector<std::wstring> got;
    for (const auto& [start, length] : lines) got.push_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
    EXPECT_EQ(got, (std::vector<std::wstring>{L"Design point", L"  Id: 7", L"Desc", L"", L"last"}));
}
