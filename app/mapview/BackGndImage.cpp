// Background pictures placed by world files: reading the world file and the
// picture, the textured quadrilateral in the model, showing, hiding and
// removing it, and the extents of the shown backgrounds.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/mapview/DPStore.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/project/CgPointsKV.h"
#include "app/project/DXFCollectionKV.h"
#include "model/Object.h"
#include "core/codepage.h"
#include "framework/CWinApp.h"
#include "kits/CProgressWnd.h"
#include "nvimage/CxImage.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_IMAGE_ONE_AT_A_TIME = 15011;
constexpr UINT IDS_IMAGE_LOADING = 15012;
constexpr UINT IDS_WORLD_FILE_SHORT = 15013;
constexpr UINT IDS_WORLD_FILE_MISSING = 15014;
constexpr UINT IDS_IMAGE_READING = 15015;
constexpr UINT IDS_IMAGE_NOT_DECODED = 15016;
constexpr UINT IDS_IMAGE_COPYING = 15017;
constexpr UINT IDS_IMAGE_TOO_LARGE = 15021;
// Free memory a picture load wants before it starts (kilobytes).
constexpr double kImageMemoryKb = 10240;
constexpr int kUnitMetre = 1;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// Metres to the job's length unit.
double FromMetres(double metres)
{
    CKestrovaApp* app = App();
    CSurveyUtility* units = app ? app->GetSurveyUtility() : nullptr;
    return units ? units->ConvertLength(metres, kUnitMetre, 0) : metres;
}

NDCModel& Model() { return CgPointsKV::DrawingModel(); }

// Opens the model segment's "orthophoto" and, when given, a subsegment of
// it; the number of segments opened (close as many).
int OpenOrthophoto(nvgraphics::GraphicsDatabase& db, const char* sub)
{
    // The result counts open segments even on failure: 0 when the model cannot be opened, 1 when
    // only the model is open, 2 without the subsegment, 3 for the full path. Callers asking for a
    // subsegment draw only on 3, but pass any result to CloseSegments so that opens and closes
    // balance.
    const nvgraphics::Key model = Model().GetModelKey();
    if (model == nvgraphics::kNoKey || !db.OpenSegmentByKey(model))
        return 0;
    if (db.OpenSegment("orthophoto") == nvgraphics::kNoKey)
        return 1;
    if (!sub)
        return 2;
    return db.OpenSegment(sub) == nvgraphics::kNoKey ? 2 : 3;
}

void CloseSegments(nvgraphics::GraphicsDatabase& db, int n)
{
    for (int i = 0; i < n; ++i)
        db.CloseSegment();
}

void Pump(CProgressWnd* progress)
{
    if (progress)
        progress->PeekAndPump(FALSE);
}

}  // namespace

void CBackGndMgrDlg::Message(const CString& text)
{
    m_lastMessage = text;
    if (!AfxGetMainWnd())
        return;
    CPrompt prompt(CXGDialog::GetAppTitle(), 4);
    prompt.ShowMessage(text);
}

CString CBackGndMgrDlg::WorldFileName(const CString& picture)
{
    // Swaps the last three characters: photo.jpg gives photo.jgw and site.tif gives site.tfw. A
    // name shorter than three characters gives an empty string.
    if (picture.GetLength() < 3)
        return CString();
    const CString extension = picture.Right(3);
    CString stem = picture.Left(picture.GetLength() - 3);
    if (extension == L"jpg")
        return stem + L"jgw";
    if (extension == L"tif")
        return stem + L"tfw";
    return stem;
}

