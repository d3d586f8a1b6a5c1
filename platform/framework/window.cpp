// Windows, handles, the per-thread queues, timers, focus, geometry and paint.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <shared_mutex>
#include <unordered_map>

#include "core/screen.h"
#include "core/sync.h"
#include "core/timeapi.h"
#include "framework/mouse_wheel.h"
#include "framework/CDC.h"
#include "framework/canvas.h"
#include "framework/control_bars.h"
#include "framework/control_util.h"
#include "framework/clock.h"
#include "framework/input.h"
#include "framework/window_internal.h"

static HWND top_level_of(HWND h);

using namespace kv::ui::detail;

namespace {

// ---------------------------------------------------------------------------
// Handle table. A handle carries its slot and the slot's generation, so a
// handle of a destroyed window never names the window that reuses its slot.
struct Slot {
    uint32_t generation = 1;
    std::shared_ptr<Window> window;
};

struct Table {
    // Read on every message (from any thread), written when windows come and go.
    std::shared_mutex m;
    std::vector<Slot> slots{1};  // slot 0 unused
    std::vector<uint32_t> freeSlots;
    // Top-level windows of every thread, topmost first.
    std::vector<HWND> topLevel;
};

Table& table() {
    static Table* t = new Table;  // outlives static destructors that destroy windows
    return *t;
}

HWND encode(uint32_t index, uint32_t generation) {
    return reinterpret_cast<HWND>((static_cast<uintptr_t>(generation) << 32) | index);
}

void decode(HWND h, uint32_t& index, uint32_t& generation) {
    const auto v = reinterpret_cast<uintptr_t>(h);
    index = static_cast<uint32_t>(v & 0xFFFFFFFFu);
    generation = static_cast<uint32_t>(v >> 32);
}

// The handle's slot, with the table's lock held; null for a stale handle.
Slot* slot_locked(Table& t, HWND h) {
    uint32_t index, generation;
    decode(h, index, generation);
    if (index == 0 || index >= t.slots.size()) return nullptr;
    Slot& s = t.slots[index];
    return s.generation == generation ? &s : nullptr;
}

std::shared_ptr<Window> lookup_locked(Table& t, HWND h) {
    Slot* s = slot_locked(t, h);
    return s ? s->window : nullptr;
}

// ---------------------------------------------------------------------------
// Thread states.
struct ThreadRegistry {
    std::mutex m;
    std::unordered_map<DWORD, std::weak_ptr<ThreadState>> byId;
};
ThreadRegistry& registry() {
    static ThreadRegistry* r = new ThreadRegistry;
    return *r;
}

struct ThreadHolder {
    std::shared_ptr<ThreadState> state;
    ~ThreadHolder() {
        if (!state) return;
        {
            std::lock_guard<std::mutex> lock(state->m);
            state->closed = true;
            for (auto& item : state->sent) item->done = true;
            state->sent.clear();
            state->posted.clear();
            state->taken.clear();
            state->inputWake = nullptr;
        }
        state->cv.notify_all();
        std::lock_guard<std::mutex> lock(registry().m);
        registry().byId.erase(state->threadId);
    }
};
thread_local ThreadHolder t_holder;

// Senders wait on this one (a sent item is finished by another thread).
std::mutex g_sentMutex;
std::condition_variable g_sentCv;

// Work was just queued for target's owner, under target.m: true when the
// owner said it sleeps (or is about to), and must be woken. The flag goes
// down at once, so a burst of posts wakes a sleeping owner once and an owner
// at work not at all. wake receives the screen's wake, if any.
bool take_sleeper(ThreadState& target, std::function<void()>& wake) {
    if (!target.asleep) return false;
    target.asleep = false;
    wake = target.inputWake;
    return true;
}

// Wakes the owner take_sleeper found asleep, on its queue or on its screen
// input; called after the lock is released. A thread that posts to itself
// is not waiting.
void wake_owner(ThreadState& target, const std::function<void()>& wake) {
    target.cv.notify_all();
    if (wake && target.threadId != GetCurrentThreadId()) wake();
}

CreateHook g_createHook = nullptr;
DestroyHook g_destroyHook = nullptr;

// ---------------------------------------------------------------------------
// Classes.
struct ClassRecord {
    WNDCLASS wc{};
    std::wstring name;
};
std::wstring fold(const wchar_t* s) {
    std::wstring r = s ? s : L"";
    for (auto& c : r) c = static_cast<wchar_t>(std::towupper(c));
    return r;
}
struct ClassTable {
    std::mutex m;
    std::map<std::wstring, ClassRecord> classes;
};
ClassTable& classes() {
    static ClassTable* c = new ClassTable;
    return *c;
}
void ensure_builtin_classes() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefDlgProc;
        wc.lpszClassName = L"#32770";
        // Dialogs erase to the dialog face (a system colour index plus one).
        wc.hbrBackground = reinterpret_cast<void*>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
        RegisterClass(&wc);
        register_builtin_controls();
    });
}

// ---------------------------------------------------------------------------
// Helpers on the owning thread.
bool on_own_thread(const Window& w) { return w.thread == GetCurrentThreadId(); }

POINT screen_origin(Window* w) {
    POINT p{0, 0};
    while (w) {
        p.x += w->rect.left;
        p.y += w->rect.top;
        w = (w->style & WS_CHILD) ? find_local(w->parent) : nullptr;
    }
    return p;
}

bool visible_chain(Window* w) {
    while (w) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (!(w->style & WS_CHILD)) return true;
        w = find_local(w->parent);
    }
    return false;
}

bool is_descendant(HWND ancestor, HWND h) {
    Window* w = find_local(h);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == ancestor) return true;
        w = find_local(w->parent);
    }
    return false;
}

bool same_or_descendant(HWND ancestor, HWND h) { return h && (h == ancestor || is_descendant(ancestor, h)); }

RECT client_of(const Window& w) { return RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top}; }

void invalidate_tree(Window* w) {
    w->invalid = true;
    if (w->ts) w->ts->paintPending = true;
    w->invalidRect = client_of(*w);
    w->erase = true;
    for (HWND c : w->children)
        if (Window* cw = find_local(c)) invalidate_tree(cw);
}

// A top-level window leaving the screen uncovers what lay beneath it: those
// windows paint again, as a system repaints what a closed window bared, so
// the screen never keeps showing a window that is gone (a dialog's buttons
// still drawn over the one that is really there).
void expose_beneath(const Window& gone) {
    if (gone.style & WS_CHILD) return;
    for (HWND o : current_thread().windows) {
        Window* ow = find_local(o);
        if (!ow || ow == &gone || (ow->style & WS_CHILD) || !(ow->style & WS_VISIBLE) || ow->destroying) continue;
        RECT both;
        if (IntersectRect(&both, &ow->rect, &gone.rect)) invalidate_tree(ow);
    }
}

bool message_in_range(UINT message, UINT low, UINT high) {
    if (low == 0 && high == 0) return true;
    return message >= low && message <= high;
}

bool window_matches(HWND filter, HWND h) {
    if (!filter) return true;
    return h == filter || is_descendant(filter, h);
}

void note_message(ThreadState& ts, const MSG& msg) {
    ts.lastMessageTime = msg.time;
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        ts.keys[msg.wParam & 0xFF] |= 0x80;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        ts.keys[msg.wParam & 0xFF] &= 0x7F;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ts.keys[VK_LBUTTON] |= 0x80;
        break;
    case WM_LBUTTONUP:
        ts.keys[VK_LBUTTON] &= 0x7F;
        break;
    default:
        break;
    }
}

// Runs the messages other threads sent to this one.
void run_sent(ThreadState& ts) {
    // Every look at the queue comes here: a flag first, so that a thread
    // busy taking posts does not contend for the lock with those posting.
    // An item sent after the look is run at the next.
    if (!ts.sentPending.load(std::memory_order_acquire)) return;
    for (;;) {
        std::shared_ptr<SentItem> item;
        {
            std::lock_guard<std::mutex> lock(ts.m);
            if (ts.sent.empty()) {
                ts.sentPending.store(false, std::memory_order_relaxed);
                return;
            }
            item = ts.sent.front();
            ts.sent.pop_front();
        }
        const LRESULT r = SendMessage(item->msg.hwnd, item->msg.message, item->msg.wParam, item->msg.lParam);
        {
            std::lock_guard<std::mutex> lock(g_sentMutex);
            item->result = r;
            item->done = true;
        }
        g_sentCv.notify_all();
    }
}

// Screen input is queued for "the focus window" or "the window under the
// point" (see input.h); these stand for them in the queue, never as windows.
const HWND kKeyInputTarget = reinterpret_cast<HWND>(~uintptr_t{0});
const HWND kMouseInputTarget = reinterpret_cast<HWND>(~uintptr_t{1});

