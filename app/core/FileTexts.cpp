/*
 * Two scans gather the characters of a text that cannot be stored, and the message builders rerun
 * them to spell out the offenders for the surveyor. An empty scan result means the text is
 * accepted, so callers test for that before building a message. No state is kept between calls.
 */
#include "app/core/FileTexts.h"

#include <cwchar>

#include "core/codepage.h"
#include "core/msgbox.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace kv::filetext {
namespace {

constexpr UINT IDS_POINT_NAME_REFUSED = 29400;
constexpr UINT IDS_BLANK_WORD = 29401;
constexpr UINT IDS_TEXT_REFUSED = 29402;

// The raw log's and the field book's separators and quote, then what no
// file name on the controller holds.
constexpr wchar_t kPointNameCharacters[] = L", \"\\/:*?<>|";

// Below 0x80 the code page is not consulted; above it only the success of the conversion counts
// and the byte is dropped.
bool FitsAnsi(wchar_t c)
{
    unsigned char byte = 0;
    return static_cast<unsigned>(c) < 0x80u || kv::wide_to_ansi(c, byte);
}

void AddOnce(CString& list, wchar_t c)
{
    if (list.Find(c) < 0)
        list += c;
}

}  // namespace

CString NotInAnsi(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i)
        if (!FitsAnsi(text[i]))
            AddOnce(out, text[i]);
    return out;
}

// "A,1,B 2" gives a comma, then a blank: the second comma is already listed.
CString PointNameRefused(const CString& name)
{
    CString out;
    for (int i = 0; i < name.GetLength(); ++i) {
        const wchar_t c = name[i];
        const bool control = c < L' ' || c == 0x7F;
        if (control || std::wcschr(kPointNameCharacters, c) != nullptr || !FitsAnsi(c))
            AddOnce(out, c);
    }
    return out;
}

CString ListCharacters(const CString& characters)
{
    CString out;
    for (int i = 0; i < characters.GetLength(); ++i) {
        // The separator goes in before each character but the first, so none trails.
        if (!out.IsEmpty())
            out += L' ';
        const wchar_t c = characters[i];
        // A blank or a control character would be invisible in the message; a tab reads U+0009.
        if (c == L' ')
            out += CString(CLoadStr(IDS_BLANK_WORD));
        else if (c < L' ' || c == 0x7F)
            out.AppendFormat(L"U+%04X", static_cast<unsigned>(c));
        else
            out += c;
    }
    return out;
}

CString PointNameMessage(const CString& name)
{
    CString message;
    // The temporary list lives until Format returns, which keeps its GetString pointer valid.
    message.Format(CLoadStr(IDS_POINT_NAME_REFUSED), name.GetString(),
                   ListCharacters(PointNameRefused(name)).GetString());
    return message;
}

CString TextMessage(const CString& text)
{
    CString message;
    message.Format(CLoadStr(IDS_TEXT_REFUSED), ListCharacters(NotInAnsi(text)).GetString());
    return message;
}

void DDV_FileText(CDataExchange* pDX, const CString& value)
{
    // Filling the fields from the window's values is never refused, only reading them back.
    if (!pDX || !pDX->m_bSaveAndValidate || NotInAnsi(value).IsEmpty())
        return;
    AfxMessageBox(TextMessage(value), MB_ICONEXCLAMATION);
    pDX->Fail();
}

}  // namespace kv::filetext
