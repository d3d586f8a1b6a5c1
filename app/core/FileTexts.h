// What the project's files can hold of a name or a text, in one place, so
// that a name or text is refused when it is typed or imported rather than
// garbled when it is written: the point table, the raw-data log, the field
// book and the settings file's readers are Windows-1252; the raw log
// separates its fields with commas, the field book with blanks; a point's
// photo and voice note are files named after the point, which a card moved
// to the controller must be able to hold.
#pragma once

#include "core/CString.h"

class CDataExchange;

namespace kv::filetext {

// The characters of text that Windows-1252 has no byte for, each once, in
// the order they first appear; empty when the whole text fits.
CString NotInAnsi(const CString& text);

// The characters of name that one of the project's files cannot hold in a
// point name, each once, in the order they first appear: a comma or a
// double quote (the raw log's fields), a blank (the field book's fields), a
// character no file name on the controller holds (the point's photo and
// voice note), a control character, or one outside Windows-1252. Empty when
// every file holds the name.
CString PointNameRefused(const CString& name);

// The message that tells why name cannot be a point name (PointNameRefused
// not empty): the name and the characters refused.
CString PointNameMessage(const CString& name);
// The message that tells which characters of a typed text the project's
// files cannot hold (NotInAnsi not empty).
CString TextMessage(const CString& text);

// A text read from a field (pDX saving) that the project's files cannot
// hold is refused as the framework refuses an entry: told (TextMessage),
// the focus left in the field, the exchange failed.
void DDV_FileText(CDataExchange* pDX, const CString& value);

// The characters listed one after another with a blank between, a blank
// shown as the word the surveyor reads.
CString ListCharacters(const CString& characters);

}  // namespace kv::filetext