// False when the window, or one it lies in, is disabled: a window under a
// modal box or a long operation's progress window takes no tap, even where
// its own controls are enabled.
bool takes_taps(HWND h) {
    for (Window* w = find_local(h); w; w = find_local(w->parent)) {
        if (w->style & WS_DISABLED) return false;
        if (!(w->style & WS_CHILD)) break;
    }
    return true;
}

// Gives queued screen input its window as things stand now; false when no
// window would take it. Other messages are left as they are.
bool resolve_input_target(MSG& m) {
    if (m.hwnd == kKeyInputTarget) {
        m.hwnd = GetFocus();
        if (!m.hwnd) m.hwnd = GetActiveWindow();
        return m.hwnd != nullptr;
    }
    if (m.hwnd == kMouseInputTarget) {
        POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
        m.hwnd = GetCapture();
        if (!m.hwnd) m.hwnd = WindowFromPoint(p);
        if (!m.hwnd || (m.hwnd != GetCapture() && !takes_taps(m.hwnd))) return false;
        ScreenToClient(m.hwnd, &p);
        m.lParam = MAKELPARAM(p.x, p.y);
    }
    return true;
}

// The screen reports presses only. As the system's own input does, a
// second press of the left button on the same window, within the
// double-click time and a few pixels of the first, is a double click when
// the window's class asks for them (CS_DBLCLKS); the press after it starts
// anew.
constexpr DWORD kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 2;  // pixels each way

bool wants_double_clicks(HWND h) {
    auto w = find(h);
    WNDCLASS wc{};
    return w && GetClassInfo(nullptr, w->className.c_str(), &wc) && (wc.style & CS_DBLCLKS) != 0;
}

UINT press_or_double_click(HWND h, POINT screen, DWORD time) {
    struct Press {
        HWND hwnd = nullptr;
        POINT at{};
        DWORD time = 0;
    };
    thread_local Press last;
    const bool twice = last.hwnd == h && time - last.time <= kDoubleClickMs &&
                       std::abs(screen.x - last.at.x) <= kDoubleClickSlop &&
                       std::abs(screen.y - last.at.y) <= kDoubleClickSlop && wants_double_clicks(h);
    last = twice ? Press{} : Press{h, screen, time};
    return twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
}

ULONGLONG steady_ms() {
    return static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count());
}

// A thread that never sleeps (a long operation looking at its queue) still
// takes the screen's input, a few times a frame; true when it polled.
bool poll_input(ThreadState& ts) {
    if (!ts.inputPoll) return false;
    const ULONGLONG now = steady_ms();
    if (!ts.inputScripted && now - ts.lastInputPoll < kv::ui::kInputPollMs) return false;
    ts.lastInputPoll = now;
    ts.inputPoll();
    return true;
}

// A top-level window about to go (hidden or destroyed) takes the presses
// aimed at it along: a tap on a Cancel as its window closes must not fall on
// what lies beneath. What the screen holds is taken first, so the finger's
// last tap counts too. Only presses go: a lift still ends its tap, and a
// window that saw no press takes no tap from it.
void drop_presses_aimed_at(HWND top) {
    ThreadState& ts = current_thread();
    if (ts.inputPoll) {
        ts.lastInputPoll = steady_ms();
        const std::shared_ptr<Window> going = find(top);
        if (going) going->leaving = true;
        ts.inputPoll();
        if (going) going->leaving = false;
    }
    auto aimed = [top](const MSG& m) {
        if (m.hwnd != kMouseInputTarget || (m.message != WM_LBUTTONDOWN && m.message != WM_LBUTTONDBLCLK)) return false;
        const HWND under = WindowFromPoint(POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)});
        return under && top_level_of(under) == top;
    };
    std::erase_if(ts.taken, aimed);
    std::lock_guard<std::mutex> lock(ts.m);
    std::erase_if(ts.posted, aimed);
}

// A key typed or a button pressed on the screen, still queued: a person's
// next act. Lifts and moves carry on what an act began.
bool screen_act(const MSG& m) {
    if (m.hwnd == kKeyInputTarget) return m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN || m.message == WM_CHAR;
    if (m.hwnd == kMouseInputTarget)
        return m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_LBUTTONDBLCLK;
    return false;
}

// A window to paint, as WM_PAINT for it in `out`.
bool paint_due(ThreadState& ts, MSG* out, HWND filter) {
    // Taken down before the walk, so that an invalidation during it is not
    // lost; put back while a shown window is still invalid. A hidden one is
    // invalidated again when it is shown.
    if (!ts.paintPending.exchange(false)) return false;
    bool anyInvalid = false;
    for (HWND h : ts.windows) {
        Window* w = find_local(h);
        if (!w || !w->invalid || w->destroying || !visible_chain(w)) continue;
        anyInvalid = true;
        if (!window_matches(filter, h)) continue;
        ts.paintPending = true;
        *out = MSG{h, WM_PAINT, 0, 0, GetTickCount(), {}};
        return true;
    }
    if (anyInvalid) ts.paintPending = true;
    return false;
}

// More paints than any change of the windows an act leaves takes; a window
// that invalidates itself as it paints holds the next act no longer.
constexpr unsigned kMaxPaintsBeforeAct = 64;

// screenInput false: the look for the work ahead of the screen's next act
// (work_queued); the screen's input not yet taken is left for later. That
// look, and the application loop's own take (get_message_after_paints), stop
// at an act taken already, even one that came in the same batch of the
// screen's events as the act before it: the windows paint first and the
// loop does its idle work, and what is queued behind the act waits for it.
// Other loops (a progress window's, a test's) take the queue in order.
bool peek_internal(ThreadState& ts, MSG* out, HWND filter, UINT low, UINT high, UINT remove,
                   bool screenInput = true) {
    run_sent(ts);
    bool holdActs = (!screenInput || ts.actsWaitForPaint) && !filter && message_in_range(WM_PAINT, low, high);
    bool actWaits = false;
    // Messages are nearly always taken from the front, which a deque gives
    // up without the general erase's moves.
    auto erase = [](std::deque<MSG>& q, std::deque<MSG>::iterator it) {
        if (it == q.begin()) {
            q.pop_front();
            return q.begin();
        }
        return q.erase(it);
    };
    auto take_from = [&](std::deque<MSG>& q) {
        for (auto it = q.begin(); it != q.end();) {
            if (!message_in_range(it->message, low, high)) {
                ++it;
                continue;
            }
            if (holdActs && screen_act(*it)) {
                actWaits = true;
                return false;
            }
            MSG m = *it;
            const bool screenPress = it->hwnd == kMouseInputTarget && it->message == WM_LBUTTONDOWN;
            const POINT screenAt{GET_X_LPARAM(it->lParam), GET_Y_LPARAM(it->lParam)};
            if (!resolve_input_target(m)) {
                // Input with no window to take it goes, as it would have
                // been refused when posted; a lift of the button still ends
                // the tap.
                if (remove & PM_REMOVE) {
                    note_message(ts, m);
                    it = erase(q, it);
                } else {
                    ++it;
                }
                continue;
            }
            if (filter && !(m.hwnd && window_matches(filter, m.hwnd))) {
                ++it;
                continue;
            }
            // Only the press taken from the queue counts towards a double click.
            if (screenPress && (remove & PM_REMOVE)) m.message = press_or_double_click(m.hwnd, screenAt, m.time);
            *out = m;
            if (remove & PM_REMOVE) erase(q, it);
            note_message(ts, *out);
            return true;
        }
        return false;
    };
    if (!ts.taken.empty() && take_from(ts.taken)) return true;
    {
        std::lock_guard<std::mutex> lock(ts.m);
        if (ts.taken.empty() && !ts.posted.empty()) {
            ts.taken.swap(ts.posted);
        } else {
            // A filtered look that found nothing among the older messages:
            // the newer ones join them, in order.
            while (!ts.posted.empty()) {
                ts.taken.push_back(ts.posted.front());
                ts.posted.pop_front();
            }
        }
    }
    if (!ts.taken.empty() && !actWaits && take_from(ts.taken)) return true;
    if (actWaits) {
        if (ts.paintsBeforeAct < kMaxPaintsBeforeAct && paint_due(ts, out, filter)) {
            if (remove & PM_REMOVE) ++ts.paintsBeforeAct;
            return true;
        }
        if (!screenInput) return false;
        // Nothing left to paint: the act itself.
        holdActs = false;
        if (take_from(ts.taken)) {
            if (remove & PM_REMOVE) ts.paintsBeforeAct = 0;
            return true;
        }
    }
    {
        std::lock_guard<std::mutex> lock(ts.m);
        if (ts.quitPosted && !filter && message_in_range(WM_QUIT, low, high) && ts.taken.empty()) {
            *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(ts.quitCode), 0, GetTickCount(), {}};
            if (remove & PM_REMOVE) ts.quitPosted = false;
            return true;
        }
    }
    if (message_in_range(WM_PAINT, low, high) && paint_due(ts, out, filter)) return true;
    // The screen's input is taken once what came before it has run and
    // painted, as a person's next tap comes after the screen showed what the
    // last one did; it goes before timers.
    if (screenInput && ts.inputPoll && poll_input(ts)) {
        holdActs = false;  // nothing is left to paint
        {
            std::lock_guard<std::mutex> lock(ts.m);
            while (!ts.posted.empty()) {
                ts.taken.push_back(ts.posted.front());
                ts.posted.pop_front();
            }
        }
        if (!ts.taken.empty() && take_from(ts.taken)) return true;
    }
    if (message_in_range(WM_TIMER, low, high) && !ts.timers.empty()) {
        const ULONGLONG now = kv::ui::clock_now();
        Timer* best = nullptr;
        for (auto& t : ts.timers) {
            if (t.due > now || !window_matches(filter, t.hwnd)) continue;
            if (!best || t.due < best->due) best = &t;
        }
        if (best) {
            *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc),
                       static_cast<DWORD>(now), {}};
            if (remove & PM_REMOVE) best->due = now + std::max<UINT>(best->period, 1);
            return true;
        }
    }
    return false;
}

