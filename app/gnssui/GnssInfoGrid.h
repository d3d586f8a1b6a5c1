// The read-only two-column grid (label, value) that the GNSS information
// dialogs share: its set-up, its rows and the write of a value that only
// touches a cell whose text changed.
#pragma once

#include <vector>

#include "app/gnssui/GnssStatusRows.h"
#include "kits/CGridCtrl.h"

namespace gnssui {

// Two columns, no fixed rows or columns, grid lines, no list mode, no
// selection, not editable; rows removed.
void SetupInfoGrid(CGridCtrl& grid);
// Appends the label rows (title rows in the fixed-cell colour), values empty.
void AddInfoRows(CGridCtrl& grid, const std::vector<InfoRow>& rows);
// The label text of a row (its string, or its literal label).
CString InfoLabel(const InfoRow& row);
// Column 1 of row: text (string 26745 when empty and substitute is set),
// red or the default colour, a black line under both cells; nothing changes
// when the cell already shows the text. A row that does not exist is left.
void SetInfoValue(CGridCtrl& grid, int row, const CString& text, int red, int lineBelow, int substitute);
// The grid in the free area of its dialog, inset by inset pixels, its last
// column stretched.
void PlaceInfoGrid(CGridCtrl& grid, const CRect& free, int inset);

}  // namespace gnssui
