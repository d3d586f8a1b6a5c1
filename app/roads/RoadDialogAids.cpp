/*
 * Does the work road dialogs have in common: turns lengths and stations into text and back through
 * the app's survey utility, fills value grids, and draws the road being edited. The drawing
 * functions meet in one place, the "alignment" segment inside "workarea" of the view's scene:
 * DrawEditedElement fills its "selected" child, and ShowRoadInPreview includes the whole segment
 * in a preview. Nothing is kept here between calls. App, view, model and database are looked up
 * afresh each time, and a missing one leads to a fallback value or an early return.
 */
#include "app/roads/RoadDialogAids.h"

#include <algorithm>
#include <vector>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "framework/CWinApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCControl.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "compute/Pnt.h"
#include "app/project/ProjectStrings.h"
#include "model/Alignment.h"
#include "model/PointType.h"
#include "app/mainframe/Prompt.h"
#include "kits/GridImageStrip.h"
#include "kits/CGridCtrl.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "kits/GridDefs.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/ResourceImage.h"
#include "draw/Png.h"

namespace roads {

namespace {
constexpr UINT kDistanceTitle = 15594;
constexpr UINT kStationTitle = 23897;
}  // namespace

// Null when the running app object is missing or of another class, so callers test it before use.
CKestrovaApp* app_object() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// Scales a horizontal size for the screen; with no app or no scaler the size comes back unchanged.
int sx(int v)
{
    CKestrovaApp* app = app_object();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(v) : v;
}

int sy(int v)
{
    CKestrovaApp* app = app_object();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(v) : v;
}

CSurveyUtility* utility()
{
    CKestrovaApp* app = app_object();
    return app ? app->GetSurveyUtility() : nullptr;
}

double ShownStation(const Alignment* road, double internal)
{
    // The unset marker must not reach the conversion, which would treat it as a real station; the
    // exact comparison works because the marker is stored, not computed.
    if (!road || internal == UNSET_VALUE)
        return internal;
    return road->InternalToStation(StaInternal(internal));
}

// An empty result means there is nothing to tell: no road, or a station that StationInGap does not
// report.
CString StationInGapText(const Alignment* road, double station)
{
    double back = 0.0, ahead = 0.0;
    CString text;
    if (!road || !road->StationInGap(station, &back, &ahead))
        return text;
    // Outside the equation's jump the stations turn round there (a
    // decreasing equation): the road never reaches the station.
    if (station < std::min(back, ahead) || station > std::max(back, ahead)) {
        text.Format(CString(CLoadStr(IDS_STATION_PAST_TURN)).GetString(), FormatLength(station, 1).GetString(),
                    FormatLength(back, 1).GetString());
        return text;
    }
    // With back 500 and ahead 700, a reported station 600 lies between them and gets this text;
    // with back 500 and ahead 300, a reported 520 lies outside 300 to 500 and gets the one above.
    text.Format(CString(CLoadStr(IDS_STATION_IN_GAP)).GetString(), FormatLength(station, 1).GetString(),
                FormatLength(back, 1).GetString(), FormatLength(ahead, 1).GetString());
    return text;
}

// True means the station was in a gap and the user has already been told, so the caller needs no
// message of its own.
bool TellStationInGap(const Alignment* road, double station, const CString& title)
{
    const CString text = StationInGapText(road, station);
    if (text.IsEmpty())
        return false;
    CPrompt prompt(title, 4);
    prompt.ShowMessage(text);
    return true;
}

CString FormatLength(double value, int station)
{
    CString out;
    // Unset becomes empty text, which EvaluateLength reads back as unset, so an untouched empty
    // field keeps its meaning.
    if (value == UNSET_VALUE)
        return out;
    if (CSurveyUtility* u = utility()) {
        CSurveyUtility::DistanceOptions options;
        options.mode = station ? 1 : 0;
        u->FormatDistance(out, value, options);
    } else {
        out.Format(L"%.3f", value);
    }
    return out;
}

namespace {

// An empty text is an unset length; else the evaluator's reading of it, or
// false with its reason (none when there is no job to read it in), told in
// a message box when showMessage is 1.
bool EvaluateLength(const CString& text, int station, int showMessage, double* value, CString* error)
{
    CString typed = text;
    // Trimmed first, so that a text of spaces counts as empty and therefore as unset.
    typed.Trim();
    if (typed.IsEmpty()) {
        *value = UNSET_VALUE;
        return true;
    }
    CSurveyUtility* u = utility();
    if (!u)
        return false;
    const double read = u->EvalDistanceInput(typed, 0, 0, showMessage, error, 1, station ? 0 : 1);
    // Success is judged by the error text alone, so callers must pass in an empty string. The
    // value is written only on success; after a failure it still holds what it held before.
    if (!error->IsEmpty())
        return false;
    *value = read;
    return true;
}

}  // namespace

bool ReadLength(const CString& text, int station, double* value)
{
    CString error;
    return EvaluateLength(text, station, 1, value, &error);
}

bool ReadLengthCell(CWnd& grid, const CString& text, int station, double* value)
{
    CString error;
    // The evaluator is kept silent here because the refusal below tells the reason at the grid;
    // otherwise the user would be told twice.
    if (EvaluateLength(text, station, 0, value, &error))
        return true;
    // With no survey utility the reading fails without a reason, and the cell is turned down with
    // no message.
    if (!error.IsEmpty())
        kv::entry::Refuse(&grid, CString(CLoadStr(station ? kStationTitle : kDistanceTitle)), error);
    return false;
}

bool ReadNumberCell(CWnd& grid, const CString& text, const CString& title, double* value, bool positive)
{
    kv::entry::NumberRules rules;
    rules.required = true;
    rules.positive = positive;
    // The percent sign the cell shows a slope with may stay at the end.
    CString typed = text;
    typed.Trim();
    // One sign is taken off and the number is not divided by 100: "2.5 %" is read as 2.5.
    if (!typed.IsEmpty() && typed[typed.GetLength() - 1] == L'%') {
        typed.Delete(typed.GetLength() - 1);
        typed.TrimRight();
    }
    CString message;
    if (kv::entry::ReadNumberText(typed, value, rules, &message))
        return true;
    kv::entry::Refuse(&grid, title, message);
    return false;
}

void CheckRadio(CWnd& dialog, int first, int last, int chosen)
{
    // Ids without a control in the dialog are skipped, so the range may have holes. A chosen id
    // outside the range leaves the whole group unchecked.
    for (int id = first; id <= last; ++id)
        if (dialog.GetDlgItem(id))
            dialog.CheckDlgButton(id, id == chosen ? BST_CHECKED : BST_UNCHECKED);
}

void ModelOrigin(double* x, double* y)
{
    NDCModel* model = NDCModel::Get();
    // Both coordinates come from the model or both are 0, never a mix.
    const bool set = model && model->IsOriginSet();
    *x = set ? model->GetOriginX() : 0.0;
    *y = set ? model->GetOriginY() : 0.0;
}

nvgraphics::GraphicsDatabase& Graphics()
{
    NDCModel* model = NDCModel::Get();
    if (model && model->GetDatabase())
        return *model->GetDatabase();
    return nvgraphics::GraphicsDatabase::Default();
}

void LoadRoadImages(CGridImageList& images)
{
    constexpr int kRoadImages = 430, kImageCount = 41;
    const int size = sx(16);
    // The list is replaced before the strip is loaded, so a failed load leaves a list of the right
    // image size without the strip's pictures.
    images = CGridImageList(size, size);
    kv::draw::PngPicture strip;
    if (kv::nvui::LoadResourceImage(kRoadImages, strip))
        AddImageStrip(images, strip.pixels(), kImageCount);
}

void FillValueGrid(CGridCtrl& grid, int rows, UINT firstLabel, int lastEditable,
                   const std::function<CString(int)>& value)
{
    if (!grid.m_hWnd)
        return;
    grid.DeleteAllItems();
    grid.SetColumnCount(2);
    grid.SetFixedRowCount(0);
    grid.SetFixedColumnCount(1);
    grid.SetEditable(TRUE);
    grid.SetListMode(FALSE);
    grid.SetRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        // Labels are consecutive string ids: row 2 shows firstLabel + 2, so rows and string table
        // must keep the same order.
        grid.SetItemText(r, 0, CLoadStr(firstLabel + r));
        grid.SetItemText(r, 1, value(r));
        // With 5 rows and lastEditable 2, rows 3 and 4 are locked and shaded; -1 locks them all.
        if (r > lastEditable) {
            grid.SetItemState(r, 1, GVIS_READONLY);
            grid.SetItemBkColour(r, 1, kReadOnly);
        }
    }
    CRect client;
    grid.GetClientRect(&client);
    grid.SetColumnWidth(0, sx(150));
    // The value column takes the width the label column leaves.
    grid.SetColumnWidth(1, client.Width() - sx(150) - 2);
    grid.Refresh();
}

