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
#include "ui/CLoadStr.h"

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
        kv::entry::NumberRules rules;
        rules.required = true;
        return kv::entry::ReadNumber(GetDlgItem(IDC_VALUE), kTitle, &value, rules);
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

// The plain-number field reader: what the surveyor mistypes, against what was
// meant; a refusal says what could not be read, and a comma asks for a point.
TEST(NumberField, TextsReadWholeOrRefusedWithAWord)
{
    static const CLoadStr::StringTable english = {
        {29210, L"comma:%s"},   {29211, L"not a number:%s"}, {29212, L"exponent:%s"}, {29213, L"negative:%s"},
        {29214, L"too large:%s"}, {29215, L"not whole:%s"},  {29216, L"empty"},       {29217, L"not above 0:%s"},
    };
    CLoadStr::SetStringTables(&english, &english);
    kv::entry::NumberRules any;
    kv::entry::NumberRules factor;
    factor.required = true;
    factor.positive = true;
    kv::entry::NumberRules seconds;
    seconds.form.exponent = false;
    seconds.form.negative = false;
    seconds.required = true;
    const struct {
        const wchar_t* text;
        const kv::entry::NumberRules& rules;
        const wchar_t* told;  // empty: read
        double value;
    } cases[] = {
        {L"1.0002", factor, L"", 1.0002},
        {L"1,0002", factor, L"comma:1,0002", 0},
        {L"1,00012", factor, L"comma:1,00012", 0},
        {L"0,99985", any, L"comma:0,99985", 0},
        {L"5427520,125", any, L"comma:5427520,125", 0},
        {L"5427520.125", any, L"", 5427520.125},
        {L"1705412.25", any, L"", 1705412.25},
        {L"-2,5", any, L"comma:-2,5", 0},
        {L"-2.5", any, L"", -2.5},
        {L"abc", factor, L"not a number:abc", 0},
        {L"5m5", any, L"not a number:5m5", 0},
        {L"1m55", any, L"not a number:1m55", 0},
        {L"1013hPa", any, L"not a number:1013hPa", 0},
        {L"-5-3", any, L"not a number:-5-3", 0},
        {L" 7.5 ", seconds, L"", 7.5},
        {L"1e3", any, L"", 1000},
        {L"1e3", seconds, L"exponent:1e3", 0},
        {L"-3", seconds, L"negative:-3", 0},
        {L"0", factor, L"not above 0:0", 0},
        {L"", factor, L"empty", 0},
        {L"", any, L"", -7},  // an empty field that need not be filled leaves its value
        {L"1e999", any, L"too large:1e999", 0},
    };
    for (const auto& c : cases) {
        double value = -7.0;
        CString told;
        const bool read = kv::entry::ReadNumberText(c.text, &value, c.rules, &told);
        EXPECT_EQ(read, CString(c.told).IsEmpty()) << CString(c.text).ToUtf8();
        EXPECT_EQ(told, CString(read ? L"" : c.told)) << CString(c.text).ToUtf8();
        EXPECT_DOUBLE_EQ(value, read ? c.value : -7.0) << CString(c.text).ToUtf8();
    }
    int count = 9;
    CString told;
    EXPECT_FALSE(kv::entry::ReadWholeText(L"1,5", &count, seconds, &told));
    EXPECT_EQ(told, CString(L"comma:1,5"));
    EXPECT_FALSE(kv::entry::ReadWholeText(L"1.5", &count, seconds, &told));
    EXPECT_EQ(told, CString(L"not whole:1.5"));
    EXPECT_TRUE(kv::entry::ReadWholeText(L"12", &count, seconds, &told));
    EXPECT_EQ(count, 12);
    CLoadStr::SetStringTables(nullptr, nullptr);
}