// Fills out only when all six numbers are good, so a false return leaves it untouched. The
// optional opened flag separates a file that could not be opened from one with unusable content,
// which picks the message in LoadImageFile.
bool CBackGndMgrDlg::ReadWorldFile(const CString& path, WorldFile& out, bool* opened)
{
    if (opened)
        *opened = false;
    std::FILE* f = std::fopen(kv::wstring_to_utf8(path.GetString()).c_str(), "r");
    if (!f)
        return false;
    if (opened)
        *opened = true;
    // Whitespace-separated numbers in the "C" locale, whatever the
    // process's; a world file is a few dozen bytes.
    char buffer[4096];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    double v[6] = {};
    const char* at = buffer;
    int got = 0;
    // got counts the good numbers: an early end, an unreadable word or a non-finite value breaks
    // out with got below 6. Text after the sixth number is never looked at.
    for (; got < 6; ++got) {
        while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')
            ++at;
        const char* start = at;
        while (*at && *at != ' ' && *at != '\t' && *at != '\r' && *at != '\n')
            ++at;
        const std::string word(start, at);
        if (word.empty())
            break;
        const auto r = std::from_chars(word.data(), word.data() + word.size(), v[got]);
        // from_chars accepts words such as inf and nan, which would give the picture no usable
        // corners, hence the finite test.
        if (r.ec != std::errc() || !std::isfinite(v[got]))
            break;
    }
    if (got < 6)
        return false;
    // World files list the terms x and y in turn: 0.5, 0, 0, -0.5, 1000, 2000 gives a = 0.5, d =
    // 0, b = 0, e = -0.5, c = 1000, f = 2000.
    out.a = v[0];
    out.d = v[1];
    out.b = v[2];
    out.e = v[3];
    out.c = v[4];
    out.f = v[5];
    return true;
}

int CBackGndMgrDlg::CountImageLayers() const
{
    return static_cast<int>(std::count_if(m_layers.begin(), m_layers.end(),
                                          [](const auto& r) { return r->kind == LayerKindImage; }));
}

RecTree* CBackGndMgrDlg::ImageRoot() { return Root(LayerKindImageRoot); }

// Finds the first record of the kind or appends a new one. m_layers holds unique pointers, so the
// returned pointer survives growth of the vector, but not the erasing of its record.
RecTree* CBackGndMgrDlg::Root(int kind)
{
    for (const auto& r : m_layers)
        if (r->kind == kind)
            return r.get();
    static const UINT kLabels[] = {28842, 28844, 28837, 28843};
    auto root = std::make_unique<RecTree>();
    root->kind = kind;
    if (kind >= 0 && kind <= 3)
        root->label = CString(CLoadStr(kLabels[kind]));
    m_layers.push_back(std::move(root));
    return m_layers.back().get();
}

