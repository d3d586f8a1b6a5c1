/*
 * Turns the text of a resource script into a ResourceSet, line by line, stopping at the first
 * error. parse_script empties the set and gives it to a Parser, which splits a line into tokens
 * and picks a reader by its first word. Readers of blocks fetch further lines themselves until
 * their END, so the read position and the current tokens are shared state that changes under their
 * callers. Within a line, readers pass along an index and step it past what they accept; tokens
 * left over are an error. A failure stores its reason, and run() adds the line number.
 */
#include "resources/ResScript.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "resources/ResFileCheck.h"

namespace kv::res {
namespace {

// The values of the operating system's window, dialog and control styles.
const std::unordered_map<std::string, uint32_t>& style_table() {
    // Nothing ties a prefix to a kind of control: BS_ICON and ES_AUTOVSCROLL are both 0x40, and
    // either is accepted wherever a style is read. Some names combine others: WS_CAPTION is
    // WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000), so NOT WS_CAPTION clears both bits. Names
    // worth 0, such as SS_LEFT, are accepted but change nothing, with or without NOT.
    static const std::unordered_map<std::string, uint32_t> table = {
        {"WS_OVERLAPPED", 0x00000000}, {"WS_POPUP", 0x80000000}, {"WS_CHILD", 0x40000000},
        {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000}, {"WS_CLIPSIBLINGS", 0x04000000},
        {"WS_CLIPCHILDREN", 0x02000000}, {"WS_CAPTION", 0x00C00000}, {"WS_BORDER", 0x00800000},
        {"WS_DLGFRAME", 0x00400000}, {"WS_VSCROLL", 0x00200000}, {"WS_HSCROLL", 0x00100000},
        {"WS_SYSMENU", 0x00080000}, {"WS_THICKFRAME", 0x00040000}, {"WS_GROUP", 0x00020000},
        {"WS_TABSTOP", 0x00010000},
        {"WS_EX_DLGMODALFRAME", 0x00000001}, {"WS_EX_NOPARENTNOTIFY", 0x00000004}, {"WS_EX_TOPMOST", 0x00000008},
        {"WS_EX_TRANSPARENT", 0x00000020}, {"WS_EX_WINDOWEDGE", 0x00000100}, {"WS_EX_CLIENTEDGE", 0x00000200},
        {"WS_EX_CONTROLPARENT", 0x00010000}, {"WS_EX_STATICEDGE", 0x00020000},
        {"DS_ABSALIGN", 0x01}, {"DS_SETFONT", 0x40}, {"DS_MODALFRAME", 0x80}, {"DS_SETFOREGROUND", 0x200},
        {"DS_CONTROL", 0x400}, {"DS_CENTER", 0x800},
        {"SS_LEFT", 0x0}, {"SS_CENTER", 0x1}, {"SS_RIGHT", 0x2}, {"SS_ICON", 0x3}, {"SS_BLACKRECT", 0x4},
        {"SS_GRAYRECT", 0x5}, {"SS_WHITERECT", 0x6}, {"SS_LEFTNOWORDWRAP", 0xC}, {"SS_BITMAP", 0xE},
        {"SS_NOPREFIX", 0x80}, {"SS_NOTIFY", 0x100}, {"SS_CENTERIMAGE", 0x200}, {"SS_SUNKEN", 0x1000},
        {"BS_PUSHBUTTON", 0x0}, {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2}, {"BS_AUTOCHECKBOX", 0x3},
        {"BS_RADIOBUTTON", 0x4}, {"BS_3STATE", 0x5}, {"BS_AUTO3STATE", 0x6}, {"BS_GROUPBOX", 0x7},
        {"BS_AUTORADIOBUTTON", 0x9}, {"BS_OWNERDRAW", 0xB}, {"BS_LEFTTEXT", 0x20}, {"BS_ICON", 0x40},
        {"BS_BITMAP", 0x80}, {"BS_LEFT", 0x100}, {"BS_RIGHT", 0x200}, {"BS_CENTER", 0x300}, {"BS_TOP", 0x400},
        {"BS_BOTTOM", 0x800}, {"BS_VCENTER", 0xC00}, {"BS_PUSHLIKE", 0x1000}, {"BS_MULTILINE", 0x2000},
        {"BS_NOTIFY", 0x4000}, {"BS_FLAT", 0x8000},
        {"ES_LEFT", 0x0}, {"ES_CENTER", 0x1}, {"ES_RIGHT", 0x2}, {"ES_MULTILINE", 0x4}, {"ES_UPPERCASE", 0x8},
        {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20}, {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80},
        {"ES_NOHIDESEL", 0x100}, {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000}, {"ES_NUMBER", 0x2000},
        {"CBS_SIMPLE", 0x1}, {"CBS_DROPDOWN", 0x2}, {"CBS_DROPDOWNLIST", 0x3}, {"CBS_OWNERDRAWFIXED", 0x10},
        {"CBS_OWNERDRAWVARIABLE", 0x20}, {"CBS_AUTOHSCROLL", 0x40}, {"CBS_SORT", 0x100}, {"CBS_HASSTRINGS", 0x200},
        {"CBS_NOINTEGRALHEIGHT", 0x400}, {"CBS_DISABLENOSCROLL", 0x800}, {"CBS_UPPERCASE", 0x2000},
        {"CBS_LOWERCASE", 0x4000},
        {"LBS_NOTIFY", 0x1}, {"LBS_SORT", 0x2}, {"LBS_NOREDRAW", 0x4}, {"LBS_MULTIPLESEL", 0x8},
        {"LBS_OWNERDRAWFIXED", 0x10}, {"LBS_OWNERDRAWVARIABLE", 0x20}, {"LBS_HASSTRINGS", 0x40},
        {"LBS_USETABSTOPS", 0x80}, {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_MULTICOLUMN", 0x200},
        {"LBS_WANTKEYBOARDINPUT", 0x400}, {"LBS_EXTENDEDSEL", 0x800}, {"LBS_DISABLENOSCROLL", 0x1000},
        {"LBS_NOSEL", 0x4000}, {"LBS_STANDARD", 0x00A00003},
        {"LVS_ICON", 0x0}, {"LVS_REPORT", 0x1}, {"LVS_SMALLICON", 0x2}, {"LVS_LIST", 0x3}, {"LVS_SINGLESEL", 0x4},
        {"LVS_SHOWSELALWAYS", 0x8}, {"LVS_SORTASCENDING", 0x10}, {"LVS_SORTDESCENDING", 0x20},
        {"LVS_SHAREIMAGELISTS", 0x40}, {"LVS_NOLABELWRAP", 0x80}, {"LVS_AUTOARRANGE", 0x100},
        {"LVS_EDITLABELS", 0x200}, {"LVS_OWNERDRAWFIXED", 0x400}, {"LVS_ALIGNLEFT", 0x800},
        {"LVS_OWNERDATA", 0x1000}, {"LVS_NOSCROLL", 0x2000}, {"LVS_NOCOLUMNHEADER", 0x4000},
        {"LVS_NOSORTHEADER", 0x8000},
        {"TVS_HASBUTTONS", 0x1}, {"TVS_HASLINES", 0x2}, {"TVS_LINESATROOT", 0x4}, {"TVS_EDITLABELS", 0x8},
        {"TVS_DISABLEDRAGDROP", 0x10}, {"TVS_SHOWSELALWAYS", 0x20}, {"TVS_CHECKBOXES", 0x100},
        {"TVS_TRACKSELECT", 0x200}, {"TVS_SINGLEEXPAND", 0x400}, {"TVS_FULLROWSELECT", 0x1000},
        {"TVS_NOSCROLL", 0x2000},
        {"PBS_SMOOTH", 0x1}, {"PBS_VERTICAL", 0x4},
        {"TBS_HORZ", 0x0}, {"TBS_AUTOTICKS", 0x1}, {"TBS_VERT", 0x2}, {"TBS_TOP", 0x4}, {"TBS_BOTH", 0x8},
        {"TBS_NOTICKS", 0x10}, {"TBS_ENABLESELRANGE", 0x20}, {"TBS_FIXEDLENGTH", 0x40}, {"TBS_NOTHUMB", 0x80},
        {"SBS_HORZ", 0x0}, {"SBS_VERT", 0x1},
        {"TCS_TABS", 0x0}, {"TCS_BUTTONS", 0x100}, {"TCS_MULTILINE", 0x200}, {"TCS_FIXEDWIDTH", 0x400},
        {"TCS_FOCUSNEVER", 0x8000},
        {"MF_GRAYED", 0x1}, {"MF_CHECKED", 0x8},
    };
    return table;
}

// The quoted flag keeps a text apart from a keyword, a number or a bar with the same characters: a
// string "END" does not close a block. The text is held without its quotes and with its escapes
// already resolved.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits a line into bare words, quoted texts (with \n \r \t \" \\ \xHH
// escapes) and '|' alone; '#' outside quotes starts a comment.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // A carriage return counts as a blank because splitting the script into lines removes only
        // the line feed, so scripts with CR LF line ends read the same.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '|') {
            out.push_back({"|", false});
            ++i;
        } else if (c == '"') {
            Token t{"", true};
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d != '\\') {
                    t.text.push_back(d);
                    continue;
                }
                // A backslash as the last character of the line has nothing to escape; leaving the
                // loop with closed still false reports it as a missing closing quote.
                if (i >= line.size()) break;
                d = line[i++];
                switch (d) {
                case 'n': t.text.push_back('\n'); break;
                case 'r': t.text.push_back('\r'); break;
                case 't': t.text.push_back('\t'); break;
                case '"': t.text.push_back('"'); break;
                case '\\': t.text.push_back('\\'); break;
                case 'x': {
                    // i has just been stepped past the x and is at most line.size(), so the
                    // subtraction cannot wrap. The casts are needed because isxdigit is undefined
                    // for negative char values, which bytes above 0x7F can be.
                    if (line.size() - i < 2 || !isxdigit(static_cast<unsigned char>(line[i])) ||
                        !isxdigit(static_cast<unsigned char>(line[i + 1]))) {
                        error = "\\x needs two hexadecimal digits";
                        return false;
                    }
                    // Exactly two digits are taken, so \x41B gives "A" followed by a plain "B".
                    // The value goes in as one raw byte; a character outside ASCII therefore needs
                    // the escapes of its whole UTF-8 sequence, such as \xC3\xA9 for é.
                    t.text.push_back(static_cast<char>(std::strtoul(line.substr(i, 2).c_str(), nullptr, 16)));
                    i += 2;
                    break;
                }
                default:
                    error = std::string("unknown escape \\") + d;
                    return false;
                }
            }
            if (!closed) {
                error = "text without its closing quote";
                return false;
            }
            out.push_back(std::move(t));
        } else {
            size_t j = i;
            // A bare word also ends at a bar, a quote or a '#', so blanks are optional there:
            // WS_CHILD|WS_VISIBLE gives three tokens. The character at i is none of these, so j
            // moves at least one place and the outer loop cannot stall.
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '|' &&
                   line[j] != '"' && line[j] != '#')
                ++j;
            out.push_back({line.substr(i, j - i), false});
            i = j;
        }
    }
    return true;
}

