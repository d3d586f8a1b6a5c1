/*
 * Message boxes and beeps become Request values that go through dispatch, which passes them to the
 * installed handler or, with none set, to headless. The headless path answers from a queue or with
 * the default button, and records what was asked. Handler, queue and records share one
 * mutex-guarded Record. Answers must be queued before the box that is to use them.
 */
#include "core/msgbox.h"

#include <deque>
#include <mutex>

namespace kv::msgbox {
namespace {

struct Record {
    std::mutex lock;
    Handler handler;
    std::deque<int> answers;
    std::vector<Shown> shown;
    std::vector<UINT> beeps;
};

// Never destroyed: a box may be asked for while static objects are torn down.
Record& record()
{
    static Record* r = new Record;
    return *r;
}

int headless(const Request& req)
{
    Record& r = record();
    std::lock_guard<std::mutex> lk(r.lock);
    if (req.kind == Request::Kind::Beep) {
        r.beeps.push_back(req.type);
        return TRUE;
    }
    // One queued answer is used up per box, even if the box does not offer it: IDYES queued for an
    // MB_OK box is dropped and IDOK returned.
    const std::vector<int> offered = buttons(req.type);
    int answer = default_button(req.type);
    if (!r.answers.empty()) {
        int queued = r.answers.front();
        r.answers.pop_front();
        for (int id : offered)
            if (id == queued)
                answer = queued;
    }
    r.shown.push_back(Shown{req.text, req.caption, req.type, req.helpId, answer});
    return answer;
}

// The handler is copied under the lock and called after its release, so it may itself show a box
// or call set_handler. headless takes the same non-recursive lock and would deadlock if it were
// still held.
int dispatch(const Request& req)
{
    Handler h;
    {
        Record& r = record();
        std::lock_guard<std::mutex> lk(r.lock);
        h = r.handler;
    }
    return h ? h(req) : headless(req);
}

int show_box(HWND owner, LPCTSTR text, std::wstring caption, UINT type, UINT helpId)
{
    // An unknown button set fails here, before any handler or record sees it.
    if (buttons(type).empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Request req;
    req.kind = Request::Kind::Box;
    req.owner = owner;
    req.text = text ? text : L"";
    req.caption = std::move(caption);
    req.type = type;
    req.helpId = helpId;
    return dispatch(req);
}

}  // namespace

// Returns the previous handler so a caller can restore it; an empty one brings back the headless
// answers.
Handler set_handler(Handler handler)
{
    Record& r = record();
    std::lock_guard<std::mutex> lk(r.lock);
    Handler previous = std::move(r.handler);
    r.handler = std::move(handler);
    return previous;
}

std::vector<int> buttons(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        return {IDOK};
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {};
    }
}

int default_button(UINT type)
{
    const std::vector<int> offered = buttons(type);
    if (offered.empty())
        return 0;
    // MB_YESNO with MB_DEFBUTTON2 (0x100) gives index 1, IDNO. An index beyond the offered buttons
    // falls back to the first.
    const size_t index = (type & MB_DEFMASK) >> 8;
    return index < offered.size() ? offered[index] : offered[0];
}

void queue_answer(int id)
{
    Record& r = record();
    std::lock_guard<std::mutex> lk(r.lock);
    r.answers.push_back(id);
}

std::vector<Shown> shown()
{
    Record& r = record();
    std::lock_guard<std::mutex> lk(r.lock);
    return r.shown;
}

std::vector<UINT> beeps()
{
    Record& r = record();
    std::lock_guard<std::mutex> lk(r.lock);
    return r.beeps;
}

// The handler stays installed.
void clear()
{
    Record& r = record();
    std::lock_guard<std::mutex> lk(r.lock);
    r.answers.clear();
    r.shown.clear();
    r.beeps.clear();
}

}  // namespace kv::msgbox

int AfxMessageBox(LPCTSTR text, UINT type, UINT helpId)
{
    return kv::msgbox::show_box(nullptr, text, std::wstring(), type, helpId);
}

int MessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type)
{
    return kv::msgbox::show_box(owner, text, caption ? caption : L"Error", type, 0);
}

BOOL MessageBeep(UINT type)
{
    kv::msgbox::Request req;
    req.kind = kv::msgbox::Request::Kind::Beep;
    req.type = type;
    return kv::msgbox::dispatch(req) ? TRUE : FALSE;
}
