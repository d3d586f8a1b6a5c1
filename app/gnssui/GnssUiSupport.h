// What the GNSS dialogs share: framework dates (days from 30 December 1899)
// split into calendar parts for their date and time cells, the texts they
// load by number, the GNSS manager, screen scaling and the wait cursor.
#pragma once

#include "core/CString.h"
#include "core/wintypes.h"

class G2;
class G2Base;

namespace gnssui {

struct ValueFormat;

struct DateParts {
    int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
};
// The calendar parts of a date (proleptic Gregorian); every part -1 for a
// value that is not a finite date.
DateParts SplitFrameworkDate(double date);
// "%4d-%02d-%02d", empty when the date is not after 1980-01-06.
CString FormatFrameworkDate(double date);
// The text of a string number of the resource library.
CString CLoadText(UINT id);
// The application's GNSS manager and its driver; null when absent.
G2* Manager();
G2Base* ActiveDriver();
// pixels scaled to the screen.
int ScalePx(int pixels);
// Angles and distances as the survey utility writes them: latitude and
// longitude from decimal degrees, distances from metres into the job's unit.
// Plain numbers without an application.
struct ValueFormat;
ValueFormat SurveyFormat();

// The application's wait cursor for the life of the object.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace gnssui
