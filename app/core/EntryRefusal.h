// Entry fields that never invent or drop a value: an entry a field cannot
// read (letters in a coordinate, a point name the project does not hold) is
// refused where it was typed. The surveyor is told what the field expects,
// the typed text stays, and the field takes the focus back with its text
// selected, so that nothing is taken from it and a corrected entry replaces
// it.
#pragma once

#include "core/CString.h"

class CWnd;
class CSurveyUtility;

namespace kv::entry {

// True while the focus is on its way from `field` to the button that closes
// the field's window without using its entries (a dialog's Cancel, a tool
// bar's close button): that way out stays open whatever the field holds.
bool LeavingWithoutEntries(const CWnd* field);

// Tells the surveyor `message` under `title` and gives `field` the focus back
// with its text selected (a field not on screen, or none, only tells);
// nothing when the surveyor is leaving without the entries (above). True when
// the surveyor was told, or will be.
//
// A field left because a tap moved the focus (to a button, another field, the
// map's bars) is refused once that tap has ended: the tapped button does its
// work first and the box then comes once. The field takes the focus back when
// the tap stayed in its window; a tap elsewhere keeps what it started there.
// The refusal is dropped when by then the field is gone from the screen or
// holds another entry (a point picked into it), and taken over by a refusal
// of the same field told meanwhile (the tapped button read the field). A tap
// elsewhere that leaves the field again with the entry it was told about
// tells nothing new.
bool Refuse(CWnd* field, const CString& title, const CString& message);

// Tells the surveyor that `name`, typed in `field`, is no point of the
// project, as Refuse does.
bool RefuseMissingPoint(CWnd* field, const CString& name);

// The distance typed in `field` (units, feet and inches, one operator, point
// recall "a..b"), in `outputUnit` (a length code, 0 the job's unit); an empty
// field leaves `value` alone and reads as true. False when the text does not
// read: refused as above with the evaluator's reason, `value` left alone.
bool ReadDistance(const CSurveyUtility& units, CWnd* field, const CString& title, double* value, int outputUnit = 0);

}  // namespace kv::entry
