// Every enabled button of the windows the menus open answers a tap: it
// changes what the window shows, opens or ends a window, or says why it
// cannot act. A button that does nothing and says nothing (a delete with no
// row chosen) fails here with the path to its window and its caption. Each
// button is tapped on a window opened afresh from its menu entry, in an
// empty project and in one with points; the dialogs a button opens are
// swept in their turn, two levels deep.
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MenuEntries.h"
#include "ProjectFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/mainframe/MenuApp.h"
#include "app/totalstation/T2.h"
#include "kits/CGridCtrl.h"
#include "ui/CLoadStr.h"

namespace {

using Entry = kvtest::MenuEntry;
using kvtest::AllMenuEntries;

std::string cls(HWND h)
{
    wchar_t c[64] = {};
    ::GetClassName(h, c, 64);
    return CString(c).ToUtf8();
}

std::string Snapshot(HWND root)
{
    std::ostringstream s;
    std::vector<HWND> stack{root};
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        if (!::IsWindow(h))
            continue;
        wchar_t t[256] = {};
        ::GetWindowText(h, t, 256);
        const std::string c = cls(h);
        s << ::GetDlgCtrlID(h) << ':' << c << ':' << CString(t).ToUtf8() << ':' << (::IsWindowVisible(h) ? 1 : 0)
          << (::IsWindowEnabled(h) ? 1 : 0);
        if (c == "BUTTON")
            s << ::SendMessage(h, BM_GETCHECK, 0, 0);
        if (c == "COMBOBOX")
            s << ::SendMessage(h, CB_GETCURSEL, 0, 0) << '/' << ::SendMessage(h, CB_GETCOUNT, 0, 0);
        if (c == "LISTBOX")
            s << ::SendMessage(h, LB_GETCURSEL, 0, 0) << '/' << ::SendMessage(h, LB_GETCOUNT, 0, 0);
        // A grid's rows are drawn, not windows of their own.
        if (auto* grid = dynamic_cast<CGridCtrl*>(CWnd::FromHandle(h))) {
            const CCellRange chosen = grid->GetSelectedCellRange();
            s << grid->GetRowCount() << 'x' << grid->GetColumnCount() << '/' << chosen.GetMinRow() << ','
              << chosen.GetMaxRow() << '[';
            for (int row = 0; row < std::min(grid->GetRowCount(), 200); ++row)
                for (int col = 0; col < grid->GetColumnCount(); ++col)
                    s << CString(grid->GetItemText(row, col)).ToUtf8() << '|';
            s << ']';
        }
        if (c == "SysListView32")
            s << ::SendMessage(h, LVM_GETITEMCOUNT, 0, 0) << '/' << ::SendMessage(h, LVM_GETNEXTITEM, -1, LVNI_SELECTED);
        RECT r{};
        ::GetWindowRect(h, &r);
        s << '@' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ';';
        for (HWND ch = ::GetWindow(h, GW_CHILD); ch; ch = ::GetWindow(ch, GW_HWNDNEXT))
            stack.push_back(ch);
    }
    return s.str();
}