void DrawEditedElement(int clearOnly, const std::function<void()>& draw, std::initializer_list<int> markerClasses,
                       std::initializer_list<RoadMarker> markers, int lineGroup, std::initializer_list<RoadLine> lines)
{
    CKestrovaApp* app = app_object();
    NDCView* view = app ? app->GetNDCView() : nullptr;
    NDCModel* model = NDCModel::Get();
    nvgraphics::GraphicsDatabase* db = model ? model->GetDatabase() : nullptr;
    // Opening the scene comes last in this test because success leaves a segment open that must be
    // closed again.
    if (!view || !db || !view->GetSceneKey() || !db->OpenSegmentByKey(view->GetSceneKey()))
        return;
    db->OpenSegment("workarea");
    db->OpenSegment("alignment");
    const nvgraphics::Key selected = db->OpenSegment("selected");
    // Flushed on every call, so the previous element disappears before a new one is drawn, and
    // clearOnly needs no more than this.
    db->FlushContents(selected, "everything");
    if (!clearOnly && draw) {
        db->SetColourByIndex("geometry", 1);
        // Runs with "selected" open, so what it draws lands there; it must close any segment it
        // opens, or the four closes below would end the wrong ones.
        draw();
    }
    db->CloseSegment();
    db->CloseSegment();
    db->CloseSegment();
    db->CloseSegment();
    // A marker whose class is not listed here is not cleared by the next call.
    for (int markerClass : markerClasses)
        model->ClearMarkers(markerClass);
    // Group 0 means no lines at all: none are cleared here and none inserted below.
    if (lineGroup != 0)
        model->ClearConstructionLines(lineGroup);
    if (!clearOnly) {
        for (const RoadMarker& m : markers)
            if (m.point)
                model->InsertPointTypeMarker(m.point, m.bitmap, m.markerClass, 0, CString(), 0);
        constexpr int kColour = 3, kDashed = 1;
        for (const RoadLine& line : lines) {
            if (!line.from || !line.to || lineGroup == 0)
                continue;
            Pnt from, to;
            line.from->getPnt(from);
            line.to->getPnt(to);
            model->InsertConstructionLine(from, to, kColour, kDashed, lineGroup);
        }
    }
    view->UpdateDisplay(0);
}

