// The scripted session through which tests drive windows as a person would:
// a virtual clock, a headless canvas, and handlers queued for the modal
// dialogs and message boxes the code under test opens. A modal dialog or box
// that no handler answers fails the test instead of waiting for ever.
//
//     kv::ui::test::Session session;
//     session.on<CPointDlg>([&](kv::ui::test::WindowDriver& d) {
//         d.type(IDC_NAME, L"P7");          // tap the field, type over it
//         session.advance(1000);            // timers fire on the virtual clock
//         EXPECT_TRUE(d.is_enabled(IDOK));
//         d.click(IDOK);                    // ends the dialog (or not)
//     });
//     session.on_message_box(IDYES, L"Overwrite");
//     EXPECT_EQ(CPointDlg(nullptr).DoModal(), IDOK);  // the code under test
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CString.h"
#include "core/msgbox.h"
#include "core/screen.h"
#include "framework/CWnd.h"
#include "framework/canvas.h"

namespace kv::ui::test {

// What the session throws (unless a reporter is set) when the script and the
// program disagree; test frameworks report it with its text.
struct Failure : std::runtime_error {
    explicit Failure(const std::string& what) : std::runtime_error(what) {}
};

class Session;

// A window as a handler sees it: read its controls, act on them. Control ids
// name direct or nested children; coordinates are the window's client pixels.
class WindowDriver {
public:
    WindowDriver(Session& session, HWND hwnd) : m_session(session), m_hwnd(hwnd) {}

    HWND hwnd() const { return m_hwnd; }
    CWnd* wnd() const { return CWnd::FromHandle(m_hwnd); }
    bool exists() const { return ::IsWindow(m_hwnd) != FALSE; }
    CString title() const;
    // The C++ class of the window's object (or the window class when none).
    std::string class_name() const;
    // The dialog's template number, 0 when not a template dialog.
    UINT template_id() const;

    // Reading. A missing control fails.
    HWND item(int id) const;
    CString text(int id) const;
    bool is_enabled(int id) const;
    bool is_visible(int id) const;
    bool is_checked(int id) const;
    // In this window's client pixels.
    CRect rect(int id) const;
    // The id of the control with the focus, 0 when the focus is elsewhere.
    int focus_id() const;
    // Texts of the visible controls, in tab order.
    std::vector<CString> visible_texts() const;

    // Acting. Each action runs the messages it causes before it returns.
    // A tap at the control's centre; fails when it is hidden or disabled.
    void click(int id);
    // Taps the field, selects what it holds and types the text in its place.
    void type(int id, const CString& text);
    // Types into whatever has the focus.
    void type(const CString& text);
    // A key pressed and released where the focus is (through the
    // pre-translation chain), optionally with Shift or Ctrl held.
    void press(UINT vk, bool shift = false, bool control = false);
    // A tap at a point of this window's client area.
    void tap(int x, int y);
    // A finger put down at one point of this window's client area, moved
    // to the other and lifted there.
    void drag(int x0, int y0, int x1, int y1);
    // A finger put down at a point and lifted `milliseconds` of the virtual
    // clock later (timers fire meanwhile).
    void hold(int x, int y, ULONGLONG milliseconds);
    // The scroll bar (SB_VERT or SB_HORZ) a list, tree or edit draws inside
    // itself, in this window's client pixels; empty when it shows none. A
    // combo box's is its dropped list's.
    CRect scroll_bar(int id, int bar) const;
    // Sets a check box to the state (tapping it as often as it takes) or
    // taps a radio button; fails when the box cannot get there.
    void check(int id, bool checked = true);
    // Opens the combo box and taps the item with this text (exactly, case
    // aside); fails when there is none.
    void choose(int comboId, const CString& itemText);
    // The selected item's text of a combo box or list box.
    CString selected_text(int id) const;
    // Taps the list box item with this text, scrolled into view first.
    void select(int listId, const CString& itemText);
    // Taps the list view row whose first column reads this, scrolled into
    // view first.
    void select_row(int listViewId, const CString& firstColumnText);
    // Taps the tree item found by its texts from the root down, opening the
    // branches on the way with their buttons.
    void select_tree_item(int treeId, const std::vector<CString>& path);
    // Taps the tab with this text.
    void choose_tab(int tabId, const CString& text);
    // Drags a slider's thumb to the position.
    void slide(int sliderId, int pos);