std::set<HWND> Shown(HWND frame)
{
    std::set<HWND> out;
    for (HWND w = ::GetWindow(frame, GW_HWNDFIRST); w; w = ::GetWindow(w, GW_HWNDNEXT))
        if (::IsWindowVisible(w))
            out.insert(w);
    for (HWND w = ::GetWindow(frame, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
        if (::IsWindowVisible(w))
            out.insert(w);
    return out;
}

struct Button {
    int id;
    std::string caption;
};

std::vector<Button> Buttons(HWND root)
{
    std::vector<Button> out;
    std::vector<HWND> stack{root};
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        for (HWND ch = ::GetWindow(h, GW_CHILD); ch; ch = ::GetWindow(ch, GW_HWNDNEXT)) {
            stack.push_back(ch);
            if (cls(ch) == "BUTTON" && ::IsWindowVisible(ch) && ::IsWindowEnabled(ch)) {
                wchar_t t[128] = {};
                ::GetWindowText(ch, t, 128);
                const int id = ::GetDlgCtrlID(ch);
                if (id != IDCANCEL && id != IDOK)
                    out.push_back({id, CString(t).ToUtf8()});
            }
        }
    }
    return out;
}

struct Param {
    Entry entry;
    bool points;
};

struct MenuButtons : kvtest::ProjectFrameTest, ::testing::WithParamInterface<Param> {
    static int& Modal()
    {
        static int modal = 0;
        return modal;
    }
    std::string where;
    int reached = 0;  // windows met
    std::set<std::string> sweptClasses;

    void CloseModal(kv::ui::test::WindowDriver& d)
    {
        if (auto* dlg = dynamic_cast<CDialog*>(d.wnd()); dlg && d.exists())
            dlg->EndDialog(IDCANCEL);
    }

    // What a path of taps from the menu entry reached: a modal dialog, or
    // a bar or window beside the map the entry opened; not ok when the path
    // could not be followed.
    struct Reached {
        bool ok = false;
        bool modal = false;
        std::string cls;
        std::vector<Button> buttons;
        bool acted = false;
        bool opensModal = false;
    };

    // Runs the entry, taps the path's buttons through the modal dialogs it
    // opens and, at the path's end, the button `click` (< 0: only looks).
    int m_run = 0;
    Reached Run(const std::vector<int>& pathIn, int click)
    {
        auto r = std::make_shared<Reached>();
        const int run = ++m_run;
        const std::vector<int> path = pathIn;
        session().idle();
        auto queue = std::make_shared<std::function<void(size_t)>>();
        *queue = [this, r, run, path, click, weak = std::weak_ptr<std::function<void(size_t)>>(queue)](size_t depth) {
            session().on<CWnd>([this, r, run, path, click, weak, depth](kv::ui::test::WindowDriver& d) {
                if (run != m_run) {  // left over from an earlier run
                    ++Modal();
                    CloseModal(d);
                    return;
                }
                if (depth < path.size()) {
                    if (!::IsWindow(::GetDlgItem(d.hwnd(), path[depth])) || !d.is_enabled(path[depth]) ||
                        !d.is_visible(path[depth])) {
                        CloseModal(d);
                        return;
                    }
                    if (auto q = weak.lock())
                        (*q)(depth + 1);
                    d.click(path[depth]);
                    session().pump();
                    CloseModal(d);
                    return;
                }
                r->ok = true;
                r->modal = true;
                r->cls = d.class_name();
                r->buttons = Buttons(d.hwnd());
                if (click >= 0)
                    Act(d.hwnd(), click, *r);
                CloseModal(d);
            });
        };
        (*queue)(0);
        const std::set<HWND> before = Shown(frame()->m_hWnd);
        {
            CMenuApp menus;
            GetParam().entry.item.run(menus);
        }
        session().idle();
        if (!r->ok && path.empty()) {
            // A bar or window beside the map.
            for (HWND w : Shown(frame()->m_hWnd)) {
                if (before.count(w))
                    continue;
                r->ok = true;
                r->cls = kv::ui::test::Session::demangle(typeid(*CWnd::FromHandle(w)).name());
                r->buttons = Buttons(w);
                if (click >= 0)
                    Act(w, click, *r);
                break;
            }
        }
        ++m_run;  // what is left queued of this run is answered as a stray
        return *r;
    }

    void Act(HWND w, int id, Reached& r)
    {
        HWND bh = ::GetDlgItem(w, id);
        if (!bh)
            for (HWND h : Descendants(w))
                if (::GetDlgCtrlID(h) == id)
                    bh = h;
        if (!bh || !::IsWindowVisible(bh) || !::IsWindowEnabled(bh)) {
            r.acted = true;
            return;
        }
        if (cls(bh) == "BUTTON") {
            const LONG style = ::GetWindowLong(bh, GWL_STYLE) & 0xF;
            if ((style == BS_AUTORADIOBUTTON || style == BS_RADIOBUTTON) && ::SendMessage(bh, BM_GETCHECK, 0, 0)) {
                r.acted = true;  // a chosen option chosen again
                return;
            }
        }
        const std::string s0 = Snapshot(w);
        const int m0 = Modal();
        const size_t b0 = session().message_boxes().size();
        const std::set<HWND> sh0 = Shown(frame()->m_hWnd);
        const int mode = frame()->GetUIMode();
        // A modal dialog the tap ends is still there until its loop returns.
        CWnd* wnd = CWnd::FromHandle(w);
        const bool runs = wnd && (wnd->m_nFlags & WF_CONTINUEMODAL);
        CDialogBar* worker = frame()->GetWorkerToolbar();
        session().window(w).click(id);
        session().pump();
        r.opensModal = Modal() != m0;
        r.acted = !::IsWindow(w) || !::IsWindowVisible(w) || (runs && !(wnd->m_nFlags & WF_CONTINUEMODAL)) || Modal() != m0 || session().message_boxes().size() != b0 ||
                  Snapshot(w) != s0 || Shown(frame()->m_hWnd) != sh0 || frame()->GetUIMode() != mode ||
                  frame()->GetWorkerToolbar() != worker;
    }

    static std::vector<HWND> Descendants(HWND root)
    {
        std::vector<HWND> out, stack{root};
        while (!stack.empty()) {
            HWND h = stack.back();
            stack.pop_back();
            for (HWND ch = ::GetWindow(h, GW_CHILD); ch; ch = ::GetWindow(ch, GW_HWNDNEXT)) {
                stack.push_back(ch);
                out.push_back(ch);
            }
        }
        return out;
    }

    void SweepAt(const std::vector<int>& path, const std::string& trail, int depth)
    {
        const Reached found = Run(path, -1);
        if (!found.ok)
            return;
        ++reached;
        if (found.cls == "CMenu1Dlg" || !sweptClasses.insert(found.cls).second)
            return;  // menus are entries of their own; a dialog met before was swept there
        for (const Button& b : found.buttons) {
            const Reached r = Run(path, b.id);
            if (!r.ok)
                continue;
            EXPECT_TRUE(r.acted) << where << trail << " [" << found.cls << "] button " << b.id << " \"" << b.caption
                                 << "\" does nothing and says nothing";
            if (r.opensModal && depth < 2 && found.modal) {
                std::vector<int> deeper = path;
                deeper.push_back(b.id);
                SweepAt(deeper, trail + " > " + b.caption, depth + 1);
            }
        }
    }
};

}  // namespace