constexpr unsigned kMaxSleepMs = 1000;

// Waits until something may have arrived: a post, a sent message, or the
// next timer's time.
void wait_for_work(ThreadState& ts) {
    if (ts.inputWait && !kv::ui::virtual_clock_installed()) {
        // Blocks on the screen and the queue together: nothing runs until
        // input, a post or the next timer, or a second has passed: code that
        // waits in WaitMessage for a state another thread sets without
        // posting (an instrument's reply) still looks again.
        unsigned wait = kMaxSleepMs;
        if (!ts.timers.empty()) {
            const ULONGLONG now = kv::ui::clock_now();
            ULONGLONG next = ~0ull;
            for (const auto& t : ts.timers) next = std::min(next, t.due);
            wait = next <= now ? 0u : static_cast<unsigned>(std::min<ULONGLONG>(next - now, kMaxSleepMs));
        }
        if (!ts.taken.empty() || wait == 0) return;
        // What was painted last shows before the sleep, and input that came
        // meanwhile is taken first.
        ts.lastInputPoll = steady_ms();
        if (ts.inputPoll) ts.inputPoll();
        {
            std::lock_guard<std::mutex> lock(ts.m);
            if (!ts.posted.empty() || !ts.sent.empty() || ts.quitPosted) return;
            ts.asleep = true;
        }
        // A post after the look above finds the flag and calls wake, which
        // ends this wait at once, or the next one if it has not begun yet.
        auto waitFor = ts.inputWait;
        waitFor(wait);
        {
            std::lock_guard<std::mutex> lock(ts.m);
            ts.asleep = false;
        }
        ts.lastInputPoll = steady_ms();
        return;
    }
    ULONGLONG wait = 100;
    if (!kv::ui::virtual_clock_installed() && !ts.timers.empty()) {
        const ULONGLONG now = kv::ui::clock_now();
        ULONGLONG next = ~0ull;
        for (const auto& t : ts.timers) next = std::min(next, t.due);
        wait = next <= now ? 0 : std::min<ULONGLONG>(next - now, 1000);
    } else if (ts.timers.empty() && !kv::ui::virtual_clock_installed()) {
        wait = 1000;
    }
    if (!ts.taken.empty() || wait == 0) return;
    std::unique_lock<std::mutex> lock(ts.m);
    if (!ts.posted.empty() || !ts.sent.empty() || ts.quitPosted) return;
    ts.asleep = true;
    ts.cv.wait_for(lock, std::chrono::milliseconds(wait));
    ts.asleep = false;
}

LRESULT call_proc(const std::shared_ptr<Window>& w, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = w->proc;
    if (!proc) return 0;
    return proc(w->hwnd, message, wParam, lParam);
}

void unlink(Window* w) {
    Table& t = table();
    if (w->style & WS_CHILD) {
        if (Window* p = find_local(w->parent)) {
            auto& c = p->children;
            c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
        }
    } else {
        std::lock_guard<std::shared_mutex> lock(t.m);
        t.topLevel.erase(std::remove(t.topLevel.begin(), t.topLevel.end(), w->hwnd), t.topLevel.end());
    }
}

void free_handle(HWND h) {
    Table& t = table();
    std::shared_ptr<Window> keep;
    {
        std::lock_guard<std::shared_mutex> lock(t.m);
        uint32_t index, generation;
        decode(h, index, generation);
        if (index == 0 || index >= t.slots.size() || t.slots[index].generation != generation) return;
        keep = std::move(t.slots[index].window);
        t.slots[index].window.reset();
        if (keep) keep->freed = true;
        t.slots[index].generation++;
        if (t.slots[index].generation == 0) t.slots[index].generation = 1;
        t.freeSlots.push_back(index);
    }
    // The record itself goes when the last call running on it returns.
}

void destroy_tree(HWND h) {
    Window* w = find_local(h);
    if (!w) return;
    w->destroying = true;
    SendMessage(h, WM_DESTROY, 0, 0);
    w = find_local(h);
    if (!w) return;
    const std::vector<HWND> kids = w->children;
    for (HWND c : kids) destroy_tree(c);
    ThreadState& ts = current_thread();
    ts.timers.erase(std::remove_if(ts.timers.begin(), ts.timers.end(), [h](const Timer& t) { return t.hwnd == h; }),
                    ts.timers.end());
    SendMessage(h, WM_NCDESTROY, 0, 0);
    w = find_local(h);
    if (!w) return;
    void* object = w->object;
    w->object = nullptr;
    unlink(w);
    ts.windows.erase(std::remove(ts.windows.begin(), ts.windows.end(), h), ts.windows.end());
    if (ts.focus == h) ts.focus = nullptr;
    if (ts.focusTold == h) ts.focusTold = nullptr;
    if (ts.capture == h) ts.capture = nullptr;
    if (ts.active == h) ts.active = nullptr;
    free_handle(h);
    if (g_destroyHook) g_destroyHook(h, object);
}

}  // namespace

// ---------------------------------------------------------------------------
namespace kv::ui::detail {

ThreadState& current_thread() {
    if (!t_holder.state) {
        auto s = std::make_shared<ThreadState>();
        s->threadId = GetCurrentThreadId();
        t_holder.state = s;
        std::lock_guard<std::mutex> lock(registry().m);
        registry().byId[s->threadId] = s;
    }
    return *t_holder.state;
}

// The last own window looked up: a message goes through several look-ups of
// the same handle, and the thread's own windows change only on this thread.
struct LookupCache {
    HWND h = nullptr;
    std::shared_ptr<Window> w;
};
thread_local LookupCache t_lookup;

std::shared_ptr<Window> find(HWND h) {
    if (!h) return nullptr;
    // Named once: each use of a thread-local object of a shared library
    // goes through a call.
    LookupCache& cache = t_lookup;
    if (h == cache.h && cache.w && !cache.w->freed) return cache.w;
    std::shared_ptr<Window> w;
    {
        Table& t = table();
        std::shared_lock<std::shared_mutex> lock(t.m);
        w = lookup_locked(t, h);
    }
    if (w && on_own_thread(*w)) {
        cache.h = h;
        cache.w = w;
    }
    return w;
}

Window* find_local(HWND h) {
    if (!h) return nullptr;
    // The cache holds only the thread's own windows; the window is not
    // counted again for every look-up a message makes.
    LookupCache& cache = t_lookup;
    if (h == cache.h && cache.w && !cache.w->freed) return cache.w.get();
    auto w = find(h);
    if (!w || !on_own_thread(*w)) return nullptr;
    return w.get();  // the slot keeps it alive while the handle is valid
}

void set_create_hook(CreateHook hook) { g_createHook = hook; }
void set_destroy_hook(DestroyHook hook) { g_destroyHook = hook; }

void set_object(HWND h, void* object) {
    if (Window* w = find_local(h)) w->object = object;
}
void* get_object(HWND h) {
    Window* w = find_local(h);
    return w ? w->object : nullptr;
}

bool dialog_ended(HWND dialog, INT_PTR* result) {
    Window* w = find_local(dialog);
    if (!w) return true;
    if (w->ended && result) *result = w->endResult;
    return w->ended;
}

}  // namespace kv::ui::detail