// Loads in stages: world file, picture, corners, raster copy, texture, shell. The small world file
// comes first, so a picture without a usable one is refused before any decoding. The record is
// filled along the way and may be partly set on a false return; AddImageFile then discards it.
bool CBackGndMgrDlg::LoadImageFile(const CString& path, const CString&, RecTree* record)
{
    if (!record)
        return false;
    std::unique_ptr<CProgressWnd> progress;
    // With no frame window the load runs without progress; the unique_ptr releases the progress
    // window on every return path.
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd) {
        progress = std::make_unique<CProgressWnd>(frame, CString(CLoadStr(IDS_IMAGE_LOADING)), TRUE, FALSE);
        progress->StepIt();
        Pump(progress.get());
    }
    const CString name = GetFileName(path);

    WorldFile world;
    bool opened = false;
    if (!ReadWorldFile(WorldFileName(path), world, &opened)) {
        Message(CString(CLoadStr(opened ? IDS_WORLD_FILE_SHORT : IDS_WORLD_FILE_MISSING)));
        return false;
    }
    if (progress) {
        progress->SetText(name + CString(CLoadStr(IDS_IMAGE_READING)));
        Pump(progress.get());
    }
    CxImage image;
    if (!image.Load(path.GetString(), CxImage::FormatUnknown)) {
        // A picture too large to hold is told apart from one that cannot be
        // read; neither took any pixel memory.
        const bool tooLarge = image.GetLastError().find("too large") != std::string::npos;
        Message(CString(CLoadStr(tooLarge ? IDS_IMAGE_TOO_LARGE : IDS_IMAGE_NOT_DECODED)));
        return false;
    }
    // Held in 64 bits. Zero is tested before h divides the limit, and passing w <= kMaxPixels / h
    // means that w * h cannot exceed kMaxPixels.
    const std::uint64_t w = image.GetWidth(), h = image.GetHeight();
    // The library caps its pictures; the raster is checked again so that the
    // size product can never wrap.
    if (w == 0 || h == 0 || w > CxImage::kMaxPixels / h) {
        Message(CString(CLoadStr(IDS_IMAGE_TOO_LARGE)));
        return false;
    }
    const int width = static_cast<int>(w), height = static_cast<int>(h);

    // Outer corners: P1 lower-left, P2 lower-right, P3 upper-right, P4
    // upper-left, in the job's unit.
    double corner[4][3];
    // Column and row of each corner, rows counted down from the top. They run to w and h, not w -
    // 1 and h - 1, to reach the outer edges: 400 by 300 gives (0, 300), (400, 300), (400, 0), (0,
    // 0).
    const double positions[4][2] = {{0, h * 1.0}, {w * 1.0, h * 1.0}, {w * 1.0, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        double east = 0, north = 0;
        world.Position(positions[i][0], positions[i][1], east, north);
        corner[i][0] = FromMetres(east);
        corner[i][1] = FromMetres(north);
        corner[i][2] = FromMetres(0.0);
    }
    record->width = width;
    record->height = height;
    // Taken before ShiftToModel changes corner below, so the record keeps job coordinates, which
    // the image dialog shows. Index 3 is the upper left, 1 the lower right.
    record->upperLeft.SetCoords(corner[3][0], corner[3][1], 0.0);
    record->lowerRight.SetCoords(corner[1][0], corner[1][1], 0.0);

    if (progress) {
        progress->SetText(name + CString(CLoadStr(IDS_IMAGE_COPYING)));
        progress->SetRange(0, height, 1);
        progress->SetPos(0);
        Pump(progress.get());
    }
    record->pixels.assign(static_cast<std::size_t>(w * h * 3), 0);
    for (int r = 0; r < height; ++r) {
        if (progress) {
            progress->StepIt();
            Pump(progress.get());
        }
        std::uint8_t* out = record->pixels.data() + static_cast<std::size_t>(r) * w * 3;
        for (int x = 0; x < width; ++x) {
            // CxImage counts rows from the bottom, while the raster starts at the top: with a
            // height of 300, r = 0 reads row 299.
            const RGBQUAD c = image.GetPixelColor(x, height - 1 - r, true);
            out[3 * x] = c.rgbRed;
            out[3 * x + 1] = c.rgbGreen;
            out[3 * x + 2] = c.rgbBlue;
        }
    }
    image.Destroy();

    // The counter moves on even when a later step fails, so the next picture never takes the names
    // of a failed one.
    const int number = m_imageCount++;
    record->imageName = "image" + std::to_string(number);
    record->textureName = "texture" + std::to_string(number);
    record->shellName = "shell" + std::to_string(number);

    NDCModel& model = Model();
    std::vector<nvgraphics::Point3> shell;
    // Shell points are single precision, so the corners are first brought near the model origin:
    // at 5 000 000 a float steps by 0.5, too coarse for a corner.
    for (auto& p : corner) {
        model.ShiftToModel(p);
        shell.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    }
    nvgraphics::GraphicsDatabase* db = model.GetDatabase();
    if (!db)
        return false;
    // Each picture's raster is its own named texture, so loading or removing
    // one never takes another's picture away.
    int open = OpenOrthophoto(*db, "texture");
    bool defined = false;
    if (open == 3) {
        db->SetVisibility("off");
        defined = db->DefineTexture(record->textureName, "rgb", width, height, record->pixels);
    }
    CloseSegments(*db, open);
    if (!defined) {
        // The graphics take pictures up to a size of their own.
        record->pixels.clear();
        Message(CString(CLoadStr(IDS_IMAGE_TOO_LARGE)));
        return false;
    }
    // Each picture's shell has its own segment, so it can be hidden, measured or deleted by name
    // without touching the others.
    open = OpenOrthophoto(*db, record->shellName.c_str());
    if (open == 3) {
        // Texture parameters run from the picture's left and top: the lower
        // left corner takes (0, 1), the upper right (1, 0).
        db->InsertShell(shell, {4, 0, 1, 2, 3}, {0, 1, 1, 1, 1, 0, 0, 0});
        db->SetFaceTexture(record->textureName);
        db->SetVisibility("edges=off, lines=off, markers=off");
        db->SetRenderingOptions("no color interpolation, no lighting interpolation, quantization=threshold");
    }
    CloseSegments(*db, open);
    return open == 3;
}

