#include "framework/MessageBoxDialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/CDialog.h"
#include "framework/CFrameWnd.h"
#include "framework/CWinApp.h"
#include "framework/canvas.h"
#include "framework/winctrl.h"

namespace kv::ui {
namespace {

constexpr int kCaptionId = 100;
constexpr int kTextId = 101;

// The framework has no text library: the standard captions are its own.
const wchar_t* ButtonCaption(int id)
{
    switch (id) {
    case IDOK:
        return L"OK";
    case IDCANCEL:
        return L"Cancel";
    case IDABORT:
        return L"Abort";
    case IDRETRY:
        return L"Retry";
    case IDIGNORE:
        return L"Ignore";
    case IDYES:
        return L"Yes";
    case IDNO:
        return L"No";
    default:
        return L"";
    }
}

class CMessageBoxDialog : public CDialog {
public:
    CMessageBoxDialog(const kv::msgbox::Request& request, std::vector<int> buttons)
        : m_buttons(std::move(buttons)), m_default(kv::msgbox::default_button(request.type))
    {
        const SIZE screen = screen_size();
        const int w = std::max<int>(screen.cx, 120), h = std::max<int>(screen.cy, 120);
        const int margin = 8, rowHeight = std::max(32, h / 10);
        m_template.style = WS_POPUP | DS_MODALFRAME;
        m_template.cx = w;
        m_template.cy = h;
        m_template.caption = request.caption;
        kv::ui::DialogItem caption;
        caption.className = L"STATIC";
        caption.id = kCaptionId;
        caption.text = request.caption;
        caption.style = SS_LEFT | WS_VISIBLE;
        caption.x = margin;
        caption.y = margin;
        caption.cx = w - 2 * margin;
        caption.cy = rowHeight / 2;
        m_template.items.push_back(caption);
        kv::ui::DialogItem text = caption;
        text.id = kTextId;
        text.text = request.text;
        text.y = caption.y + caption.cy + margin;
        text.cy = h - text.y - rowHeight - 2 * margin;
        m_template.items.push_back(text);
        // The buttons share the bottom row, in the order the type lists them.
        const int count = static_cast<int>(m_buttons.size());
        const int width = count > 0 ? (w - margin * (count + 1)) / count : 0;
        for (int i = 0; i < count; ++i) {
            kv::ui::DialogItem button;
            button.className = L"BUTTON";
            button.id = m_buttons[static_cast<size_t>(i)];
            button.text = ButtonCaption(button.id);
            button.style = WS_VISIBLE | WS_TABSTOP | (button.id == m_default ? BS_DEFPUSHBUTTON : 0);
            button.x = margin + i * (width + margin);
            button.y = h - rowHeight - margin;
            button.cx = width;
            button.cy = rowHeight;
            m_template.items.push_back(button);
        }
        InitModalIndirect(&m_template, nullptr);
    }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (CWnd* button = GetDlgItem(m_default)) {
            GotoDlgCtrl(button);
            return FALSE;
        }
        return TRUE;
    }

    // A button ends the box with its own id; Escape only where Cancel is
    // offered, Enter presses the focused or default button.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam);
        if (std::find(m_buttons.begin(), m_buttons.end(), id) != m_buttons.end()) {
            EndDialog(id);
            return TRUE;
        }
        if (id == IDCANCEL || id == IDOK)
            return TRUE;
        return CDialog::OnCommand(wParam, lParam);
    }

private:
    kv::ui::DialogTemplate m_template;
    std::vector<int> m_buttons;
    int m_default;
};

}  // namespace

int ShowMessageBoxDialog(const kv::msgbox::Request& request)
{
    const std::vector<int> buttons = kv::msgbox::buttons(request.type);
    if (buttons.empty())
        return 0;
    CMessageBoxDialog box(request, buttons);
    const INT_PTR answer = box.DoModal();
    if (std::find(buttons.begin(), buttons.end(), static_cast<int>(answer)) == buttons.end())
        return kv::msgbox::default_button(request.type);
    return static_cast<int>(answer);
}

int ScreenMessageBox(const kv::msgbox::Request& request)
{
    if (request.kind == kv::msgbox::Request::Kind::Beep)
        return TRUE;
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()); frame && frame->m_hWnd) {
        const int answer = frame->ShowMessageBox(request);
        if (answer != 0)
            return answer;
    }
    return ShowMessageBoxDialog(request);
}

}  // namespace kv::ui