// ---------------------------------------------------------------------------
// Rectangles.
BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (!r) return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
BOOL IsRectEmpty(LPCRECT r) { return !r || r->right <= r->left || r->bottom <= r->top; }
BOOL PtInRect(LPCRECT r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
BOOL IntersectRect(LPRECT d, LPCRECT a, LPCRECT b) {
    if (!d || !a || !b) return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(d);
        return FALSE;
    }
    *d = r;
    return TRUE;
}
BOOL UnionRect(LPRECT d, LPCRECT a, LPCRECT b) {
    if (!d || !a || !b) return FALSE;
    if (IsRectEmpty(a)) {
        *d = *b;
    } else if (IsRectEmpty(b)) {
        *d = *a;
    } else {
        *d = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                  std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(d);
}
BOOL EqualRect(LPCRECT a, LPCRECT b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
BOOL CopyRect(LPRECT d, LPCRECT s) {
    if (!d || !s) return FALSE;
    *d = *s;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Classes and creation.
WORD RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
    auto& ct = classes();
    std::lock_guard<std::mutex> lock(ct.m);
    const std::wstring key = fold(wc->lpszClassName);
    if (ct.classes.count(key)) return 0;
    ClassRecord rec;
    rec.wc = *wc;
    rec.name = wc->lpszClassName;
    rec.wc.lpszClassName = nullptr;
    ct.classes[key] = rec;
    return static_cast<WORD>(ct.classes.size());
}

BOOL GetClassInfo(HINSTANCE, LPCTSTR className, LPWNDCLASS wc) {
    ensure_builtin_classes();
    auto& ct = classes();
    std::lock_guard<std::mutex> lock(ct.m);
    auto it = ct.classes.find(fold(className));
    if (it == ct.classes.end()) return FALSE;
    if (wc) {
        *wc = it->second.wc;
        wc->lpszClassName = it->second.name.c_str();
    }
    return TRUE;
}

int GetClassName(HWND hwnd, LPTSTR buffer, int maxCount) {
    auto w = find(hwnd);
    if (!w || !buffer || maxCount <= 0) return 0;
    const int n = std::min<int>(static_cast<int>(w->className.size()), maxCount - 1);
    std::copy_n(w->className.c_str(), n, buffer);
    buffer[n] = 0;
    return n;
}

HWND CreateWindowEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, UINT_PTR menuOrId, HINSTANCE instance, LPVOID param) {
    WNDCLASS wc{};
    if (!className || !GetClassInfo(instance, className, &wc)) {
        SetLastError(1407);  // class does not exist
        return nullptr;
    }
    const std::wstring realName = wc.lpszClassName;
    ThreadState& ts = current_thread();
    Window* parentWindow = nullptr;
    if (parent) {
        parentWindow = find_local(parent);
        if (!parentWindow) {
            SetLastError(1400);  // invalid window handle
            return nullptr;
        }
    }
    if ((style & WS_CHILD) && !parentWindow) {
        SetLastError(1406);  // a child needs a parent
        return nullptr;
    }
    if (width == CW_USEDEFAULT) width = kv::ui::screen_size().cx;
    if (height == CW_USEDEFAULT) height = kv::ui::screen_size().cy;
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;

    auto w = std::make_shared<Window>();
    w->thread = ts.threadId;
    w->ts = t_holder.state;
    w->className = realName;
    w->proc = wc.lpfnWndProc;
    w->instance = instance;
    w->text = windowName ? windowName : L"";
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (style & WS_CHILD) {
        w->parent = parent;
        w->id = static_cast<int>(menuOrId);
    } else if (parentWindow) {
        // The owner of a top-level window is always a top-level window.
        Window* o = parentWindow;
        while (o && (o->style & WS_CHILD)) o = find_local(o->parent);
        w->owner = o ? o->hwnd : nullptr;
    }
    HWND h;
    {
        Table& t = table();
        std::lock_guard<std::shared_mutex> lock(t.m);
        uint32_t index;
        if (!t.freeSlots.empty()) {
            index = t.freeSlots.back();
            t.freeSlots.pop_back();
        } else {
            index = static_cast<uint32_t>(t.slots.size());
            t.slots.emplace_back();
        }
        h = encode(index, t.slots[index].generation);
        w->hwnd = h;
        t.slots[index].window = w;
        if (!(style & WS_CHILD)) t.topLevel.insert(t.topLevel.begin(), h);
    }
    if (parentWindow && (style & WS_CHILD)) parentWindow->children.push_back(h);
    ts.windows.push_back(h);
    if (realName == L"#32770") w->isDialog = true;
    if (g_createHook) g_createHook(h);

    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = reinterpret_cast<void*>(menuOrId);
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!IsWindow(h)) return nullptr;
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(x, y));
    if (!IsWindow(h)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return IsWindow(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND h) {
    auto w = find(h);
    if (!w || !on_own_thread(*w)) return FALSE;
    if (w->destroying) return TRUE;
    ThreadState& ts = current_thread();
    // Windows this one owns go first.
    std::vector<HWND> owned;
    for (HWND o : ts.windows) {
        Window* ow = find_local(o);
        if (ow && ow->owner == h) owned.push_back(o);
    }
    for (HWND o : owned) DestroyWindow(o);
    if (!IsWindow(h) || w->destroying) return TRUE;
    const bool wasVisibleChild = (w->style & WS_CHILD) && visible_chain(w.get());
    if (same_or_descendant(h, ts.capture)) ReleaseCapture();
    if (same_or_descendant(h, ts.focus)) {
        // The lost-focus handler may run anything, a modal dialog included.
        HWND old = ts.focus;
        ts.focus = nullptr;
        if (old == ts.focusTold) {
            ts.focusTold = nullptr;
            SendMessage(old, WM_KILLFOCUS, 0, 0);
        }
        if (!IsWindow(h) || w->destroying) return TRUE;
    }
    const bool wasVisibleTop = !(w->style & WS_CHILD) && (w->style & WS_VISIBLE);
    if (wasVisibleTop) {
        drop_presses_aimed_at(h);
        if (!IsWindow(h) || w->destroying) return TRUE;
    }
    w->style &= ~WS_VISIBLE;
    const HWND parent = w->parent;
    const RECT where = w->rect;
    if (wasVisibleTop) expose_beneath(*w);
    destroy_tree(h);
    if (wasVisibleChild) InvalidateRect(parent, &where, TRUE);
    if (wasVisibleTop) kv::ui::canvas().window_hidden(h);
    return TRUE;
}

BOOL IsWindow(HWND h) {
    auto w = find(h);
    return w != nullptr;
}

LRESULT CallWindowProc(WNDPROC proc, HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(h, message, wParam, lParam) : 0;
}

// Fills the client area with the class's background brush: a brush handle
// or a system colour index plus one; nothing when the class has none.
static void erase_background(HWND h, HDC hdc) {
    wchar_t name[256];
    WNDCLASS wc{};
    if (!hdc || !GetClassName(h, name, 256) || !GetClassInfo(nullptr, name, &wc) || !wc.hbrBackground) return;
    const auto value = reinterpret_cast<intptr_t>(wc.hbrBackground);
    CDC dc;
    dc.Attach(hdc);
    RECT r;
    GetClientRect(h, &r);
    if (value > 0 && value <= KV_SYSCOLOR_COUNT) {
        dc.FillSolidRect(&r, GetSysColor(static_cast<int>(value - 1)));
    } else if (GetObjectType(static_cast<HBRUSH>(wc.hbrBackground)) == OBJ_BRUSH) {
        CBrush brush;
        brush.Attach(static_cast<HBRUSH>(wc.hbrBackground));
        dc.FillRect(&r, &brush);
        brush.Detach();
    }
    dc.Detach();
}

LRESULT DefWindowProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = find_local(h);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
        w->font = reinterpret_cast<HGDIOBJ>(wParam);
        if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(w->font);
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<wchar_t*>(lParam);
        if (!buffer || wParam == 0) return 0;
        const size_t n = std::min<size_t>(w->text.size(), wParam - 1);
        std::copy_n(w->text.c_str(), n, buffer);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        erase_background(h, reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_CLOSE:
        DestroyWindow(h);
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_ACTIVATE:
        // A window made active takes the focus unless one of its own has it.
        if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_CHILD)) {
            HWND f = current_thread().focus;
            if (!f || (f != h && !is_descendant(h, f))) SetFocus(h);
        }
        return 0;
    case WM_SETREDRAW:
        return 0;
    case WM_MOUSEWHEEL:
        // A turn nothing under the pointer takes scrolls the window's own
        // scroll bar control (a page with its bar beside it), else what holds
        // the window.
        if (HWND bar = kv::ui::ctl::wheel_bar_of(h)) return SendMessage(bar, message, wParam, lParam);
        if ((w->style & WS_CHILD) && w->parent) return SendMessage(w->parent, message, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Window longs.
LONG_PTR GetWindowLong(HWND h, int index) {
    Window* w = find_local(h);
    if (!w) return 0;
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->exStyle);
    case GWL_USERDATA:
        return w->userData;
    case GWL_ID:
        return w->id;
    case DWL_MSGRESULT:
        return w->isDialog ? w->msgResult : 0;
    case DWL_DLGPROC:
        return w->isDialog ? reinterpret_cast<LONG_PTR>(w->dlgProc) : 0;
    case DWL_USER:
        return w->isDialog ? w->dlgUser : 0;
    default:
        return 0;
    }
}