nvgraphics::Key RoadWorkSegment()
{
    CKestrovaApp* app = app_object();
    NDCView* view = app ? app->GetNDCView() : nullptr;
    NDCModel* model = NDCModel::Get();
    nvgraphics::GraphicsDatabase* db = model ? model->GetDatabase() : nullptr;
    if (!view || !db || !view->GetSceneKey() || !db->OpenSegmentByKey(view->GetSceneKey()))
        return nvgraphics::kNoKey;
    db->OpenSegment("workarea");
    // The key is taken while the segment is open and returned after all three opens are undone,
    // leaving the caller's open segment as it was.
    const nvgraphics::Key key = db->OpenSegment("alignment");
    db->CloseSegment();
    db->CloseSegment();
    db->CloseSegment();
    return key;
}

void ShowRoadInPreview(CNDCControl& preview, int withModel)
{
    const nvgraphics::Key segment = preview.GetSegmentKey();
    const nvgraphics::Key road = RoadWorkSegment();
    NDCModel* model = NDCModel::Get();
    nvgraphics::GraphicsDatabase* db = model ? model->GetDatabase() : nullptr;
    if (segment == nvgraphics::kNoKey || road == nvgraphics::kNoKey || !db)
        return;
    // What the preview already includes is looked up first, so that showing it repeatedly does not
    // include the road or model twice.
    const std::vector<nvgraphics::Key> included = db->IncludedSegments(segment);
    auto has = [&included](nvgraphics::Key key) {
        return std::find(included.begin(), included.end(), key) != included.end();
    };
    if (db->OpenSegmentByKey(segment)) {
        db->SetHandedness("right");
        if (withModel && model->GetModelKey() != nvgraphics::kNoKey && !has(model->GetModelKey()))
            db->IncludeSegmentByKey(model->GetModelKey());
        if (!has(road))
            db->IncludeSegmentByKey(road);
        db->CloseSegment();
    }
    nvgraphics::Point3 lo, hi;
    // Only the road's box sets the frame, even when the model is shown too.
    if (db->ComputeCircumcuboid(road, lo, hi)) {
        double x0 = std::min(lo.x, hi.x), x1 = std::max(lo.x, hi.x);
        double y0 = std::min(lo.y, hi.y), y1 = std::max(lo.y, hi.y);
        // A plan keeps its proportions: the rectangle framed takes the
        // preview's shape, its middle kept.
        CRect client;
        preview.GetClientRect(&client);
        if (client.Width() > 0 && client.Height() > 0) {
            const double shape = static_cast<double>(client.Width()) / client.Height();
            // The small floor keeps the division valid for a road with no extent in one direction,
            // such as one running due north.
            const double w = std::max(x1 - x0, 1e-3), h = std::max(y1 - y0, 1e-3);
            // In a 200 by 100 preview the shape is 2; a 100 by 100 box is too narrow, so x grows
            // by (100 * 2 - 100) / 2 = 50 on each side, giving 200 by 100.
            if (w / h < shape) {
                const double grow = (h * shape - w) / 2;
                x0 -= grow, x1 += grow;
            } else {
                const double grow = (w / shape - h) / 2;
                y0 -= grow, y1 += grow;
            }
        }
        preview.SetViewExtents(x0, x1, y0, y1, 0.05, 0);
    }
    preview.Refresh();
}

void ShowMapFromPreview(CXGDialog& dialog, CNDCControl& preview)
{
    if (preview.GetSegmentKey() == nvgraphics::kNoKey)
        return;
    // The dialog is hidden, not closed, and handed to the map view bar.
    dialog.HideModeless();
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowMapViewBar(1, &dialog);
}

}  // namespace roads