void CBackGndMgrDlg::AddImageFile(const CString& path, const CString& extension, const CString& conf)
{
    // An empty conf marks a newly added picture, refused while one is already listed; a restore
    // passes its conf and so may bring back several.
    if (conf.IsEmpty() && CountImageLayers() > 0) {
        Message(CString(CLoadStr(IDS_IMAGE_ONE_AT_A_TIME)));
        return;
    }
    if (CKestrovaApp* app = App(); app && !app->CheckFreeMemory(kImageMemoryKb, 1))
        return;
    auto record = std::make_unique<RecTree>();
    if (!LoadImageFile(path, extension, record.get()))
        return;
    ImageRoot();
    record->kind = LayerKindImage;
    record->path = path;
    record->label = GetFileName(path);
    record->visible = 1;
    record->percent = 100;
    if (!conf.IsEmpty()) {
        record->conf = conf;
        // A first value of 0 hides the picture. A second value of -1 leaves 100 in place; others
        // are forced into range, so 150 is stored as 100.
        if (GetConfValue(conf, 0) == 0)
            record->visible = 0;
        if (const int percent = GetConfValue(conf, 1); percent != -1)
            record->percent = std::clamp(percent, 0, 100);
    }
    m_layers.push_back(std::move(record));
    ApplyVisibility();
}

void CBackGndMgrDlg::DropPictureGraphics(const RecTree& record)
{
    NDCModel& model = Model();
    if (nvgraphics::GraphicsDatabase* db = model.GetDatabase()) {
        const nvgraphics::Key modelKey = model.GetModelKey();
        if (modelKey != nvgraphics::kNoKey && db->OpenSegmentByKey(modelKey)) {
            // The path is relative to the model segment opened just before, and the shell goes
            // before the texture it uses.
            const std::string shell = "orthophoto/" + record.shellName;
            if (db->KeyByPath(shell) != nvgraphics::kNoKey)
                DPDeleteSegment(shell.c_str());
            // The texture goes with its picture: an empty one draws nothing.
            db->UndefineTexture(record.textureName);
            db->CloseSegment();
        }
    }
}

void CBackGndMgrDlg::RemoveImageLayer(RecTree* record)
{
    // Looked up by address, so a null or already removed pointer is not dereferenced: the kind is
    // read only after a match.
    auto it = std::find_if(m_layers.begin(), m_layers.end(), [record](const auto& r) { return r.get() == record; });
    if (it == m_layers.end() || record->kind != LayerKindImage)
        return;
    // The graphics go first, because erase destroys the record that holds their names; the
    // caller's pointer is dead afterwards.
    DropPictureGraphics(*record);
    m_layers.erase(it);
    if (CKestrovaApp* app = App(); app && app->GetNDCView())
        app->GetNDCView()->UpdateDisplay(0);
}

void CBackGndMgrDlg::AddSegmentExtents(nvgraphics::Key key)
{
    nvgraphics::GraphicsDatabase* db = Model().GetDatabase();
    nvgraphics::Point3 lo, hi;
    if (!db || !db->ComputeCircumcuboid(key, lo, hi))
        return;
    // Undoes the shift made when the shell was built: corners are sorted per axis, then the origin
    // is added in double precision.
    double x0 = std::min(lo.x, hi.x), x1 = std::max(lo.x, hi.x);
    double y0 = std::min(lo.y, hi.y), y1 = std::max(lo.y, hi.y);
    const NDCModel& model = Model();
    x0 += model.GetOriginX();
    x1 += model.GetOriginX();
    y0 += model.GetOriginY();
    y1 += model.GetOriginY();
    if (m_extents.valid) {
        m_extents.maxNorth = std::max(m_extents.maxNorth, y1);
        m_extents.minNorth = std::min(m_extents.minNorth, y0);
        m_extents.maxEast = std::max(m_extents.maxEast, x1);
        m_extents.minEast = std::min(m_extents.minEast, x0);
    } else {
        m_extents.maxNorth = y1;
        m_extents.minNorth = y0;
        m_extents.maxEast = x1;
        m_extents.minEast = x0;
    }
    m_extents.valid = 1;
}

