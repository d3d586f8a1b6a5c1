// The job document written as its LandXML file.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <ctime>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/mainframe/Prompt.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/GradeModelKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/LandXML.h"
#include "app/project/ParcelsKV.h"
#include "app/project/PelSurvey.h"
#include "app/project/PointCollectionsKV.h"
#include "app/project/SurfacesKV.h"
#include "framework/CWinApp.h"
#include "kits/CProgressWnd.h"
#include "model/Definition.h"
#include "model/FStream.h"
#include "model/HeaderElements.h"
#include "model/Units.h"
#include "model/XmlAttr.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_EXPORT_TITLE = 27917;
// What each step of the export writes, in its order.
enum : UINT {
    // The later members count on from this one, so IDS_PART_PROJECT is 27934 and
    // IDS_PART_SURVEY_RECORDS 27944. An entry added in the middle would shift every text after it.
    IDS_PART_UNITS = 27933,
    IDS_PART_PROJECT,
    IDS_PART_APPLICATION,
    IDS_PART_POINTS,
    IDS_PART_ACTIVE_POINTS,
    IDS_PART_ALIGNMENTS,
    IDS_PART_GRADE_MODELS,
    IDS_PART_PARCELS,
    IDS_PART_SURFACES,
    IDS_PART_SURVEY,
    IDS_PART_LINEWORK,
    IDS_PART_SURVEY_RECORDS,
};
constexpr UINT IDS_LANDXML_PROMPT_TITLE = 27927;
constexpr UINT IDS_LANDXML_NO_FILE = 27928;
constexpr UINT IDS_LANDXML_NOT_WRITTEN = 27929;
constexpr UINT IDS_LANDXML_FOREIGN = 27930;
constexpr UINT IDS_FOLDER_READ_ONLY = 37585;

// The file declares LandXML 1.2: its survey section and the PelXML block
// follow 1.2, and only then does the schema accept what is written.
const wchar_t* const kLandXMLNamespace = L"http://www.landxml.org/schema/LandXML-1.2";
// An xsi:schemaLocation value is a pair: the namespace, a space, then the place of its schema. The
// first half must stay equal to kLandXMLNamespace.
const wchar_t* const kLandXMLSchema =
    L"http://www.landxml.org/schema/LandXML-1.2 http://www.landxml.org/schema/LandXML-1.2/LandXML-1.2.xsd";
const wchar_t* const kSchemaInstance = L"http://www.w3.org/2001/XMLSchema-instance";
const wchar_t* const kPelXMLNamespace = L"http://www.norvane.com/schema/PelXML-1.5";
const wchar_t* const kPelXMLSchema =
    L"http://www.norvane.com/schema/PelXML-1.5 http://www.norvane.com/schema/PelXML-1.5/PelXML-1.5.xsd";
const wchar_t* const kMakerURL = L"http://www.norvane.com";

