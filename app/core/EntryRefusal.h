// Entry fields that never invent or drop a value: an entry a field cannot
// read (letters in a coordinate, a point name the project does not hold) is
// refused where it was typed. The surveyor is told what the field expects,
// the typed text stays, and the field takes the focus back with its text
// selected, so that nothing is taken from it and a corrected entry replaces
// it.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>

#include "compute/number_text.h"
#include "core/CString.h"

class CDataExchange;
class CSurveyUtility;
class CWnd;

namespace kv::entry {

// True while the focus is on its way from `field`, by a tap, to the button
// that closes the field's window without using its entries (a dialog's
// Cancel, a tool bar's close button): that way out stays open whatever the
// field holds. A key that moves the focus onto that button leaves the field
// as any move does.
bool LeavingWithoutEntries(const CWnd* field);

// Tells the surveyor `message` under `title` and gives `field` the focus back
// with its text selected (a field not on screen, or none, only tells);
// nothing when the surveyor is leaving without the entries (above). True when
// the surveyor was told, or will be.
//
// A field left because a tap moved the focus (to a button, another field, the
// map's bars) is refused once that tap has ended, so that the box does not
// take the tap's lift. A tap within the field's own window (another field, a
// button beside it) leaves the focus in the field: the tapped control is
// never told it had it, so neither its own lose-focus check (which may write
// every field anew) nor its work acts while the entry is being corrected. A
// tap elsewhere (the map's bars) keeps what it started there, and the entry
// waits in its field. The refusal is dropped when by then the field is gone
// from the screen or holds another entry (a point picked into it), and taken
// over by a refusal of the same field told meanwhile. A tap elsewhere that
// leaves the field again with the entry it was told about tells nothing new.
bool Refuse(CWnd* field, const CString& title, const CString& message);

// True while `field` holds the very entry it was refused for, told or about
// to be: a window that writes its fields anew (from the values it holds)
// leaves such a field alone, since the surveyor is correcting it and the
// value it stands for is not the one the window holds.
bool HoldsRefusedEntry(const CWnd* field);

// For a command that uses a window's entries (OK, Store, Stake, Apply): the
// field being typed (Enter in it, or a button that takes no focus) and any
// field still holding a refused entry are read as leaving them reads them,
// read(id) false when refused. False when one of them is refused: the
// command stops there. Fields hidden or disabled are left alone.
bool ReadPendingEntries(CWnd* window, std::span<const int> ids, const std::function<bool(int id)>& read);
bool ReadPendingEntries(CWnd* window, std::initializer_list<int> ids, const std::function<bool(int id)>& read);

// A data exchange of an entry field's text (DDX_Text) that, writing the
// window's values into its fields, leaves a field holding a refused entry
// as it is: its text, selection and caret stay for the surveyor correcting
// it.
void DDX_Entry(CDataExchange* pDX, int id, CString& text);

// Tells the surveyor that `name`, typed in `field`, is no point of the
// project, as Refuse does.
bool RefuseMissingPoint(CWnd* field, const CString& name);

// What a plain-number field takes besides the number's form (a sign in
// front, one point, an exponent where allowed).
struct NumberRules {
    kv::number::Form form{};
    // An empty field is refused ("Type a number.") instead of leaving the
    // value alone.
    bool required = false;
    // 0 is refused too: a factor, a height of text, a side.
    bool positive = false;
};

// What the surveyor is told for `text` refused as `why` (a decimal comma
// asks for a point).
CString NumberRefusalText(const CString& text, kv::number::Refusal why);

// What the surveyor is told for `text`, a number that must be above 0.
CString NotAboveZeroText(const CString& text);

// A plain number's text read whole by `rules`; an empty text is Empty
// (refused only when required). On a refusal *message (when given) holds
// what to tell and value is left alone.
bool ReadNumberText(const CString& text, double* value, const NumberRules& rules = {}, CString* message = nullptr);
bool ReadWholeText(const CString& text, int* value, const NumberRules& rules = {}, CString* message = nullptr);

// The plain number typed in `field`, read whole: an empty field leaves
// `value` alone and reads as true unless required. False when the text does
// not read: refused as Refuse does, with what could not be read (title 0:
// "Number"), `value` left alone.
bool ReadNumber(CWnd* field, const CString& title, double* value, const NumberRules& rules = {});
// The same for a whole number (a count, seconds, a percentage step).
bool ReadWholeNumber(CWnd* field, const CString& title, int* value, const NumberRules& rules = {});

// Refuses `field`, whose number read, for lying outside low..high (both
// included), shown as lowText to highText.
bool RefuseOutOfRange(CWnd* field, const CString& title, const CString& lowText, const CString& highText);

// The distance typed in `field` (units, feet and inches, one operator, point
// recall "a..b"), in `outputUnit` (a length code, 0 the job's unit); an empty
// field leaves `value` alone and reads as true. False when the text does not
// read: refused as above with the evaluator's reason, `value` left alone.
// `inputUnit` (0 the job's) is the unit of a number typed without one.
bool ReadDistance(const CSurveyUtility& units, CWnd* field, const CString& title, double* value, int outputUnit = 0,
                  int inputUnit = 0);

// The direction or angle typed in `field` (the job's angle unit, one
// operator, point recall), in `outputUnit` (an angle code, 0 decimal
// degrees); noBearing 1 reads a leading digit as part of an angle, never as a
// quadrant. Empty and refused as ReadDistance.
bool ReadDirection(const CSurveyUtility& units, CWnd* field, const CString& title, double* value, int outputUnit = 0,
                   int noBearing = 0);

}  // namespace kv::entry