// Carries the visible flags of the records to the drawing, derives each file's state from its
// children and gathers m_extents anew from what is shown. Callers change the flags first and then
// call this, which also refreshes the tree and the view.
void CBackGndMgrDlg::ApplyVisibility()
{
    // Clearing the flag is enough to empty the extents, as the next box overwrites all four
    // limits.
    m_extents.valid = 0;
    for (const auto& file : m_layers) {
        if (file->kind != LayerKindDxfFile)
            continue;
        int children = 0, shown = 0;
        for (const auto& r : m_layers) {
            if (r->kind != LayerKindDxfLayer || r->path != file->path || !r->dxfObject)
                continue;
            ++children;
            DXFObjectKV* layer = r->dxfObject;
            if (r->visible == 1) {
                ++shown;
                if (layer->getNDCkey() != 0)
                    AddSegmentExtents(static_cast<nvgraphics::Key>(layer->getNDCkey()));
                if (!layer->isVisible())
                    layer->setVisible();
            } else if (layer->isVisible()) {
                layer->resetVisible();
            }
            r->image = r->visible == 1 ? kImageShown : kImageHidden;
        }
        // With three layers, one shown gives visible 1 and the partly image, none gives 0 and
        // hidden, all three give 1 and shown. A file without layers counts as shown.
        file->visible = children == 0 || shown > 0 ? 1 : 0;
        file->image = children == 0 || shown == children ? kImageShown : shown > 0 ? kImagePartly : kImageHidden;
    }
    // LandXML: each group shows or hides the job collection behind it.
    for (const auto& file : m_layers) {
        if (file->kind != LayerKindLandXmlFile)
            continue;
        int children = 0, shown = 0;
        for (const auto& r : m_layers) {
            // Groups without a collection are not counted, and unlike DXF layers the groups add
            // nothing to m_extents in this loop.
            if (r->kind != LayerKindLandXmlGroup || r->path != file->path || !r->collection)
                continue;
            ++children;
            if (r->visible == 1) {
                ++shown;
                if (!r->collection->isVisible())
                    r->collection->setVisible();
            } else if (r->collection->isVisible()) {
                r->collection->resetVisible();
            }
            r->image = r->visible == 1 ? kImageShown : kImageHidden;
        }
        file->visible = children == 0 || shown > 0 ? 1 : 0;
        file->image = children == 0 || shown == children ? kImageShown : shown > 0 ? kImagePartly : kImageHidden;
    }
    nvgraphics::GraphicsDatabase* db = Model().GetDatabase();
    if (db) {
        for (const auto& r : m_layers) {
            // A picture whose file was missing at restore has no shell.
            if (r->kind != LayerKindImage || r->shellName.empty())
                continue;
            const int open = OpenOrthophoto(*db, r->shellName.c_str());
            if (open == 3) {
                // The key is that of the segment just opened, so it is taken before CloseSegments.
                const nvgraphics::Key shell = db->OpenKey();
                if (r->visible == 1) {
                    // Only the faces are switched; texture and shell stay in the model, so showing
                    // the picture again needs no reload.
                    db->SetVisibility("faces=on");
                    AddSegmentExtents(shell);
                } else {
                    db->SetVisibility("faces=off");
                }
            }
            CloseSegments(*db, open);
        }
    }
    // Kept apart from the loop above so that pictures without a shell, or without a database,
    // still get their list image.
    for (const auto& r : m_layers)
        if (r->kind == LayerKindImage)
            r->image = r->visible == 1 ? kImageShown : kImageHidden;
    ApplyDatabaseVisibility();
    SyncTree();
    if (CKestrovaApp* app = App(); app && app->GetNDCView())
        app->GetNDCView()->UpdateDisplay(0);
}

void CBackGndMgrDlg::GetExtents(BackgroundExtents& out)
{
    CSuspendRedraw suspend;
    // Without both records ApplyVisibility runs here for its side effect: it gathers m_extents
    // anew.
    if (FindRecord(LayerKindProjectRoot) && FindRecord(LayerKindDatabase))
        RefreshDatabaseLayers();
    else
        ApplyVisibility();
    if (CKestrovaApp* app = App(); app && app->GetNDCView()) {
        NDCView* view = app->GetNDCView();
        // These boxes go into m_extents itself and stay until ApplyVisibility next clears it. The
        // target counts only while shown.
        if (view->GetOrientationKey() != nvgraphics::kNoKey)
            AddSegmentExtents(view->GetOrientationKey());
        if (view->GetTargetKey() != nvgraphics::kNoKey && view->IsTargetShown())
            AddSegmentExtents(view->GetTargetKey());
    }
    // A single point gives nothing to fit a map to; a line, with size in one direction, is kept.
    if (m_extents.valid == 1 && m_extents.maxNorth == m_extents.minNorth && m_extents.minEast == m_extents.maxEast)
        m_extents.valid = 0;
    out = m_extents;
}