// Null when there is no application object or it is of another class. The callers here test for
// that, so the document can be written without progress window, browse dialog or prompts.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// The progress window exists only under the program's main window. It
// stays alive while the stream writes, and its Cancel (or the end of the
// session) stops the stream: nothing of the file is kept. Its bar takes a
// step for each part of the document and moves with the points written
// (items: how many the document holds), which are nearly all of a large
// job's file.
class ExportProgress {
public:
    // Without a main window m_window and m_out stay null, no callback is set, and Step and Close
    // do nothing; the export then runs unseen and cannot be cancelled from here.
    ExportProgress(FStream& out, std::size_t items)
    {
        CKestrovaApp* app = App();
        if (app && app->m_pMainWnd) {
            m_window = new CProgressWnd(app->m_pMainWnd, CString(CLoadStr(IDS_EXPORT_TITLE)), FALSE, TRUE);
            // The clamp comes before the cast, so a huge count cannot turn negative as an int, and
            // kParts added to it still fits.
            m_items = static_cast<int>(std::min<std::size_t>(items, kMaxItems));
            m_window->SetRange(0, kParts + m_items, 1);
            m_window->SetText(CString(CLoadStr(IDS_PART_UNITS)));
            m_window->PeekAndPump(FALSE);
            // The stream calls this while it writes. It captures this object and the stream by
            // reference, which is why the class cannot be copied and why Close must clear it
            // before the window goes. A false result stops the stream.
            out.SetGoOn([this, &out] {
                if (!m_window)
                    return false;
                Show(out);
                return m_window->KeepAlive() != FALSE;
            });
            m_out = &out;
            // Counts as the first of the kParts steps. The units text set above stays, since no
            // next text is given.
            Step();
        }
    }
    ~ExportProgress() { Close(); }
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;
    // One part written; the text line names the next one (0: none).
    void Step(UINT next = 0)
    {
        if (m_window && m_out) {
            if (next)
                m_window->SetText(CString(CLoadStr(next)));
            // Parts and points add up in one position: with 200 points in the document, 5 parts
            // done and 120 points written, the bar stands at 125 of 214.
            ++m_parts;
            Show(*m_out);
            m_window->KeepAlive();
        }
    }
    void Close()
    {
        // The callback goes first, as it uses the window deleted below. Both pointers are nulled,
        // so the destructor may call this again after an explicit Close.
        if (m_out)
            m_out->SetGoOn(nullptr);
        m_out = nullptr;
        delete m_window;
        m_window = nullptr;
    }

private:
    // The parts the bar steps through, and the most points it counts.
    static constexpr int kParts = 14;
    // Must leave room for kParts below the largest int, since the range and the position are ints.
    static constexpr std::size_t kMaxItems = 1u << 30;
    void Show(const FStream& out)
    {
        // The stream's item count is capped at the expected total, so the bar cannot run past its
        // range even if more items are written than were counted beforehand.
        m_window->SetPos(m_parts + static_cast<int>(std::min<std::size_t>(out.items(), m_items)));
    }
    CProgressWnd* m_window = nullptr;
    FStream* m_out = nullptr;
    int m_items = 0;
    int m_parts = 0;
};

// Returns 1 only when the dialog is accepted with a path that is not empty; callers give up the
// export on 0. A cancelled dialog leaves path as it was.
int AskForSaveFile(CString& path)
{
    CKestrovaApp* app = App();
    CFileBrowse browse;
    browse.SetTitle(app && app->m_pszAppName ? CString(app->m_pszAppName) : CString(L"Kestrova"));
    browse.SetFlags(20);
    browse.SetFilter(L"*.xml", L"LandXML (*.xml)|*.xml||");
    if (app)
        browse.SetFolder(app->GetProjectPath());
    if (browse.DoModal() != 1)
        return 0;
    path = browse.GetPathName();
    return path.IsEmpty() ? 0 : 1;
}

// The file of the job's LandXML background layer; the document's own record
// when there is no background manager.
CString LayerFile(const CString& own)
{
    CKestrovaApp* app = App();
    CBackGndMgrDlg* layers = app ? app->GetBackGndMgrDlg() : nullptr;
    const CString file = layers ? layers->GetLandXmlFile() : CString();
    // A background manager that has no LandXML file also falls back to the document's own record,
    // so the result is empty only when neither knows a file.
    return file.IsEmpty() ? own : file;
}

void RecordLayerFile(const CString& file)
{
    // Keeps the background layer pointing at the file just chosen. LayerFile prefers the manager's
    // path over the document's, so without this the next export would still go to the old file.
    CKestrovaApp* app = App();
    if (CBackGndMgrDlg* layers = app ? app->GetBackGndMgrDlg() : nullptr)
        layers->ReplaceLandXmlFile(file);
}

}  // namespace