LONG_PTR SetWindowLong(HWND h, int index, LONG_PTR value) {
    Window* w = find_local(h);
    if (!w) return 0;
    LONG_PTR old = GetWindowLong(h, index);
    switch (index) {
    case GWL_WNDPROC:
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_STYLE: {
        const DWORD keepVisible = w->style & WS_VISIBLE;
        w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | keepVisible;
        break;
    }
    case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(value);
        break;
    case GWL_USERDATA:
        w->userData = value;
        break;
    case GWL_ID:
        w->id = static_cast<int>(value);
        break;
    case DWL_MSGRESULT:
        if (w->isDialog) w->msgResult = value;
        break;
    case DWL_DLGPROC:
        if (w->isDialog) w->dlgProc = reinterpret_cast<DLGPROC>(value);
        break;
    case DWL_USER:
        if (w->isDialog) w->dlgUser = value;
        break;
    default:
        return 0;
    }
    return old;
}

// ---------------------------------------------------------------------------
// Sending and posting.
LRESULT SendMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = find(h);
    if (!w) return 0;
    if (on_own_thread(*w)) return call_proc(w, message, wParam, lParam);

    // Another thread's window: its thread runs the message when it next reads
    // its queue. Meanwhile this thread keeps answering what is sent to it.
    auto item = std::make_shared<SentItem>();
    item->msg = MSG{h, message, wParam, lParam, GetTickCount(), {}};
    std::shared_ptr<ThreadState> target = w->ts;
    std::function<void()> wake;
    bool asleep;
    {
        std::lock_guard<std::mutex> lock(target->m);
        if (target->closed) return 0;
        target->sent.push_back(item);
        target->sentPending.store(true, std::memory_order_release);
        asleep = take_sleeper(*target, wake);
    }
    if (asleep) wake_owner(*target, wake);
    w.reset();
    ThreadState& self = current_thread();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(g_sentMutex);
            if (item->done) return item->result;
            g_sentCv.wait_for(lock, std::chrono::milliseconds(20));
            if (item->done) return item->result;
        }
        run_sent(self);
        bool closed;
        {
            std::lock_guard<std::mutex> lock(target->m);
            closed = target->closed;
        }
        if (closed || !IsWindow(h)) {
            std::lock_guard<std::mutex> lock(g_sentMutex);
            return item->done ? item->result : 0;
        }
    }
}

BOOL PostMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<ThreadState> target;
    if (!h) {
        current_thread();
        target = t_holder.state;
    } else {
        // Only the window's thread is needed: the window itself is not
        // taken (its count is what the receiving thread changes for every
        // message it dispatches).
        Table& t = table();
        std::shared_lock<std::shared_mutex> lock(t.m);
        const Slot* s = slot_locked(t, h);
        if (!s || !s->window) {
            SetLastError(1400);
            return FALSE;
        }
        target = s->window->ts;
    }
    // Read before the lock, which the receiving thread also takes.
    const MSG queued{h, message, wParam, lParam, GetTickCount(), {}};
    std::function<void()> wake;
    bool asleep;
    {
        std::lock_guard<std::mutex> lock(target->m);
        if (target->closed) return FALSE;
        target->posted.push_back(queued);
        asleep = take_sleeper(*target, wake);
    }
    if (asleep) wake_owner(*target, wake);
    return TRUE;
}

namespace {
BOOL post_input(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
    current_thread();
    const std::shared_ptr<ThreadState> ts = t_holder.state;
    {
        std::lock_guard<std::mutex> lock(ts->m);
        if (ts->closed) return FALSE;
        ts->posted.push_back(MSG{target, message, wParam, lParam, GetTickCount(), {}});
    }
    ts->cv.notify_one();
    return TRUE;
}
}  // namespace

BOOL kv::ui::post_own_thread_message(UINT message, WPARAM wParam, LPARAM lParam) {
    return post_input(nullptr, message, wParam, lParam);
}

void kv::ui::set_input_source(InputSource source) {
    ThreadState& ts = current_thread();
    ts.inputPoll = std::move(source.poll);
    ts.inputWait = std::move(source.wait);
    ts.inputScripted = source.scripted && ts.inputPoll;
    std::lock_guard<std::mutex> lock(ts.m);
    ts.inputWake = std::move(source.wake);
}

bool kv::ui::input_scripted() { return current_thread().inputScripted; }

BOOL kv::ui::post_key_input(UINT message, WPARAM wParam, LPARAM lParam) {
    return post_input(kKeyInputTarget, message, wParam, lParam);
}

