// What the road dialogs share: the application, the screen scale, the
// survey utility, and the two-column value grid of the element editors.
#pragma once

#include <functional>

#include "core/CString.h"
#include "framework/CDC.h"
#include "nvgraphics/GraphicsAttributes.h"

class CGridCtrl;
class CNDCControl;
class CXGDialog;
class CWnd;
class CGridImageList;
class CKestrovaApp;
class CSurveyUtility;
class PointType;
class Alignment;
namespace nvgraphics {
class GraphicsDatabase;
}

namespace roads {

// Background of a value the editor computes and the user cannot type.
constexpr COLORREF kReadOnly = RGB(230, 230, 230);

CKestrovaApp* app_object();
// Design pixels to screen pixels.
int sx(int v);
int sy(int v);
CSurveyUtility* utility();

// A station (station 1) or a distance in the job's form; empty for the unset
// value.
CString FormatLength(double value, int station);
// The station (station 1) or distance typed; an empty text is the unset
// value. false when the evaluator refused the text (it has told the user)
// and value is left alone.
bool ReadLength(const CString& text, int station, double* value);
// The same for the text typed in a cell of `grid`: a text that does not
// read is refused through the shared entry refusal, and the cell keeps the
// text for the surveyor to correct (the caller writes nothing over it).
bool ReadLengthCell(CWnd& grid, const CString& text, int station, double* value);
// A plain number typed in a cell (a slope in percent, its percent sign
// allowed at the end, a ratio), read whole, above 0 when positive; refused
// as above under title, value left alone.
bool ReadNumberCell(CWnd& grid, const CString& text, const CString& title, double* value, bool positive = false);
// The station the surveyor reads on the ground of an element's internal
// station (the road's start station plus the distance along it): past a
// station equation the two differ. Without a road, or for the unset value,
// the value as it is.
double ShownStation(const Alignment* road, double internal);
// When the station typed lies in a station equation's gap, where no point
// of the road carries it, what tells the surveyor so, naming the stations
// on either side; else empty.
CString StationInGapText(const Alignment* road, double station);
// Tells the surveyor so under title when it does, and answers true.
bool TellStationInGap(const Alignment* road, double station, const CString& title);
// Of the radio buttons first..last of dialog, only chosen is checked.
void CheckRadio(CWnd& dialog, int first, int last, int chosen);
// Where the drawing model puts its origin: lines drawn through it are
// shifted by (x, y); 0 and 0 while it has none.
void ModelOrigin(double* x, double* y);
// The graphics database the dialogs' small views draw into.
nvgraphics::GraphicsDatabase& Graphics();

// The road dialogs' shared 16 by 16 images (bitmap 430), scaled for the
// screen: 20 point, 21 curve point, 26 and 27 folded and unfolded group, 28
// alignment (and current row), 29 missing point.
void LoadRoadImages(CGridImageList& images);

// Labels from firstLabel on in column 0 and the values in column 1; rows
// after lastEditable are read-only. The value column fills the grid.
void FillValueGrid(CGridCtrl& grid, int rows, UINT firstLabel, int lastEditable,
                   const std::function<CString(int)>& value);

// An image marker an element editor sets on the map: a bitmap of a marker
// class at a point of the element.
struct RoadMarker {
    const PointType* point;
    int bitmap;
    int markerClass;
};
// A dashed construction line an element editor draws from one point of the
// element to another (a curve's centre to its ends).
struct RoadLine {
    const PointType* from;
    const PointType* to;
};
// Shows on the map what an element editor is working on: the map's
// "workarea/alignment/selected" segment is emptied and, unless clearOnly,
// draw runs there with the geometry in colour index 1. The marker classes
// and the construction lines of lineGroup (when not 0) are cleared and,
// unless clearOnly, the markers and lines set; the map redraws.
void DrawEditedElement(int clearOnly, const std::function<void()>& draw, std::initializer_list<int> markerClasses,
                       std::initializer_list<RoadMarker> markers, int lineGroup = 0,
                       std::initializer_list<RoadLine> lines = {});

// The map's segment "workarea/alignment" under the map view's scene, where
// the road dialogs draw the road being worked on; made when missing.
// nvgraphics::kNoKey without a map view.
nvgraphics::Key RoadWorkSegment();
// A road dialog's small preview shows the road as the map does: its
// segment takes in, once, the map's road work segment (and the job's
// drawing model with withModel 1), and its view frames what the road work
// segment holds. Nothing while the preview has no segment or the road
// work segment is empty.
void ShowRoadInPreview(CNDCControl& preview, int withModel);
// A road dialog's Map button: the dialog steps aside for the map, which
// hands back to it; nothing while its preview has no segment.
void ShowMapFromPreview(CXGDialog& dialog, CNDCControl& preview);

}  // namespace roads