TEST_P(MenuButtons, AnswerATap)
{
    const Entry& e = GetParam().entry;
    where = std::string(GetParam().points ? "[points] " : "[empty] ") + e.menu + "/" + std::to_string(e.index) +
            " \"" + CString(CLoadStr(e.item.caption)).ToUtf8() + "\"";
    ASSERT_NO_FATAL_FAILURE(kvtest::OfferMenuEntry(app(), e));
    if (GetParam().points) {
        project.store_point(L"1", 5000.0, 1000.0, 100.0, L"CP");
        project.store_point(L"2", 5010.0, 1005.0, 101.0, L"CP");
        project.store_point(L"3", 5020.0, 1000.0, 102.0, L"EP");
        session().idle();
    }
    Modal() = 0;
    session().set_reporter([](const std::string&) { ++Modal(); });
    SweepAt({}, "", 0);
    EXPECT_GT(reached, 0) << where << " opened no window";
}

std::vector<Param> AllParams()
{
    std::vector<Param> out;
    for (const Entry& e : AllMenuEntries())
        for (bool points : {false, true})
            out.push_back({e, points});
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryMenu, MenuButtons, ::testing::ValuesIn(AllParams()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             std::string name = std::string(info.param.points ? "p_" : "e_") + info.param.entry.menu;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name + "_" + std::to_string(info.param.entry.index);
                         });