void LXDocKV::toXml(FStream& out)
{
    // The points the document holds, which the bar counts.
    std::size_t points = 0;
    // Only the sections that will be written are counted, under the same flags that guard them
    // below. Groups of 300 and 200 points with an active group of 50 make 550 when both flags are
    // on.
    if (incCgPoints() && m_pointGroups)
        for (POSITION at = m_pointGroups->GetStartPosition(); at;) {
            CString name;
            CgPointsKV* group = nullptr;
            m_pointGroups->GetNextAssoc(at, name, group);
            points += group ? static_cast<std::size_t>(group->GetPointCount()) : 0;
        }
    if (incActiveCgPoints() && m_activePoints)
        points += static_cast<std::size_t>(m_activePoints->GetPointCount());
    ExportProgress progress(out, points);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CString date, time;
    // The tm fields count years from 1900 and months from 0, so a tm_mon of 0 is written as 01.
    date.Format(L"%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    time.Format(L"%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    setDate(date);
    setTime(time);
    setVersion(L"1.2");

    // The start tag stays open while attributes are added; the write of ">" below ends it. An
    // attribute written after that point would land in the element's content.
    xmlattr::startTag(out, L"LandXML");
    xmlattr::text(out, L"xmlns", kLandXMLNamespace);
    xmlattr::text(out, L"xmlns:xsi", kSchemaInstance);
    xmlattr::text(out, L"xsi:schemaLocation", kLandXMLSchema);
    xmlattr::text(out, L"date", date);
    xmlattr::text(out, L"time", time);
    if (hasValue_Version())
        xmlattr::text(out, L"version", getVersion());
    if (hasValue_Language())
        xmlattr::text(out, L"language", getLanguage());
    if (hasValue_ReadOnly())
        xmlattr::text(out, L"readOnly", getReadOnly() ? L"true" : L"false");
    if (hasValue_LandXMLId())
        xmlattr::integer(out, L"LandXMLId", getLandXMLId());
    if (hasValue_Crc())
        xmlattr::integer(out, L"crc", getCrc());
    out.write(L">");

    // The sections below use the point groups, alignments, grade models, parcels, surfaces and
    // figures without a null test, so this call has to stay ahead of them.
    CreateCollections();
    if (incUnits())
        units().toXml(out);
    if (m_hasFileCoordinateSystem) {
        xmlattr::startTag(out, L"CoordinateSystem");
        for (const auto& [name, value] : m_fileCoordinateSystem)
            xmlattr::text(out, CString::FromUtf8(name.c_str()).GetString(), CString::FromUtf8(value.c_str()));
        out.write(L">");
        // The kept children are already XML, so they go out as plain text between the tags and not
        // through the attribute helpers.
        out.write(CString::FromUtf8(m_fileCoordinateSystemContent.c_str()).GetString());
        out.write(L"</CoordinateSystem>");
    }
    // Each Step closes the part above it and names the part below it. The calls here and the one
    // in the constructor add up to kParts, so a section added or removed means changing that
    // constant too.
    progress.Step(IDS_PART_PROJECT);
    if (incProject())
        project().toXml(out);
    progress.Step(IDS_PART_APPLICATION);
    if (incApplication())
        application().toXml(out);
    progress.Step(IDS_PART_POINTS);
    if (incCgPoints())
        m_pointGroups->toXml(out);
    progress.Step(IDS_PART_ACTIVE_POINTS);
    if (incActiveCgPoints() && m_activePoints)
        m_activePoints->toXml(out);
    progress.Step(IDS_PART_ALIGNMENTS);
    if (incAlignments())
        m_alignmentGroups->toXml(out);
    progress.Step(IDS_PART_GRADE_MODELS);
    if (incGradeModels())
        m_gradeModels->toXml(out);
    progress.Step(IDS_PART_PARCELS);
    if (incParcels())
        m_parcels->toXml(out);
    progress.Step(IDS_PART_SURFACES);
    // Plan features write nothing of their own.
    progress.Step(IDS_PART_SURFACES);
    if (incSurfaces())
        m_surfaceGroups->toXml(out);
    progress.Step(IDS_PART_SURVEY);
    // Tested once for two places: the survey section here and the PelXML block at the end are
    // written together or not at all.
    const bool survey = m_pelSurvey && m_pelSurvey->HasScans();
    if (survey)
        m_pelSurvey->toXml(out);
    progress.Step(IDS_PART_LINEWORK);
    if (incFigures())
        m_figures->toXml(out);
    progress.Step(IDS_PART_SURVEY_RECORDS);
    if (survey)
        writePelXML(out);
    progress.Step();
    // Takes the window and the go-on callback away before the end tag, so a Cancel can no longer
    // stop the stream through this object from here on.
    progress.Close();
    xmlattr::endTag(out, L"LandXML");
}

void LXDocKV::writePelXML(FStream& out)
{
    // Repeats the test made in toXml, because this method is public and virtual and may be called
    // on its own; without scans not even an empty element is written.
    if (!m_pelSurvey || !m_pelSurvey->HasScans())
        return;
    xmlattr::startTag(out, L"PelorinLandXML");
    xmlattr::text(out, L"xmlns", kPelXMLNamespace);
    xmlattr::text(out, L"xmlns:xsi", kSchemaInstance);
    xmlattr::text(out, L"xsi:schemaLocation", kPelXMLSchema);
    xmlattr::text(out, L"xmlns:landxml", kLandXMLNamespace);
    out.write(L">");
    m_pelSurvey->writePelXML(out);
    xmlattr::endTag(out, L"PelorinLandXML");
}

void LXDocKV::SetApplicationInfo()
{
    Application* app = m_applicationElement;
    if (!app)
        return;
    // Everything the element said of another program is cleared first. The description and time
    // stamp are not set again below, so they do not survive the stamping.
    app->resetValue_Name();
    app->resetValue_Version();
    app->resetValue_Desc();
    app->resetValue_Manufacturer();
    app->resetValue_ManufacturerURL();
    app->resetValue_TimeStamp();
    app->setName(L"Kestrova");
    app->setManufacturer(L"Norvane Software, Inc.");
    app->setManufacturerURL(kMakerURL);
    CString version = CString(L" ") + L"7.1." + L"11." + L"2" + L"";
    app->setVersion(version);
}

void LXDocKV::EnsureUnits()
{
    CKestrovaApp* app = App();
    CSurveyUtility* utility = app ? app->GetSurveyUtility() : nullptr;
    if (!utility)
        return;
    EnsureUnitsForGroup(CSurveyUtility::GetLengthUnitGroup(utility->GetLengthUnit(0)));
}

void LXDocKV::EnsureUnitsForGroup(int group)
{
    // A Units element already in the document wins, so repeated calls add no second one.
    if (!units().IsEmpty())
        return;
    Object* set = nullptr;
    // The unit set the job's file gave, when its length unit is the job's:
    // a job written again keeps its areas, volumes and pressures in the
    // units they were in.
    if (!m_fileUnitsElement.empty()) {
        // Builds the list of alternating names and values, ended by a null, that the XML reader's
        // callbacks use. The pointers lead into the strings of m_fileUnits, so the loop must bind
        // by reference; copies would be gone before MakeUnitSet reads them.
        std::vector<const XML_Char*> atts;
        for (const auto& [name, value] : m_fileUnits) {
            atts.push_back(name.c_str());
            atts.push_back(value.c_str());
        }
        atts.push_back(nullptr);
        Object* read = LandXML::MakeUnitSet(m_fileUnitsElement == "Imperial", atts.data());
        const auto* metric = dynamic_cast<const Metric*>(read);
        const auto* imperial = dynamic_cast<const Imperial*>(read);
        // The kept set counts only when its length unit matches the group. With group 4 and a file
        // set in international feet this is false, and a fresh set in US survey feet is made
        // below.
        const bool same =
            (group == 1 && metric && metric->hasValue_LinearUnit() && metric->getLinearUnit() == EnumMetLinear::meter) ||
            (group == 2 && imperial && imperial->hasValue_LinearUnit() &&
             imperial->getLinearUnit() == EnumImpLinear::foot) ||
            (group == 4 && imperial && imperial->hasValue_LinearUnit() &&
             imperial->getLinearUnit() == EnumImpLinear::USSurveyFoot);
        // From here the object either becomes the new element's set or is deleted, so it is not
        // leaked on a mismatch.
        if (same)
            set = read;
        else
            delete read;
    }
    // Empty on purpose: a set taken over from the file needs none of the defaults below.
    if (set) {
    } else if (group == 1) {
        auto* metric = new Metric;
        metric->setAreaUnit(EnumMetArea::hectare);
        metric->setLinearUnit(EnumMetLinear::meter);
        metric->setVolumeUnit(EnumMetVolume::cubicMeter);
        // The schema requires a temperature unit.
        metric->setTemperatureUnit(EnumMetTemperature::celsius);
        metric->setPressureUnit(EnumMetPressure::mmHG);
        metric->setAngularUnit(EnumAngularType::decimal_degrees);
        metric->setDirectionUnit(EnumAngularType::decimal_degrees);
        set = metric;
    } else if (group == 2 || group == 4) {
        auto* imperial = new Imperial;
        imperial->setAreaUnit(EnumImpArea::squareFoot);
        imperial->setLinearUnit(group == 2 ? EnumImpLinear::foot : EnumImpLinear::USSurveyFoot);
        imperial->setVolumeUnit(EnumImpVolume::cubicYard);
        imperial->setTemperatureUnit(EnumImpTemperature::fahrenheit);
        imperial->setPressureUnit(EnumImpPressure::inHG);
        imperial->setAngularUnit(EnumAngularType::decimal_degrees);
        imperial->setDirectionUnit(EnumAngularType::decimal_degrees);
        set = imperial;
    } else {
        // Any other group leaves the document without units. Nothing has been allocated that would
        // need freeing, as set is null here.
        return;
    }
    auto* element = new Units;
    element->setSelectedUnits(set);
    units().AddHead(element);
}

int LXDocKV::WriteFile(const CString& path)
{
    // Cleared so that a value left by an earlier call is not taken for the reason this open
    // failed.
    errno = 0;
    FStream out(path.GetString());
    // Why the file could not be begun, before anything else sets errno.
    const int refused = out.good() ? 0 : errno;
    EnsureUnits();
    if (out.good())
        toXml(out);
    // Success is decided by the close and not by the writing before it, so a failure or stop along
    // the way also ends up here. This has to be asked before stopped.
    if (out.close())
        return 1;
    // Stopped by its Cancel: nothing was written, as the surveyor asked.
    if (out.stopped())
        return 0;
    CString text;
    if (refused == EACCES || refused == EROFS || refused == EPERM) {
        // A folder that takes no writing is named as such.
        const int slash = path.ReverseFind(L'/');
        // For /data/job/site.xml the last slash is at 9 and the folder shown is /data/job; a file
        // directly under the root has its slash at 0 and shows "/". The temporary strings live
        // until Format returns, so their pointers hold.
        text.Format(CString(CLoadStr(IDS_FOLDER_READ_ONLY)), path.GetString(),
                    (slash > 0 ? path.Left(slash) : CString(L"/")).GetString());
    } else {
        text.Format(CString(CLoadStr(IDS_LANDXML_NOT_WRITTEN)), path.GetString());
    }
    if (App()) {
        CPrompt prompt(CString(CLoadStr(IDS_LANDXML_PROMPT_TITLE)), 4);
        prompt.ShowMessage(text, CString(), nullptr, 594, 628);
    }
    return 0;
}

int LXDocKV::ExportLandXML(const CString& path, int alignments, int activePoints, int figures, int allPoints,
                           int gradeModels, int parcels)
{
    // A given path means a copy written elsewhere: no questions, no surfaces and no change to the
    // job's own file. An empty one means the job's file.
    const bool given = !path.IsEmpty();
    CString file = path;
    // The job's own file carries its surfaces. Those whose points were
    // dropped after a build read them again from the file they came from,
    // before another file takes its place, and drop them again after.
    std::vector<SurfaceKV*> reloaded;
    // Runs on every way out, including the returns after a cancelled dialog. It is declared after
    // the vector it refers to and so is destroyed before it.
    struct DropAgain {
        std::vector<SurfaceKV*>& surfaces;
        ~DropAgain()
        {
            for (SurfaceKV* s : surfaces)
                s->CacheUnload();
        }
    } dropAgain{reloaded};
    if (!given) {
        // Picks surfaces that came from LandXML and whose definition is not in memory. Surfaces of
        // other origin or with loaded points are left alone, and so are not dropped afterwards.
        for (SurfaceKV* surface : m_surfaceGroups ? m_surfaceGroups->AllSurfaces() : std::vector<SurfaceKV*>{})
            if (Definition* d = surface->getSourceType() == kSurfaceFromLandXML ? surface->getDefinition() : nullptr;
                d && !d->isLoadedCache()) {
                d->CacheLoad();
                reloaded.push_back(surface);
            }
        // Taken before the questions below can change m_landXMLFile or the layer's path;
        // afterwards the source of the points could no longer be found this way.
        const CString from = LayerFile(m_landXMLFile);
        if (!reloaded.empty() && !from.IsEmpty()) {
            LandXML reader;
            // Read and told before: only the points are fetched again.
            reader.SetQuiet(true);
            reader.Import(from, this, nullptr);
        }
    }
    if (!given) {
        file = LayerFile(m_landXMLFile);
        if (file.IsEmpty()) {
            CPrompt prompt(CString(CLoadStr(IDS_LANDXML_PROMPT_TITLE)), 4);
            prompt.ShowNotice(CString(CLoadStr(IDS_LANDXML_NO_FILE)), CString(), nullptr, 594, 628);
            if (!AskForSaveFile(file))
                return 0;
            // Reached only once a file was chosen, so a cancelled dialog leaves the job's record
            // and its layer untouched.
            m_landXMLFile = file;
            RecordLayerFile(file);
        } else {
            const CString name = m_applicationElement ? m_applicationElement->getName() : CString();
            // Asks only when the element names a program and that name contains neither of these
            // two; an empty name passes without a question.
            if (!name.IsEmpty() && name.Find(L"Kestrova") < 0 && name.Find(L"Zuveze") < 0) {
                CPrompt prompt(CString(CLoadStr(IDS_LANDXML_PROMPT_TITLE)), 4);
                // Answer 1 leads to choosing another file, and cancelling there gives up the
                // export. With any other answer the job's existing file is written.
                if (prompt.AskYesNo(CString(CLoadStr(IDS_LANDXML_FOREIGN)), 1) == 1) {
                    if (!AskForSaveFile(file))
                        return 0;
                    m_landXMLFile = file;
                    RecordLayerFile(file);
                }
            }
            // Must follow the test of the name above, because it overwrites that name. After it
            // the job counts as this program's own, and the next export does not ask again.
            SetApplicationInfo();
        }
    }
    if (given)
        SetApplicationInfo();
    // The flags are members and keep these values after the export, so a later direct WriteFile
    // writes the same sections. The units flag is not touched here.
    setIncProject(1);
    setIncApplication(1);
    setIncAlignments(alignments);
    setIncActiveCgPoints(activePoints);
    setIncFigures(figures);
    setIncCgPoints(allPoints);
    setIncGradeModels(gradeModels);
    setIncParcels(parcels);
    setIncSurfaces(given ? 0 : 1);
    // The result is worked out before DropAgain runs, so the points fetched above are still in
    // memory while the surfaces are written.
    return WriteFile(file);
}