// Accepts a whole bare token within lo..hi, both included, and leaves value alone otherwise. Base
// 0 lets the prefix choose the base: 0x10 is 16, 10 is 10, and 010 is octal, so 8.
bool parse_number(const Token& t, int64_t lo, int64_t hi, int64_t& value) {
    if (t.quoted || t.text.empty()) return false;
    // strtoll reports overflow only through errno and never clears it, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    value = v;
    return true;
}

class Parser {
public:
    // The script's lines are copied, but the set is held by reference and filled as statements are
    // read, so it has to outlive the parser.
    Parser(const std::string& text, const std::string& baseDir, ResourceSet& set)
        : m_base(baseDir), m_set(set) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) m_lines.push_back(line);
    }

    // Each turn reads one whole top-level statement, which for a block means its lines up to END.
    // An empty script, or one with only comments, succeeds and adds nothing.
    bool run(std::string& error) {
        while (next()) {
            if (!statement()) {
                error = "line " + std::to_string(m_lineNo) + ": " + m_error;
                return false;
            }
        }
        return true;
    }

private:
    // The next line that has tokens; false at the end.
    bool next() {
        while (m_index < m_lines.size()) {
            m_tokens.clear();
            // m_index counts from 0 and already points at the following line once this one is
            // read, while m_lineNo keeps the 1-based number for messages.
            m_lineNo = m_index + 1;
            if (!tokenize(m_lines[m_index++], m_tokens, m_error)) {
                // A line that cannot be split still returns true, since false means the end of the
                // script and would be reported as a missing END. Callers therefore test
                // m_tokenError before looking at the tokens, which may be empty or incomplete
                // then; the reason is already in m_error.
                m_tokenError = true;
                return true;
            }
            m_tokenError = false;
            if (!m_tokens.empty()) return true;
        }
        return false;
    }

    // Returning false here lets a reader record the reason and give up in one return statement.
    bool fail(const std::string& why) {
        m_error = why;
        return false;
    }
    // Safe to ask beyond the last token, where the answer is no; readers use that to test for
    // optional parts. The comparison is case-sensitive, so "end" is not END.
    bool word(size_t i, const char* w) const { return i < m_tokens.size() && !m_tokens[i].quoted && m_tokens[i].text == w; }

    // Steps i only when the number is accepted, so a chain of readers joined with || takes
    // consecutive tokens and stops at the first that does not fit.
    bool number(size_t& i, int64_t lo, int64_t hi, int64_t& v, const char* what) {
        if (i >= m_tokens.size() || !parse_number(m_tokens[i], lo, hi, v))
            return fail(std::string("expected ") + what);
        ++i;
        return true;
    }
    bool id(size_t& i, uint32_t& v) {
        int64_t n = 0;
        if (!number(i, 0, 0xFFFFFFFFll, n, "a resource id (0 to 4294967295)")) return false;
        v = static_cast<uint32_t>(n);
        return true;
    }
    bool coord(size_t& i, int32_t& v) {
        int64_t n = 0;
        if (!number(i, -32768, 32767, n, "a position or size in design pixels")) return false;
        v = static_cast<int32_t>(n);
        return true;
    }
    bool quoted(size_t& i, std::string& s, const char* what) {
        // An empty text, written as two quotes, is accepted here; only a missing or bare token is
        // refused.
        if (i >= m_tokens.size() || !m_tokens[i].quoted) return fail(std::string("expected ") + what + " in quotes");
        s = m_tokens[i++].text;
        return true;
    }
    // term ('|' term)*, a term being a number, a style name or NOT name
    // (which clears that name's bits from what `base` started with).
    bool style(size_t& i, uint32_t& value) {
        // Terms are applied from left to right to the value passed in, so defaults stay unless a
        // NOT clears them. A control starts at 0x50000000: WS_TABSTOP | NOT WS_VISIBLE makes it
        // 0x50010000, then 0x40010000. In the other order of a name and its own NOT, the later one
        // wins.
        bool first = true;
        while (true) {
            if (!first) {
                // After the first term, a token other than a bar ends the style and is left for
                // the caller. That is how the x position can follow a control's style directly,
                // although it is a number and could be read as a term too.
                if (!word(i, "|")) return true;
                ++i;
            }
            first = false;
            bool negate = false;
            if (word(i, "NOT")) {
                negate = true;
                ++i;
            }
            if (i >= m_tokens.size() || m_tokens[i].quoted) return fail("expected a style");
            uint32_t term = 0;
            int64_t n = 0;
            if (parse_number(m_tokens[i], 0, 0xFFFFFFFFll, n)) {
                term = static_cast<uint32_t>(n);
            } else if (!style_value(m_tokens[i].text, term)) {
                return fail("unknown style " + m_tokens[i].text);
            }
            ++i;
            value = negate ? (value & ~term) : (value | term);
        }
    }
    // i must not be beyond the token count, which holds because readers step it only over tokens
    // that exist.
    bool end_of_line(size_t i) {
        if (i != m_tokens.size()) return fail("unexpected " + m_tokens[i].text);
        return true;
    }

    bool statement() {
        // This has to come first: the message for an unknown statement uses m_tokens[0], which may
        // not exist after a failed split.
        if (m_tokenError) return false;
        size_t i = 1;
        if (word(0, "VERSION")) {
            return quoted(i, m_set.version, "the version") && end_of_line(i);
        }
        if (word(0, "STRINGTABLE")) return end_of_line(i) && strings();
        if (word(0, "DIALOG")) return dialog();
        if (word(0, "MENU")) return menu();
        static const std::pair<const char*, Kind> files[] = {
            {"IMAGE", Kind::Image}, {"BITMAP", Kind::Bitmap}, {"ICON", Kind::Icon}, {"SOUND", Kind::Sound}};
        for (const auto& [name, kind] : files) {
            if (word(0, name)) return file(kind);
        }
        return fail("unknown statement " + m_tokens[0].text);
    }

    // An unclosed block is reported at the line that opened it.
    bool unclosed(size_t openedAt, const char* why) {
        // By now the script has been read to its end and m_lineNo stands on its last line, so it
        // is set back for run() to report the opening one.
        m_lineNo = openedAt;
        return fail(why);
    }

    bool strings() {
        const size_t opened = m_lineNo;
        while (next()) {
            if (m_tokenError) return false;
            if (word(0, "END")) return end_of_line(1);
            size_t i = 0;
            uint32_t sid = 0;
            std::string text;
            if (!id(i, sid) || !quoted(i, text, "the string") || !end_of_line(i)) return false;
            // emplace keeps the first text when the id is taken, so a repeat is noticed here, even
            // across two STRINGTABLE blocks, because they share one map.
            if (!m_set.strings.emplace(sid, text).second) return fail("string " + std::to_string(sid) + " given twice");
        }
        return unclosed(opened, "STRINGTABLE without END");
    }

    bool dialog() {
        size_t i = 1;
        uint32_t did = 0;
        DialogRes d;
        if (!id(i, did) || !coord(i, d.x) || !coord(i, d.y) || !coord(i, d.cx) || !coord(i, d.cy) || !end_of_line(i))
            return false;
        // Tested before the body is read, so a repeat is reported at the DIALOG line. The dialog
        // itself enters the set only at its END, and a body that fails adds nothing.
        if (m_set.dialogs.count(did)) return fail("dialog " + std::to_string(did) + " given twice");
        std::set<int32_t> ids;
        const size_t opened = m_lineNo;
        while (next()) {
            if (m_tokenError) return false;
            i = 1;
            if (word(0, "END")) {
                if (!end_of_line(1)) return false;
                m_set.dialogs.emplace(did, std::move(d));
                return true;
            } else if (word(0, "CAPTION")) {
                if (!quoted(i, d.caption, "the caption") || !end_of_line(i)) return false;
            } else if (word(0, "STYLE")) {
                // The style is combined with what d.style already holds, so a second STYLE line
                // adds to the first, whereas a second CAPTION or FONT replaces it.
                if (!style(i, d.style) || !end_of_line(i)) return false;
            } else if (word(0, "EXSTYLE")) {
                if (!style(i, d.exStyle) || !end_of_line(i)) return false;
            } else if (word(0, "FONT")) {
                int64_t points = 0;
                if (!number(i, 1, 72, points, "a point size") || !quoted(i, d.font, "the font face") ||
                    !end_of_line(i))
                    return false;
                d.pointSize = static_cast<uint16_t>(points);
            } else if (word(0, "CONTROL")) {
                DialogItemRes item;
                int64_t cid = 0;
                if (!number(i, -1, 0xFFFF, cid, "a control id (-1 to 65535)")) return false;
                item.id = static_cast<int32_t>(cid);
                if (i >= m_tokens.size() || m_tokens[i].quoted) return fail("expected the control's class");
                item.className = m_tokens[i++].text;
                // As a resource compiler's CONTROL: children, visible unless NOT WS_VISIBLE.
                item.style = 0x40000000u | 0x10000000u;
                // The order is fixed: text, style, position, size. The style cannot be left out,
                // as the x position would then be taken for it; a control with no extra bits
                // writes 0.
                if (!quoted(i, item.text, "the control's text") || !style(i, item.style) || !coord(i, item.x) ||
                    !coord(i, item.y) || !coord(i, item.cx) || !coord(i, item.cy))
                    return false;
                if (word(i, "EXSTYLE")) {
                    ++i;
                    if (!style(i, item.exStyle)) return false;
                }
                if (!end_of_line(i)) return false;
                // An id of -1 may be repeated, for controls that need no id of their own, such as
                // labels; other ids must be unique within their dialog, though two dialogs may use
                // the same ones.
                if (item.id != -1 && !ids.insert(item.id).second)
                    return fail("control id " + std::to_string(item.id) + " used twice in the dialog");
                d.items.push_back(std::move(item));
                // Checked after the control is added, so exactly kMaxDialogItems controls are
                // accepted and the next one fails.
                if (d.items.size() > kMaxDialogItems) return fail("too many controls");
            } else {
                return fail("unknown dialog statement " + m_tokens[0].text);
            }
        }
        return unclosed(opened, "DIALOG without END");
    }

    bool menu() {
        size_t i = 1;
        uint32_t mid = 0;
        if (!id(i, mid) || !end_of_line(i)) return false;
        if (m_set.menus.count(mid)) return fail("menu " + std::to_string(mid) + " given twice");
        MenuRes menu;
        // The items are gathered in a local menu and stored only when the whole nest has closed,
        // so a menu that fails partway is not left in the set.
        if (!menu_items(menu.items, 0)) return false;
        m_set.menus.emplace(mid, std::move(menu));
        return true;
    }

    // Items up to the END that closes this level.
    bool menu_items(std::vector<MenuItemRes>& items, int depth) {
        // The menu's own items are at depth 0 and each POPUP adds one, so kMaxMenuDepth is the
        // deepest level accepted. The limit also bounds the recursion of menu_items.
        if (depth > kMaxMenuDepth) return fail("menu nested too deeply");
        const size_t opened = m_lineNo;
        while (next()) {
            if (m_tokenError) return false;
            size_t i = 1;
            MenuItemRes item;
            if (word(0, "END")) return end_of_line(1);
            if (word(0, "SEPARATOR")) {
                if (!end_of_line(1)) return false;
                item.type = MenuItemRes::Separator;
            } else if (word(0, "ITEM")) {
                if (!id(i, item.id) || !quoted(i, item.text, "the item's text")) return false;
            } else if (word(0, "POPUP")) {
                item.type = MenuItemRes::Popup;
                if (!quoted(i, item.text, "the popup's text")) return false;
            } else {
                return fail("unknown menu statement " + m_tokens[0].text);
            }
            // Flags are optional after the text of an item or popup; anything left on the line is
            // read as a style expression, such as MF_GRAYED | MF_CHECKED, which gives 0x9.
            if (item.type != MenuItemRes::Separator && i < m_tokens.size()) {
                uint32_t flags = 0;
                if (!style(i, flags)) return false;
                item.flags = static_cast<uint16_t>(flags);
            }
            if (!end_of_line(i)) return false;
            // The popup's lines follow its own, so the nested call replaces m_tokens and consumes
            // its END. The popup's line must be fully checked before this, since i means nothing
            // afterwards.
            if (item.type == MenuItemRes::Popup && !menu_items(item.children, depth + 1)) return false;
            items.push_back(std::move(item));
        }
        return unclosed(opened, "MENU or POPUP without END");
    }

    bool file(Kind kind) {
        size_t i = 1;
        uint32_t fid = 0;
        std::string path;
        if (!id(i, fid) || !quoted(i, path, "the file's path") || !end_of_line(i)) return false;
        // A plain text test: two dots in a row refuse the path wherever they stand, so a..b.png is
        // refused just like ../b.png.
        if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos)
            return fail("file paths are relative to the script's folder and stay inside it");
        const std::string full = m_base.empty() ? path : m_base + "/" + path;
        std::ifstream in(full, std::ios::binary);
        if (!in) return fail("cannot read " + full);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() > kMaxModuleSize) return fail(full + " is too large");
        std::string why;
        // The contents are checked while the script is read, so a malformed file is reported at
        // the line that names it.
        if (!file_well_formed(kind, bytes.data(), bytes.size(), why)) return fail(full + ": " + why);
        // The key is the kind together with the id, so IMAGE 5 and ICON 5 can both exist, while a
        // second IMAGE 5 fails.
        if (!m_set.files.emplace(std::make_pair(kind, fid), std::move(bytes)).second)
            return fail(m_tokens[0].text + " " + std::to_string(fid) + " given twice");
        return true;
    }

    std::string m_base;
    ResourceSet& m_set;
    std::vector<std::string> m_lines;
    // Index of the next line to read, shared by the nested readers; it only moves forward.
    size_t m_index = 0;
    size_t m_lineNo = 0;
    std::vector<Token> m_tokens;
    bool m_tokenError = false;
    std::string m_error;
};

}  // namespace

// Names must match exactly, including case. For an unknown name value is left as it was.
bool style_value(const std::string& name, uint32_t& value) {
    const auto& table = style_table();
    auto it = table.find(name);
    if (it == table.end()) return false;
    value = it->second;
    return true;
}

bool parse_script(const std::string& text, const std::string& baseDir, ResourceSet& set, std::string& error) {
    // Results of an earlier call are dropped before parsing starts. After a failure the set still
    // holds what was read before the error, so use it only when true is returned.
    set = ResourceSet();
    Parser parser(text, baseDir, set);
    return parser.run(error);
}

}  // namespace kv::res