    // On a popup menu being tracked: taps the command's item (opening the
    // submenu that holds it first); fails when the menu has no such command
    // or it is disabled.
    void choose_command(UINT commandId);
    // Taps outside the menu: nothing is chosen.
    void dismiss_menu();
    // The texts of the items the menu level shows.
    std::vector<CString> menu_texts() const;

private:
    Session& m_session;
    HWND m_hwnd;
};

class Session {
public:
    using DialogHandler = std::function<void(WindowDriver&)>;
    // Returns the button id the user chose.
    using BoxHandler = std::function<int(const kv::msgbox::Request&)>;

    // width, height: the headless screen in pixels, made the process's
    // screen geometry for the session. Installs the virtual clock (starting
    // at 1 000 000 ms), the canvas and the handlers.
    explicit Session(int width = 480, int height = 640);
    // Puts everything back. Handlers never used fail the test (unless it
    // already failed here): through the reporter when one is set, else the
    // program stops with their list (a destructor cannot throw).
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Handlers for modal dialogs, in the order queued: the first one that
    // matches the innermost dialog runs once it is shown and painted.
    template <class T>
    void on(DialogHandler handler) {
        queue_dialog("class " + demangle(typeid(T).name()),
                     [](CWnd* w) { return dynamic_cast<T*>(w) != nullptr; }, std::move(handler));
    }
    void on_template(UINT id, DialogHandler handler);
    void on_title(const CString& title, DialogHandler handler);
    // Popup menus being tracked; the handler acts on the outermost level.
    void on_menu(DialogHandler handler);
    // Chooses the command in the next popup menu (0: dismisses it).
    void on_menu_command(UINT commandId);
    // Message boxes: answered with `answer`; when `containing` is not empty
    // only a box whose text contains it matches.
    void on_message_box(int answer, const CString& containing = CString());
    void on_message_box(BoxHandler handler, const CString& containing = CString());
    size_t pending_handlers() const { return m_queue.size(); }
    // Texts of the message boxes shown so far.
    const std::vector<CString>& message_boxes() const { return m_boxes; }

    // Any window (a modeless dialog, the frame).
    WindowDriver window(HWND hwnd) { return WindowDriver(*this, hwnd); }
    WindowDriver window(CWnd* wnd) { return WindowDriver(*this, wnd ? wnd->m_hWnd : nullptr); }

    // Runs the queued messages (posted, paint, due timers) until none is left.
    void pump();
    // Runs the queued messages, then the application's idle processing as its
    // message loop does when the queue runs dry (bars update their commands
    // and lay out delayed shows).
    void idle();
    // Moves the virtual clock on by `milliseconds`, firing every timer that
    // falls due on the way at its time, in order.
    void advance(ULONGLONG milliseconds);
    // Waits (in real time, at most timeoutMs milliseconds) for posts from
    // other threads, running messages until pred holds; false on time-out.
    // The time-out only ends a wait that would never succeed: a loaded
    // machine may take seconds to schedule the other thread.
    bool wait_for(const std::function<bool()>& pred, DWORD timeoutMs = 60000);
    HeadlessCanvas& canvas() { return m_canvas; }

    // Replaces throwing Failure: the reporter gets the text and the session
    // goes on (an unanswered dialog is cancelled).
    void set_reporter(std::function<void(const std::string&)> reporter) { m_reporter = std::move(reporter); }
    void fail(const std::string& what);

    static std::string demangle(const char* name);
    static std::string narrow(const CString& text) { return text.ToUtf8(); }

private:
    struct Entry {
        bool box = false;
        std::string description;
        std::function<bool(CWnd*)> matches;
        DialogHandler dialog;
        BoxHandler answer;
        CString containing;
    };
    void queue_dialog(std::string description, std::function<bool(CWnd*)> matches, DialogHandler handler);
    bool on_modal_idle(CWnd* modal);
    int on_box(const kv::msgbox::Request& request);

    HeadlessCanvas m_canvas;
    Canvas* m_previousCanvas = nullptr;
    kv::ScreenGeometry m_previousScreen;
    std::deque<Entry> m_queue;
    std::vector<CString> m_boxes;
    std::function<void(const std::string&)> m_reporter;
    ModalIdleHook m_previousIdle;
    kv::msgbox::Handler m_previousBox;
    bool m_clockWasVirtual = false;
    // Once the session has failed, handlers left over are a consequence, not
    // news.
    bool m_failed = false;
};

}  // namespace kv::ui::test
