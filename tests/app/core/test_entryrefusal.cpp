// Entry refusal as a surveyor meets it in any window with a lose-focus
// check: an entry a field cannot read is refused with a box (a real one,
// which takes the focus), whichever way the field is left (a tap on another
// field or on Store, Tab, Enter), and the field keeps the surveyor's text and
// the focus. The other field's own lose-focus check, which writes every field
// anew from what the window holds, must never run for a tap that the refused
// field took back, and a window that writes its fields leaves a refused one.
#include <gtest/gtest.h>

#include <cwchar>
#include <optional>

#include "../../platform/framework/TemplateItem.h"
#include "app/core/EntryRefusal.h"
#include "framework/CDialog.h"
#include "framework/MessageBoxDialog.h"
#include "framework/TestDriver.h"

using kv::ui::test::WindowDriver;

namespace {

enum { IDC_VALUE = 1201, IDC_OTHER = 1202 };
constexpr const wchar_t* kTitle = L"Elevation";

// A value field refused unless it holds a number; another field whose
// lose-focus check writes both fields from the values held, as a store-point
// dialog does; Store (OK) reads the value field as leaving it would.
class ValueDialog : public CDialog {
public:
    ValueDialog()
    {
        m_template.style = WS_POPUP;
        m_template.cx = 480;
        m_template.cy = 640;
        m_template.caption = L"Store";
        m_template.items = {
            kvtest::item(L"EDIT", IDC_VALUE, L"0.000", WS_TABSTOP | WS_BORDER, 10, 10, 200, 36),
            kvtest::item(L"EDIT", IDC_OTHER, L"", WS_TABSTOP | WS_BORDER, 10, 60, 200, 36),
            kvtest::item(L"BUTTON", IDOK, L"Store", WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 560, 200, 64),
            kvtest::item(L"BUTTON", IDCANCEL, L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 260, 560, 200, 64),
        };
        InitModalIndirect(&m_template, nullptr);
    }

    double value = 0.0;
    std::optional<double> stored;
    int otherLeft = 0;

    // Writes the fields from the values held; a refused entry stays.
    void FillFields()
    {
        wchar_t text[32];
        std::swprintf(text, 32, L"%.3f", value);
        if (!kv::entry::HoldsRefusedEntry(GetDlgItem(IDC_VALUE)))
            SetDlgItemText(IDC_VALUE, text);
    }

protected:
    // False when refused (told, or about to be).
    bool ReadValue()
    {
        CString text;
        GetDlgItemText(IDC_VALUE, text);
        wchar_t* end = nullptr;
        const double read = std::wcstod(text, &end);
        if (text.IsEmpty() || !end || *end) {
            kv::entry::Refuse(GetDlgItem(IDC_VALUE), kTitle, L"A number is expected: " + text);
            return false;
        }
        value = read;
        return true;
    }
    void OnValueLeft() { ReadValue(); }
    // Writes every field anew, whatever they hold: it must not run while the
    // value field is being corrected.
    void OnOtherLeft()
    {
        ++otherLeft;
        wchar_t text[32];
        std::swprintf(text, 32, L"%.3f", value);
        SetDlgItemText(IDC_VALUE, text);
    }
    void OnOK() override
    {
        if (!ReadValue())
            return;
        stored = value;
        EndDialog(IDOK);
    }
    DECLARE_MESSAGE_MAP()

private:
    kv::ui::DialogTemplate m_template;
};

BEGIN_MESSAGE_MAP(ValueDialog, CDialog)
ON_EN_KILLFOCUS(IDC_VALUE, OnValueLeft)
ON_EN_KILLFOCUS(IDC_OTHER, OnOtherLeft)
END_MESSAGE_MAP()

struct EntryRefusal : ::testing::Test {
    kv::ui::test::Session session;
    int told = 0;

    // The next refusal is shown as a real box, answered with its OK.
    void ExpectBox()
    {
        session.on_message_box([this](const kv::msgbox::Request& r) {
            ++told;
            return kv::ui::ScreenMessageBox(r);
        });
        session.on_title(kTitle, [](WindowDriver& box) { box.click(IDOK); });
    }
};

}  // namespace

// However the field is left, one box, then the field with the focus and the
// text as typed; nothing stored and no other field's check run. Corrected,
// the entry is stored as typed.
TEST_F(EntryRefusal, ARefusedEntryKeepsItsTextAndTheFocusHoweverTheFieldIsLeft)
{
    const struct {
        const char* way;
        void (*leave)(WindowDriver&);
    } ways[] = {
        {"a tap on another field", [](WindowDriver& d) { d.click(IDC_OTHER); }},
        {"a tap on Store", [](WindowDriver& d) { d.click(IDOK); }},
        {"Tab", [](WindowDriver& d) { d.press(VK_TAB); }},
        {"Enter", [](WindowDriver& d) { d.press(VK_RETURN); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        ValueDialog dlg;
        told = 0;
        session.on<ValueDialog>([&](WindowDriver& d) {
            d.type(IDC_VALUE, L"abc");
            ExpectBox();
            way.leave(d);
            EXPECT_EQ(told, 1) << "told once";
            EXPECT_EQ(d.focus_id(), IDC_VALUE) << "the field keeps the focus";
            EXPECT_EQ(d.text(IDC_VALUE).ToUtf8(), "abc") << "the entry is not replaced";
            EXPECT_EQ(dlg.otherLeft, 0) << "the other field never had the focus";
            EXPECT_FALSE(dlg.stored.has_value());
            // The window writing its fields leaves the entry being corrected.
            dlg.FillFields();
            EXPECT_EQ(d.text(IDC_VALUE).ToUtf8(), "abc");
            // Store with the entry still refused: told again, nothing stored.
            ExpectBox();
            d.click(IDOK);
            EXPECT_EQ(told, 2);
            EXPECT_FALSE(dlg.stored.has_value());
            EXPECT_EQ(d.text(IDC_VALUE).ToUtf8(), "abc");
            // Corrected, it is what is stored.
            d.type(L"312.125");
            EXPECT_FALSE(kv::entry::HoldsRefusedEntry(dlg.GetDlgItem(IDC_VALUE)));
            d.click(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        ASSERT_TRUE(dlg.stored.has_value());
        EXPECT_DOUBLE_EQ(*dlg.stored, 312.125);
        EXPECT_EQ(session.pending_handlers(), 0u);
    }
}

// Cancel stays open whatever the field holds: no box, the dialog ends.
TEST_F(EntryRefusal, CancelLeavesWithoutAWord)
{
    ValueDialog dlg;
    session.on<ValueDialog>([&](WindowDriver& d) {
        d.type(IDC_VALUE, L"abc");
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(session.message_boxes().empty());
    EXPECT_FALSE(dlg.stored.has_value());
}