BOOL kv::ui::post_mouse_input(UINT message, WPARAM keys, POINT screen) {
    return post_input(kMouseInputTarget, message, keys, MAKELPARAM(screen.x, screen.y));
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<ThreadState> target;
    {
        std::lock_guard<std::mutex> lock(registry().m);
        auto it = registry().byId.find(threadId);
        if (it != registry().byId.end()) target = it->second.lock();
    }
    if (!target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::function<void()> wake;
    bool asleep;
    {
        std::lock_guard<std::mutex> lock(target->m);
        if (target->closed) return FALSE;
        target->posted.push_back(MSG{nullptr, message, wParam, lParam, GetTickCount(), {}});
        asleep = take_sleeper(*target, wake);
    }
    if (asleep) wake_owner(*target, wake);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    ThreadState& ts = current_thread();
    {
        std::lock_guard<std::mutex> lock(ts.m);
        ts.quitPosted = true;
        ts.quitCode = exitCode;
    }
    ts.cv.notify_one();
}

UINT RegisterWindowMessage(LPCTSTR name) {
    if (!name || !*name) return 0;
    // A function-local table, so registration works from any static
    // constructor whatever the order of initialisation.
    static std::mutex m;
    static std::map<std::wstring, UINT> names;
    static UINT next = KV_REGISTERED_MESSAGE_FIRST;
    std::lock_guard<std::mutex> lock(m);
    const std::wstring key = fold(name);
    auto it = names.find(key);
    if (it != names.end()) return it->second;
    if (next > KV_REGISTERED_MESSAGE_LAST) return 0;
    names[key] = next;
    return next++;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT low, UINT high) {
    if (!msg) return -1;
    ThreadState& ts = current_thread();
    for (;;) {
        if (peek_internal(ts, msg, hwnd, low, high, PM_REMOVE)) return msg->message != WM_QUIT;
        wait_for_work(ts);
    }
}

BOOL kv::ui::get_message_after_paints(MSG* msg) {
    ThreadState& ts = current_thread();
    const bool outer = ts.actsWaitForPaint;
    ts.actsWaitForPaint = true;
    const BOOL result = GetMessage(msg, nullptr, 0, 0);
    ts.actsWaitForPaint = outer;
    return result;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT low, UINT high, UINT removeFlags) {
    if (!msg) return FALSE;
    return peek_internal(current_thread(), msg, hwnd, low, high, removeFlags) ? TRUE : FALSE;
}

bool kv::ui::window_leaving(HWND h) {
    const std::shared_ptr<Window> w = find(h);
    return w && w->leaving;
}

bool kv::ui::work_queued() {
    MSG m;
    return peek_internal(current_thread(), &m, nullptr, 0, 0, PM_NOREMOVE, false);
}

BOOL WaitMessage() {
    ThreadState& ts = current_thread();
    MSG m;
    if (peek_internal(ts, &m, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
    wait_for_work(ts);
    return TRUE;
}

namespace {
bool press_under_way(const ThreadState& ts) { return (ts.keys[VK_LBUTTON] & 0x80) != 0; }

// Once the tap is over, what waited for it runs, in the order it came; what
// those actions set waiting in their turn waits for the next.
void run_after_press(ThreadState& ts) {
    if (ts.afterPress.empty() || press_under_way(ts)) return;
    std::vector<std::function<void()>> due;
    due.swap(ts.afterPress);
    for (auto& action : due) action();
}

LRESULT dispatch(const MSG* msg);
}  // namespace

void kv::ui::after_press(std::function<void()> action) {
    if (!action) return;
    ThreadState& ts = current_thread();
    if (!press_under_way(ts)) {
        action();
        return;
    }
    ts.afterPress.push_back(std::move(action));
}

LRESULT DispatchMessage(const MSG* msg) {
    const LRESULT r = dispatch(msg);
    run_after_press(current_thread());
    return r;
}

namespace {
LRESULT dispatch(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        if (msg->hwnd && !IsWindow(msg->hwnd)) return 0;
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    auto w = find(msg->hwnd);
    if (!w || !on_own_thread(*w)) return 0;
    const unsigned paintsBefore = w->paints;
    const LRESULT r = call_proc(w, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT && !w->destroying && w->invalid && w->paints == paintsBefore && find(msg->hwnd)) {
        // A handler that did not paint must not make the queue paint forever;
        // what a handler invalidated while it painted (a control it moved)
        // is painted next.
        ValidateRect(msg->hwnd, nullptr);
    }
    return r;
}
}  // namespace

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    const UINT vk = static_cast<UINT>(msg->wParam);
    wchar_t ch = 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (control) {
        // Ctrl with a letter gives its control character (Ctrl+A is 1), which
        // types nothing; with any other key no character at all.
        if (vk >= 'A' && vk <= 'Z') ch = static_cast<wchar_t>(vk - 'A' + 1);
    } else if (vk >= 'A' && vk <= 'Z') {
        ch = static_cast<wchar_t>(shift ? vk : vk - 'A' + 'a');
    } else if (vk >= '0' && vk <= '9' && !shift) {
        ch = static_cast<wchar_t>(vk);
    } else if (vk == VK_SPACE) {
        ch = L' ';
    } else if (vk == VK_RETURN) {
        ch = L'\r';
    } else if (vk == VK_BACK) {
        ch = 8;
    } else if (vk == VK_TAB) {
        ch = L'\t';
    } else if (vk == VK_ESCAPE) {
        ch = 27;
    }
    if (!ch) return FALSE;
    ThreadState& ts = current_thread();
    ts.taken.push_front(MSG{msg->hwnd, WM_CHAR, static_cast<WPARAM>(ch), msg->lParam, msg->time, msg->pt});
    return TRUE;
}

SHORT GetKeyState(int vk) {
    ThreadState& ts = current_thread();
    return (ts.keys[vk & 0xFF] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}
SHORT GetAsyncKeyState(int vk) { return GetKeyState(vk); }
DWORD GetMessageTime() { return current_thread().lastMessageTime; }
DWORD GetMessagePos() {
    const POINT p = current_thread().lastPos;
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

// ---------------------------------------------------------------------------
// Timers.
UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    ThreadState& ts = current_thread();
    if (h) {
        Window* w = find_local(h);
        if (!w || w->destroying) return 0;
    }
    const ULONGLONG due = kv::ui::clock_now() + std::max<UINT>(elapse, 1);
    if (h) {
        for (auto& t : ts.timers) {
            if (t.hwnd == h && t.id == id) {
                t.period = elapse;
                t.due = due;
                t.proc = proc;
                return id;
            }
        }
        ts.timers.push_back(Timer{h, id, elapse, due, proc});
        return id == 0 ? 0 : id;
    }
    if (id) {
        for (auto& t : ts.timers) {
            if (!t.hwnd && t.id == id) {
                t.period = elapse;
                t.due = due;
                t.proc = proc;
                return id;
            }
        }
    }
    UINT_PTR newId;
    bool taken;
    do {
        newId = ts.nextTimerId++;
        if (newId == 0) newId = ts.nextTimerId++;
        taken = std::any_of(ts.timers.begin(), ts.timers.end(),
                            [newId](const Timer& t) { return !t.hwnd && t.id == newId; });
    } while (taken);
    ts.timers.push_back(Timer{nullptr, newId, elapse, due, proc});
    return newId;
}

BOOL KillTimer(HWND h, UINT_PTR id) {
    ThreadState& ts = current_thread();
    auto it = std::find_if(ts.timers.begin(), ts.timers.end(),
                           [h, id](const Timer& t) { return t.hwnd == h && t.id == id; });
    if (it == ts.timers.end()) return FALSE;
    ts.timers.erase(it);
    // A WM_TIMER already taken from the queue is harmless: the handler sees a
    // timer it no longer runs, as on the original system.
    return TRUE;
}

// ---------------------------------------------------------------------------
// Relations.
HWND GetParent(HWND h) {
    auto w = find(h);
    if (!w) return nullptr;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND SetParent(HWND child, HWND newParent) {
    Window* w = find_local(child);
    if (!w) return nullptr;
    Window* p = newParent ? find_local(newParent) : nullptr;
    if (newParent && !p) return nullptr;
    if (newParent && same_or_descendant(child, newParent)) return nullptr;
    const HWND old = (w->style & WS_CHILD) ? w->parent : nullptr;
    unlink(w);
    if (p) {
        w->style |= WS_CHILD;
        w->parent = newParent;
        p->children.insert(p->children.begin(), child);
    } else {
        w->style &= ~WS_CHILD;
        w->parent = nullptr;
        Table& t = table();
        std::lock_guard<std::shared_mutex> lock(t.m);
        t.topLevel.insert(t.topLevel.begin(), child);
    }
    if (visible_chain(w)) invalidate_tree(w);
    return old;
}

static const std::vector<HWND>* sibling_list(Window* w, std::vector<HWND>& scratch) {
    if (w->style & WS_CHILD) {
        Window* p = find_local(w->parent);
        return p ? &p->children : nullptr;
    }
    Table& t = table();
    std::lock_guard<std::shared_mutex> lock(t.m);
    scratch = t.topLevel;
    return &scratch;
}

HWND GetWindow(HWND h, UINT cmd) {
    Window* w = find_local(h);
    if (!w) return nullptr;
    if (cmd == GW_OWNER) return w->owner;
    if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    std::vector<HWND> scratch;
    const std::vector<HWND>* list = sibling_list(w, scratch);
    if (!list || list->empty()) return nullptr;
    auto it = std::find(list->begin(), list->end(), h);
    switch (cmd) {
    case GW_HWNDFIRST:
        return list->front();
    case GW_HWNDLAST:
        return list->back();
    case GW_HWNDNEXT:
        return (it == list->end() || it + 1 == list->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == list->end() || it == list->begin()) ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetDesktopWindow() { return nullptr; }

BOOL IsChild(HWND parent, HWND h) { return parent && h && is_descendant(parent, h); }

HWND GetDlgItem(HWND dialog, int id) {
    Window* w = find_local(dialog);
    if (!w) return nullptr;
    for (HWND c : w->children) {
        Window* cw = find_local(c);
        if (cw && cw->id == id) return c;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND h) {
    Window* w = find_local(h);
    return (w && (w->style & WS_CHILD)) ? w->id : 0;
}

DWORD GetWindowThreadProcessId(HWND h, LPDWORD processId) {
    auto w = find(h);
    if (processId) *processId = w ? 1 : 0;
    return w ? w->thread : 0;
}

HWND FindWindow(LPCTSTR className, LPCTSTR windowName) {
    std::vector<HWND> tops;
    {
        Table& t = table();
        std::lock_guard<std::shared_mutex> lock(t.m);
        tops = t.topLevel;
    }
    for (HWND h : tops) {
        auto w = find(h);
        if (!w || w->destroying) continue;
        if (className && fold(className) != fold(w->className.c_str())) continue;
        if (windowName && w->text != windowName) continue;
        return h;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// State.
BOOL ShowWindow(HWND h, int cmd) {
    Window* w = find_local(h);
    if (!w) return FALSE;
    const bool was = (w->style & WS_VISIBLE) != 0;
    const bool show = cmd != SW_HIDE;
    if (was == show) return was;
    if (!show && !(w->style & WS_CHILD)) {
        drop_presses_aimed_at(h);
        w = find_local(h);
        if (!w) return was;
    }
    SendMessage(h, WM_SHOWWINDOW, show, 0);
    w = find_local(h);
    if (!w) return was;
    if (show) {
        w->style |= WS_VISIBLE;
        invalidate_tree(w);
        if (!(w->style & WS_CHILD) && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE) {
            // Showing a top-level window makes it the active one.
            BringWindowToTop(h);
            SetActiveWindow(h);
        }
    } else {
        w->style &= ~WS_VISIBLE;
        if (w->style & WS_CHILD)
            InvalidateRect(w->parent, &w->rect, TRUE);
        else {
            expose_beneath(*w);
            kv::ui::canvas().window_hidden(h);
        }
    }
    return was;
}

BOOL IsWindowVisible(HWND h) {
    Window* w = find_local(h);
    return w && visible_chain(w);
}

BOOL EnableWindow(HWND h, BOOL enable) {
    Window* w = find_local(h);
    if (!w) return FALSE;
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (wasDisabled == !enable) return wasDisabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        ThreadState& ts = current_thread();
        if (same_or_descendant(h, ts.focus)) SetFocus(nullptr);
        if (same_or_descendant(h, ts.capture)) ReleaseCapture();
    }
    SendMessage(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
    InvalidateRect(h, nullptr, TRUE);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND h) {
    Window* w = find_local(h);
    return w && !(w->style & WS_DISABLED);
}

static HWND top_level_of(HWND h) {
    Window* w = find_local(h);
    while (w && (w->style & WS_CHILD)) w = find_local(w->parent);
    return w ? w->hwnd : nullptr;
}

HWND SetActiveWindow(HWND h) {
    ThreadState& ts = current_thread();
    HWND top = h ? top_level_of(h) : nullptr;
    if (h && !top) return nullptr;
    const HWND old = ts.active;
    if (old == top) return old;
    ts.active = top;
    if (old && IsWindow(old)) SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top));
    if (top && ts.active == top && IsWindow(top)) SendMessage(top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    return old;
}
HWND GetActiveWindow() { return current_thread().active; }
BOOL SetForegroundWindow(HWND h) {
    if (!IsWindow(h)) return FALSE;
    BringWindowToTop(h);
    SetActiveWindow(h);
    return TRUE;
}
HWND GetForegroundWindow() { return current_thread().active; }

HWND SetFocus(HWND h) {
    ThreadState& ts = current_thread();
    if (h) {
        Window* w = find_local(h);
        if (!w || w->destroying || (w->style & WS_DISABLED)) return nullptr;
        // Activating the window's top-level window may move the focus itself
        // (a dialog gives it back to its last control).
        const HWND top = top_level_of(h);
        if (top && ts.active != top) SetActiveWindow(top);
        if (!IsWindow(h)) return nullptr;
    }
    const HWND old = ts.focus;
    if (old == h) return old;
    ts.focus = h;
    if (old && old == ts.focusTold && IsWindow(old)) {
        ts.focusTold = nullptr;
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
    }
    // The lost-focus handler may have moved the focus elsewhere (or opened a
    // dialog): then the new window is not told it has it.
    if (h && ts.focus == h && IsWindow(h)) {
        if (Window* w = find_local(h)) {
            // Dialogs remember their focused control for when they are reactivated.
            for (Window* p = w; p && (p->style & WS_CHILD);) {
                Window* pp = find_local(p->parent);
                if (pp && pp->isDialog) pp->lastFocus = h;
                p = pp;
            }
        }
        ts.focusTold = h;
        SendMessage(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old && IsWindow(old) ? old : nullptr;
}

HWND GetFocus() {
    ThreadState& ts = current_thread();
    if (ts.focus && !IsWindow(ts.focus)) ts.focus = nullptr;
    return ts.focus;
}

HWND SetCapture(HWND h) {
    ThreadState& ts = current_thread();
    if (!find_local(h)) return nullptr;
    const HWND old = ts.capture;
    ts.capture = h;
    if (old && old != h && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
    return old;
}
BOOL ReleaseCapture() {
    ThreadState& ts = current_thread();
    const HWND old = ts.capture;
    ts.capture = nullptr;
    if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}
HWND GetCapture() {
    ThreadState& ts = current_thread();
    if (ts.capture && !IsWindow(ts.capture)) ts.capture = nullptr;
    return ts.capture;
}

// ---------------------------------------------------------------------------
// Text.
BOOL SetWindowText(HWND h, LPCTSTR text) {
    if (!IsWindow(h)) return FALSE;
    return SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}
int GetWindowText(HWND h, LPTSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    buffer[0] = 0;
    return static_cast<int>(SendMessage(h, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}
int GetWindowTextLength(HWND h) { return static_cast<int>(SendMessage(h, WM_GETTEXTLENGTH, 0, 0)); }
BOOL SetDlgItemText(HWND d, int id, LPCTSTR text) { return SetWindowText(GetDlgItem(d, id), text); }
UINT GetDlgItemText(HWND d, int id, LPTSTR buffer, int maxCount) {
    return static_cast<UINT>(GetWindowText(GetDlgItem(d, id), buffer, maxCount));
}
BOOL SetDlgItemInt(HWND d, int id, UINT value, BOOL isSigned) {
    wchar_t buf[32];
    if (isSigned) {
        swprintf(buf, 32, L"%d", static_cast<int>(value));
    } else {
        swprintf(buf, 32, L"%u", value);
    }
    return SetDlgItemText(d, id, buf);
}
UINT GetDlgItemInt(HWND d, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    wchar_t buf[64];
    if (!GetDlgItemText(d, id, buf, 64) && !GetDlgItem(d, id)) return 0;
    const wchar_t* p = buf;
    while (*p == L' ') ++p;
    bool negative = false;
    if (isSigned && *p == L'-') {
        negative = true;
        ++p;
    }
    if (*p < L'0' || *p > L'9') return 0;
    unsigned long long v = 0;
    while (*p >= L'0' && *p <= L'9') {
        v = v * 10 + static_cast<unsigned>(*p - L'0');
        if (v > (isSigned ? 0x80000000ull : 0xFFFFFFFFull)) return 0;
        ++p;
    }
    while (*p == L' ') ++p;
    if (*p) return 0;
    if (isSigned && !negative && v > 0x7FFFFFFFull) return 0;
    if (translated) *translated = TRUE;
    return negative ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}
LRESULT SendDlgItemMessage(HWND d, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessage(GetDlgItem(d, id), message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Geometry.
BOOL GetWindowRect(HWND h, LPRECT r) {
    Window* w = find_local(h);
    if (!w || !r) return FALSE;
    const POINT o = screen_origin(w);
    *r = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}
BOOL GetClientRect(HWND h, LPRECT r) {
    Window* w = find_local(h);
    if (!w || !r) return FALSE;
    *r = client_of(*w);
    return TRUE;
}

static void move_to(HWND h, const RECT& nr, bool repaint) {
    Window* w = find_local(h);
    if (!w) return;
    const RECT old = w->rect;
    const bool moved = old.left != nr.left || old.top != nr.top;
    const bool sized = (old.right - old.left) != (nr.right - nr.left) || (old.bottom - old.top) != (nr.bottom - nr.top);
    if (!moved && !sized) return;
    w->rect = nr;
    if (repaint && visible_chain(w)) {
        invalidate_tree(w);
        if (w->style & WS_CHILD) InvalidateRect(w->parent, &old, TRUE);
    }
    if (moved) SendMessage(h, WM_MOVE, 0, MAKELPARAM(nr.left, nr.top));
    if (sized && IsWindow(h))
        SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(nr.right - nr.left, nr.bottom - nr.top));
}

BOOL MoveWindow(HWND h, int x, int y, int width, int height, BOOL repaint) {
    if (!find_local(h)) return FALSE;
    move_to(h, RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)}, repaint != FALSE);
    return TRUE;
}

static void restack(HWND h, HWND after) {
    Window* w = find_local(h);
    if (!w) return;
    auto place = [&](std::vector<HWND>& list) {
        auto it = std::find(list.begin(), list.end(), h);
        if (it == list.end()) return;
        list.erase(it);
        if (after == HWND_BOTTOM) {
            list.push_back(h);
        } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
            list.insert(list.begin(), h);
        } else {
            auto at = std::find(list.begin(), list.end(), after);
            list.insert(at == list.end() ? list.begin() : at + 1, h);
        }
    };
    if (w->style & WS_CHILD) {
        if (Window* p = find_local(w->parent)) place(p->children);
    } else {
        Table& t = table();
        std::lock_guard<std::shared_mutex> lock(t.m);
        place(t.topLevel);
    }
}

BOOL SetWindowPos(HWND h, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    Window* w = find_local(h);
    if (!w) return FALSE;
    if (!(flags & SWP_NOZORDER)) {
        restack(h, insertAfter);
        if (Window* ww = find_local(h); ww && visible_chain(ww)) invalidate_tree(ww);
    }
    w = find_local(h);
    if (!w) return FALSE;
    RECT nr = w->rect;
    if (!(flags & SWP_NOMOVE)) OffsetRect(&nr, x - nr.left, y - nr.top);
    if (!(flags & SWP_NOSIZE)) {
        nr.right = nr.left + std::max(width, 0);
        nr.bottom = nr.top + std::max(height, 0);
    }
    move_to(h, nr, !(flags & SWP_NOREDRAW));
    if (flags & SWP_SHOWWINDOW) ShowWindow(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(h, SW_HIDE);
    return IsWindow(h);
}

BOOL BringWindowToTop(HWND h) {
    if (!find_local(h)) return FALSE;
    restack(h, HWND_TOP);
    return TRUE;
}

BOOL ScrollWindow(HWND h, int dx, int dy, LPCRECT scroll, LPCRECT clip) {
    Window* w = find_local(h);
    if (!w) return FALSE;
    const std::vector<HWND> kids = w->children;
    for (HWND c : kids) {
        Window* cw = find_local(c);
        if (!cw) continue;
        if (scroll) {
            RECT overlap;
            if (!IntersectRect(&overlap, scroll, &cw->rect)) continue;
        }
        RECT r = cw->rect;
        OffsetRect(&r, dx, dy);
        move_to(c, r, true);
    }
    RECT area = client_of(*w);
    if (scroll) IntersectRect(&area, &area, scroll);
    if (clip) IntersectRect(&area, &area, clip);
    InvalidateRect(h, &area, TRUE);
    return TRUE;
}

BOOL ScreenToClient(HWND h, LPPOINT p) {
    Window* w = find_local(h);
    if (!w || !p) return FALSE;
    const POINT o = screen_origin(w);
    p->x -= o.x;
    p->y -= o.y;
    return TRUE;
}
BOOL ClientToScreen(HWND h, LPPOINT p) {
    Window* w = find_local(h);
    if (!w || !p) return FALSE;
    const POINT o = screen_origin(w);
    p->x += o.x;
    p->y += o.y;
    return TRUE;
}
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT a{0, 0}, b{0, 0};
    if (from) ClientToScreen(from, &a);
    if (to) ClientToScreen(to, &b);
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(dx, dy);
}

static HWND deepest_at(HWND h, POINT screen) {
    Window* w = find_local(h);
    if (!w) return nullptr;
    for (HWND c : w->children) {
        Window* cw = find_local(c);
        if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED)) continue;
        RECT r;
        GetWindowRect(c, &r);
        if (!PtInRect(&r, screen)) continue;
        if (SendMessage(c, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) continue;
        return deepest_at(c, screen);
    }
    return h;
}

HWND WindowFromPoint(POINT p) {
    std::vector<HWND> tops;
    {
        Table& t = table();
        std::lock_guard<std::shared_mutex> lock(t.m);
        tops = t.topLevel;
    }
    const DWORD self = GetCurrentThreadId();
    for (HWND h : tops) {
        auto w = find(h);
        if (!w || w->thread != self || !(w->style & WS_VISIBLE) || w->destroying) continue;
        RECT r;
        GetWindowRect(h, &r);
        if (!PtInRect(&r, p)) continue;
        return deepest_at(h, p);
    }
    return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT p) {
    Window* w = find_local(parent);
    if (!w) return nullptr;
    RECT c = client_of(*w);
    if (!PtInRect(&c, p)) return nullptr;
    for (HWND ch : w->children) {
        Window* cw = find_local(ch);
        if (cw && PtInRect(&cw->rect, p)) return ch;
    }
    return parent;
}

// ---------------------------------------------------------------------------
// Painting.
BOOL InvalidateRect(HWND h, LPCRECT r, BOOL erase) {
    Window* w = find_local(h);
    if (!w) return FALSE;
    RECT client = client_of(*w);
    RECT area = client;
    if (r && !IntersectRect(&area, r, &client)) return TRUE;
    if (w->invalid) {
        UnionRect(&w->invalidRect, &w->invalidRect, &area);
    } else {
        w->invalidRect = area;
        w->invalid = !IsRectEmpty(&area);
        if (w->invalid && w->ts) w->ts->paintPending = true;
    }
    if (erase) w->erase = true;
    return TRUE;
}

BOOL ValidateRect(HWND h, LPCRECT r) {
    Window* w = find_local(h);
    if (!w) return FALSE;
    if (!r || (r->left <= w->invalidRect.left && r->top <= w->invalidRect.top && r->right >= w->invalidRect.right &&
               r->bottom >= w->invalidRect.bottom)) {
        w->invalid = false;
        w->erase = false;
        SetRectEmpty(&w->invalidRect);
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND h, LPRECT r, BOOL) {
    Window* w = find_local(h);
    if (!w) return FALSE;
    if (r) *r = w->invalid ? w->invalidRect : RECT{0, 0, 0, 0};
    return w->invalid;
}

BOOL UpdateWindow(HWND h) {
    Window* w = find_local(h);
    if (!w) return FALSE;
    if (w->invalid && visible_chain(w)) {
        MSG m{h, WM_PAINT, 0, 0, GetTickCount(), {}};
        DispatchMessage(&m);
    }
    return TRUE;
}

HDC BeginPaint(HWND h, LPPAINTSTRUCT ps) {
    Window* w = find_local(h);
    if (!w || !ps) return nullptr;
    *ps = PAINTSTRUCT{};
    ps->rcPaint = w->invalid ? w->invalidRect : client_of(*w);
    const bool erase = w->erase;
    ++w->paints;
    w->invalid = false;
    w->erase = false;
    SetRectEmpty(&w->invalidRect);
    auto* dc = new HDC__;
    dc->hwnd = h;
    dc->clip = ps->rcPaint;
    dc->fromPaint = true;
    ps->hdc = dc;
    // The parent paints inside its group boxes (their frames are drawn over
    // what it paints there): each that its paint reaches draws its frame
    // again after it.
    for (HWND c : w->children) {
        Window* cw = find_local(c);
        RECT both;
        if (cw && (cw->style & WS_VISIBLE) && IntersectRect(&both, &cw->rect, &ps->rcPaint) &&
            kv::ui::ctl::paints_frame_only(c))
            InvalidateRect(c, nullptr, FALSE);
    }
    kv::ui::canvas().begin_paint(h, ps->rcPaint);
    if (erase) ps->fErase = SendMessage(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND h, const PAINTSTRUCT* ps) {
    if (!ps || !ps->hdc) return FALSE;
    kv::ui::canvas().end_paint(h);
    delete ps->hdc;
    return TRUE;
}

HDC GetDC(HWND h) {
    Window* w = find_local(h);
    if (h && !w) return nullptr;
    auto* dc = new HDC__;
    dc->hwnd = h;
    if (w) {
        dc->clip = client_of(*w);
    } else {
        const SIZE s = kv::ui::screen_size();
        dc->clip = RECT{0, 0, s.cx, s.cy};
    }
    return dc;
}

int ReleaseDC(HWND, HDC dc) {
    if (!dc || dc->fromPaint) return 0;
    const HWND drawnOn = dc->hwnd;
    delete dc;
    kv::ui::canvas().drawn(drawnOn);
    return 1;
}

HWND WindowFromDC(HDC dc) { return dc ? dc->hwnd : nullptr; }

// ---------------------------------------------------------------------------
// Canvas.
namespace kv::ui {

void HeadlessCanvas::begin_paint(HWND hwnd, const RECT& clip) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto& entry = m_paints[hwnd];
    entry.first++;
    entry.second = clip;
}

int HeadlessCanvas::paint_count(HWND hwnd) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_paints.find(hwnd);
    return it == m_paints.end() ? 0 : it->second.first;
}

RECT HeadlessCanvas::last_paint(HWND hwnd) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_paints.find(hwnd);
    return it == m_paints.end() ? RECT{0, 0, 0, 0} : it->second.second;
}

namespace {
std::atomic<Canvas*> g_canvas{nullptr};
Canvas& default_canvas() {
    static HeadlessCanvas* c = new HeadlessCanvas;
    return *c;
}
}  // namespace

Canvas& canvas() {
    Canvas* c = g_canvas.load();
    return c ? *c : default_canvas();
}

Canvas* set_canvas(Canvas* c) { return g_canvas.exchange(c); }

SIZE screen_size() {
    const kv::ScreenGeometry g = kv::screen_geometry();
    return SIZE{g.width, g.height};
}

// ---------------------------------------------------------------------------
// Clock.
namespace {
std::atomic<bool> g_virtual{false};
std::atomic<ULONGLONG> g_virtualNow{0};
ULONGLONG virtual_ticks() { return g_virtualNow.load(); }
}  // namespace

ULONGLONG clock_now() { return GetTickCount64(); }

void install_virtual_clock(ULONGLONG start) {
    g_virtualNow.store(start);
    g_virtual.store(true);
    kv::set_tick_source(&virtual_ticks);
}

void remove_virtual_clock() {
    kv::set_tick_source(nullptr);
    g_virtual.store(false);
}

bool virtual_clock_installed() { return g_virtual.load(); }

void advance_virtual_clock(ULONGLONG ms) {
    if (g_virtual.load()) g_virtualNow.fetch_add(ms);
}

}  // namespace kv::ui
