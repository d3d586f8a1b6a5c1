// The job document's collections across construction, reset and a new
// survey; the unit set a job file gets; parcels and plan features; surface
// removal by kind; and the staking list's orders.
#include <gtest/gtest.h>

#include "../../nvtools/model/XmlCapture.h"
#include "../../nvtools/support/TempDir.h"
#include "ProjectTestApp.h"
#include "app/mapview/NDCModel.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/ParcelsKV.h"
#include "app/project/PelSurvey.h"
#include "app/project/PointCollectionsKV.h"
#include "app/project/StakingListKV.h"
#include "app/project/SurfacesKV.h"
#include "compute/Pnt.h"
#include "kits/CGridCtrl.h"
#include "model/HeaderElements.h"
#include "model/PointType.h"
#include "model/Units.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace {

// Collects what an element writes into a string. The tests compare that string whole, so the order
// of attributes and the number of decimals count too.
std::string Xml(Object& e)
{
    return CaptureXml([&](FStream& out) { e.toXml(out); });
}

}  // namespace

// The application object is a member, so it is built before a test body and destroyed after it.
// Documents declared inside a body are therefore gone before it is.
class JobDocument : public ::testing::Test {
protected:
    ProjectTestApp app;
};

// Fills a document with one object of several kinds and then resets it, to show which survive.
// Identity is checked by address where the same object has to remain.
TEST_F(JobDocument, NewDocumentAndWhatAResetKeeps)
{
    LXDocKV doc;
    EXPECT_EQ(doc.getVersion(), CString(L"1.0"));
    EXPECT_FALSE(doc.hasValue_Language());
    EXPECT_EQ(doc.loadAny(), 5);
    // These four parts are written by default and the seven below are not. A test that looks for
    // one of the seven in the XML has to switch it on first.
    EXPECT_TRUE(doc.incUnits() && doc.incProject() && doc.incApplication() && doc.incAlignments());
    EXPECT_FALSE(doc.incCgPoints() || doc.incActiveCgPoints() || doc.incGradeModels() || doc.incParcels() ||
                 doc.incPlanFeatures() || doc.incSurfaces() || doc.incFigures());
    EXPECT_EQ(doc.getType(), 49);

    doc.BuildScene(0);
    ASSERT_NE(doc.GetApplicationElement(), nullptr);
    EXPECT_EQ(doc.GetApplicationElement()->getName(), CString(L"Kestrova"));
    EXPECT_EQ(doc.GetApplicationElement()->getVersion(), CString(L" 7.1.11.2"));

    // The objects created from here on are handed to the document's collections; the test deletes
    // none of them itself.
    auto* group = new Alignments(&doc.alignments());
    doc.alignments().SetAt(L"A", group);
    auto* planFeatures = new PlanFeaturesKV(&doc);
    doc.planFeatures().SetAt(L"PF", planFeatures);
    CPelSurvey* survey = doc.NewPelSurvey();
    survey->setName(L"S");
    auto* userSet = new SurfacesKV(&doc.surfaces());
    doc.surfaces().SetAt(L"User", userSet);
    // Two surfaces of different origin go into the same set, so a reset cannot get by with keeping
    // or dropping whole sets: it has to look at the source type of each surface.
    auto* fromFile = new SurfaceKV(userSet);
    fromFile->setSourceType(kSurfaceFromFile);
    userSet->surfaces().SetAt(L"file", fromFile);
    auto* fromLandXML = new SurfaceKV(userSet);
    fromLandXML->setSourceType(kSurfaceFromLandXML);
    userSet->surfaces().SetAt(L"tin", fromLandXML);
    doc.pelPoints().Add(new CPelPoint);

    // The reset empties alignments and points but leaves the survey object and the plan features.
    doc.ResetCollections();
    EXPECT_EQ(doc.alignments().GetCount(), 0);
    EXPECT_EQ(doc.pelPoints().GetCount(), 0);
    EXPECT_EQ(&doc.pelSurvey(), survey);
    PlanFeaturesKV* kept = nullptr;
    EXPECT_TRUE(doc.planFeatures().Lookup(L"PF", kept));
    // The surface from a file stays in its own set; the LandXML one goes.
    Surfaces* set = nullptr;
    // Lookup hands out the base type Surfaces, so the set is cast to SurfacesKV to reach the
    // surfaces inside it.
    ASSERT_TRUE(doc.surfaces().Lookup(L"User", set));
    EXPECT_EQ(static_cast<SurfacesKV*>(set)->surfaces().GetCount(), 1);
    SurfaceKV* left = nullptr;
    EXPECT_TRUE(static_cast<SurfacesKV*>(set)->surfaces().Lookup(L"file", left));
    // A new Application element, stamped, after the reset.
    ASSERT_NE(doc.GetApplicationElement(), nullptr);
    EXPECT_EQ(doc.GetApplicationElement()->getName(), CString(L"Kestrova"));

    // Unlike the reset, this replaces the survey: the address differs and the setups are empty.
    EXPECT_NE(doc.NewPelSurvey(), survey);
    EXPECT_EQ(doc.pelSurvey().getSetups().GetCount(), 0);
}

// The scene top: "lxdoc" below the model segment, a named segment for each
// collection bound to it, and the program's "User Surfaces" with its
// "Point Database" surface; a rebuild after a reset keeps the surfaces.
TEST_F(JobDocument, SceneTopBindsEveryCollectionToItsSegment)
{
    // The checks go through the default graphics database, the one the document draws into, so
    // names and parents are read from the scene itself and not from the document's own account of
    // it.
    auto& db = nvgraphics::GraphicsDatabase::Default();
    LXDocKV doc;
    doc.BuildScene(0);
    NDCModel* model = doc.GraphicsModel();
    ASSERT_NE(model, nullptr);
    const nvgraphics::Key top = static_cast<nvgraphics::Key>(doc.getNDCkey());
    ASSERT_NE(top, nvgraphics::kNoKey);
    EXPECT_EQ(db.NameOf(top), "lxdoc");
    EXPECT_EQ(db.ParentOf(top), model->GetModelKey());
    EXPECT_TRUE(doc.isLoadedNDC() && doc.isLoadedCache());

    // Pairs each segment name with the collection that should own it. Through the common base
    // Object a single loop can check collections of different types.
    const struct {
        const char* segment;
        Object* collection;
    } cases[] = {
        {"CgPoints Collection", &doc.PointGroups()}, {"Surface Collection", &doc.SurfaceGroups()},
        {"Alignment Collection", &doc.alignments()}, {"Parcel Collections", &doc.parcels()},
        {"GradeModel Collection", &doc.gradeModels()}, {"Roadway Collection", &doc.roadways()},
        {"DXF layers", &doc.DXFLayers()},          {"Figure Collections", &doc.Figures()},
        {"FigureGeometry", &doc.coordGeoms()},
    };
    // A collection passes when the key it holds leads to a segment with the expected name directly
    // below "lxdoc". A key that was mixed up between two collections would fail on the name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.segment);
        const nvgraphics::Key key = static_cast<nvgraphics::Key>(c.collection->getNDCkey());
        ASSERT_NE(key, nvgraphics::kNoKey);
        EXPECT_EQ(db.NameOf(key), c.segment);
        EXPECT_EQ(db.ParentOf(key), top);
        EXPECT_TRUE(c.collection->isLoadedNDC() && c.collection->isVisible());
    }
    EXPECT_EQ(doc.Figures().getType(), 62);
    // Compares with a filled optional, so an option that was never set fails just as a wrong value
    // does.
    EXPECT_EQ(db.UserOption(static_cast<nvgraphics::Key>(doc.SurfaceGroups().getNDCkey()), "dmtin"),
              std::optional<std::string>("on"));
    // The points show faces, text, lines and markers; the alignments only
    // their edges and lines.
    EXPECT_TRUE(doc.PointGroups().markersVisible() && doc.PointGroups().textVisible());
    EXPECT_FALSE(doc.PointGroups().edgesVisible());
    EXPECT_TRUE(doc.alignments().linesVisible() && !doc.alignments().markersVisible());

    Surfaces* set = nullptr;
    // The cast proves that the program's set is a SurfacesKV; the lookup alone would accept any
    // kind of Surfaces.
    ASSERT_TRUE(doc.SurfaceGroups().Lookup(L"User Surfaces", set));
    auto* user = dynamic_cast<SurfacesKV*>(set);
    ASSERT_NE(user, nullptr);
    SurfaceKV* pointDatabase = nullptr;
    ASSERT_TRUE(user->surfaces().Lookup(L"Point Database", pointDatabase));
    // The surface exists from the start and is built from the points, but faces, edges and lines
    // are off until something switches them on.
    EXPECT_EQ(pointDatabase->getSourceType(), kSurfaceFromPoints);
    EXPECT_FALSE(pointDatabase->facesVisible() || pointDatabase->edgesVisible() || pointDatabase->linesVisible());
    EXPECT_EQ(db.ParentOf(static_cast<nvgraphics::Key>(user->getNDCkey())),
              static_cast<nvgraphics::Key>(doc.SurfaceGroups().getNDCkey()));

    // The program's own set is made again from its sources: nothing of it
    // goes into the job file.
    doc.setIncSurfaces(1);
    // Surfaces were switched on just before, because they are left out by default and the check
    // would otherwise prove nothing about this set.
    EXPECT_EQ(Xml(doc).find("<Surfaces"), std::string::npos);

    // Closing the project rebuilds the top without touching the surfaces.
    const nvgraphics::Key surfaceSegment = static_cast<nvgraphics::Key>(doc.SurfaceGroups().getNDCkey());
    // After the reset the top and the surface collection must have the same keys, and the set and
    // its surface the same addresses. For the points only name and parent are checked, so their
    // segment may be a new one.
    doc.ResetCollections();
    EXPECT_EQ(static_cast<nvgraphics::Key>(doc.getNDCkey()), top);
    EXPECT_EQ(static_cast<nvgraphics::Key>(doc.SurfaceGroups().getNDCkey()), surfaceSegment);
    ASSERT_TRUE(doc.SurfaceGroups().Lookup(L"User Surfaces", set));
    EXPECT_EQ(set, user);
    SurfaceKV* still = nullptr;
    EXPECT_TRUE(user->surfaces().Lookup(L"Point Database", still));
    EXPECT_EQ(still, pointDatabase);
    const nvgraphics::Key points = static_cast<nvgraphics::Key>(doc.PointGroups().getNDCkey());
    ASSERT_NE(points, nvgraphics::kNoKey);
    EXPECT_EQ(db.NameOf(points), "CgPoints Collection");
    EXPECT_EQ(db.ParentOf(points), top);

    // A new project: a fresh scene with fresh program surfaces.
    doc.BuildScene(0);
    // The set is looked up again, since the one found earlier belonged to the previous scene. Only
    // its type is checked: a new object may happen to get an old address, so comparing pointers
    // would say nothing.
    ASSERT_TRUE(doc.SurfaceGroups().Lookup(L"User Surfaces", set));
    EXPECT_NE(dynamic_cast<SurfacesKV*>(set), nullptr);
    EXPECT_EQ(db.NameOf(static_cast<nvgraphics::Key>(doc.getNDCkey())), "lxdoc");
    doc.ReleaseGraphicsModel();
}

TEST_F(JobDocument, UnitSetsOfTheLengthUnits)
{
    // Maps a length-unit group to the exact unit set it creates. Groups 2 and 4 differ only in the
    // linear unit, foot against USSurveyFoot; group 3 creates none and gives an empty string.
    struct Case {
        int group;
        const char* xml;
    } cases[] = {
        {1, "<Units><Metric areaUnit=\"hectare\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
            "temperatureUnit=\"celsius\" pressureUnit=\"mmHG\" angularUnit=\"decimal degrees\" "
            "directionUnit=\"decimal degrees\"></Metric></Units>"},
        {2, "<Units><Imperial areaUnit=\"squareFoot\" linearUnit=\"foot\" volumeUnit=\"cubicYard\" "
            "temperatureUnit=\"fahrenheit\" pressureUnit=\"inHG\" angularUnit=\"decimal degrees\" "
            "directionUnit=\"decimal degrees\"></Imperial></Units>"},
        {4, "<Units><Imperial areaUnit=\"squareFoot\" linearUnit=\"USSurveyFoot\" volumeUnit=\"cubicYard\" "
            "temperatureUnit=\"fahrenheit\" pressureUnit=\"inHG\" angularUnit=\"decimal degrees\" "
            "directionUnit=\"decimal degrees\"></Imperial></Units>"},
        {3, ""},
    };
    for (const Case& c : cases) {
        LXDocKV doc;
        doc.EnsureUnitsForGroup(c.group);
        EXPECT_EQ(Xml(doc.units()), c.xml) << c.group;
        // A document that has a unit set keeps it.
        const std::string before = Xml(doc.units());
        // Asks for the Imperial set on a document that may already have one. After group 1 the
        // Metric set has to remain. Group 3 is left out of the comparison because it had no set to
        // keep.
        doc.EnsureUnitsForGroup(2);
        if (c.group != 3) {
            EXPECT_EQ(Xml(doc.units()), before);
        }
    }
}

TEST_F(JobDocument, ParcelsWriteTheirSetAttributesOnly)
{
    ParcelsKV set(nullptr);
    set.setLoadFlag(0);
    auto* bare = new ParcelKV(&set);
    set.parcels().SetAt(L"b", bare);
    // An attribute that was never set is left out altogether, not written as empty or zero.
    EXPECT_EQ(Xml(*bare), "<Parcel></Parcel>");
    auto* lot = new ParcelKV(&set);
    lot->setName(L"L<1>");
    lot->setArea(12.5);
    lot->setState(3);
    lot->setTaxId(L"T");
    set.parcels().SetAt(L"L", lot);
    // The name's angle brackets are escaped, the area is written with eight decimals, and state 3
    // becomes the word "existing".
    EXPECT_EQ(Xml(*lot), "<Parcel name=\"L&lt;1&gt;\" area=\"12.50000000\" state=\"existing\" taxId=\"T\"></Parcel>");
    set.setName(L"Lots");
    // The bare parcel was stored first, under "b", and is also expected first in the set's output.
    EXPECT_EQ(Xml(set), "<Parcels name=\"Lots\"><Parcel></Parcel><Parcel name=\"L&lt;1&gt;\" area=\"12.50000000\" "
                        "state=\"existing\" taxId=\"T\"></Parcel></Parcels>");
    // The description is added only after the XML was compared. The heads-up text puts it two
    // spaces behind the name, and there the name appears unescaped.
    lot->setDesc(L"corner");
    CString hud;
    lot->getHUDInfo(hud);
    EXPECT_NE(hud.Find(L"L<1>  corner\n"), -1) << hud.GetString();

    // Plan features write nothing.
    PlanFeaturesKV features(nullptr);
    auto* feature = new PlanFeatureKV(&features);
    features.planFeatures().SetAt(L"f", feature);
    EXPECT_EQ(Xml(features), "");
    EXPECT_EQ(Xml(*feature), "");

    // Grid clicks: the header and other columns are not the parcel's.
    CGridCtrl grid(3, 4, 1, 0);
    EXPECT_EQ(set.OnGridClick(&grid, 0, 0), 0);
    EXPECT_EQ(set.OnGridClick(&grid, 1, 2), 0);
    // The parcel column of a data row counts as handled even when the row carries no parcel; only
    // the header and other columns give 0.
    EXPECT_EQ(set.OnGridClick(&grid, 1, 0), 1);  // no parcel on the row
    grid.SetItemData(2, 0, reinterpret_cast<LPARAM>(lot));
    EXPECT_EQ(set.OnGridClick(&grid, 2, 0), 1);  // hidden: the view stays
}

// ---- The staking list.

class StakingList_ : public ::testing::Test {
protected:
    // Opens a point database in a temporary directory and makes its group the document's active
    // one. The order matters: the group is handed over only once it has a database to store points
    // in.
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        group = new CgPointsKV(&doc);
        ASSERT_EQ(group->OpenDatabase(CString::FromUtf8(dir.file("Stake.dbf"))), 1);
        doc.SetActivePoints(group);
    }
    // The document must let go of the group before it is deleted, or it would keep a pointer to
    // freed memory. If SetUp stopped early the group is still null, and deleting null does
    // nothing.
    void TearDown() override
    {
        doc.SetActivePoints(nullptr);
        delete group;
    }
    // Takes northing before easting, so Add(L"B", 0, 10) lies 10 to the east. The point is stored
    // in the active group before a test puts it on the staking list.
    CgPointKV* Add(const wchar_t* name, double n, double e)
    {
        auto* p = new CgPointKV(group);
        p->setName(name);
        p->setNorthing(n);
        p->setEasting(e);
        p->setElevation(0.0);
        EXPECT_EQ(group->StorePoint(p), 1);
        return p;
    }
    // Sets the name and nothing else, so any list call that succeeds with it must have found the
    // point by its name and not by its position.
    Pnt Named(const wchar_t* name)
    {
        Pnt p;
        p.SetIdTxt(name);
        return p;
    }
    // Reads the order from the stored point, not from the grid, so it shows what the list really
    // saved. The name must be one that was added, as the result of the search is used directly.
    int OrderOf(const wchar_t* name) { return static_cast<int>(group->FindPoint(name)->GetStakeOrder()); }

    // Members are destroyed in reverse order, so the document goes before the directory and the
    // application. The group is gone by then, deleted in TearDown.
    ProjectTestApp app;
    TempDir dir;
    LXDocKV doc;
    CgPointsKV* group = nullptr;
};

TEST_F(StakingList_, StepsWrapAroundAndSkipStakedPoints)
{
    StakingListKV& list = doc.stakingList();
    CgPointKV* a = Add(L"A", 0, 0);
    CgPointKV* b = Add(L"B", 0, 10);
    CgPointKV* c = Add(L"C", 0, 20);
    EXPECT_EQ(list.AddPoint(a, nullptr), 1);
    EXPECT_EQ(list.AddPoint(b, nullptr), 1);
    EXPECT_EQ(list.AddPoint(c, nullptr), 1);
    // A point that is already on the list is refused, so it cannot hold two places.
    EXPECT_EQ(list.AddPoint(b, nullptr), 0);
    // The checks in this test show three roles: 2 while the point waits on the list, 3 once it is
    // staked, and 0 after it was removed unstaked.
    EXPECT_EQ(b->getRole(), 2);
    Pnt out;
    // C has the last place, so the step forward wraps round to A; the step back from A wraps to C
    // in the same way.
    Pnt current = Named(L"C");
    ASSERT_EQ(list.NextPoint(&current, &out), 1);
    EXPECT_EQ(out.GetIdTxt(), CString(L"A"));
    current = Named(L"A");
    ASSERT_EQ(list.PreviousPoint(&current, &out), 1);
    EXPECT_EQ(out.GetIdTxt(), CString(L"C"));

    Pnt staked = Named(L"B");
    list.MarkStaked(&staked);
    EXPECT_EQ(b->getRole(), 3);
    // The current point is still A. Its neighbour B has just been staked, so the step passes over
    // it to C.
    ASSERT_EQ(list.NextPoint(&current, &out), 1);
    EXPECT_EQ(out.GetIdTxt(), CString(L"C"));
    // Nearest to B's position: B is staked, so A and C tie and A (first) wins.
    EXPECT_EQ(list.FindNearestTarget(0, 10), a);

    // Removing a staked point keeps its role; an unstaked one loses it.
    list.RemovePoint(b);
    // A stake order of 0 means that the point is not on the list; real places begin at 1.
    EXPECT_EQ(b->GetStakeOrder(), 0);
    EXPECT_EQ(b->getRole(), 3);
    list.RemovePoint(a);
    EXPECT_EQ(a->getRole(), 0);
    Pnt none = Named(L"nobody");
    // A name that no point has gives order 0 and cannot be added.
    EXPECT_EQ(list.GetStakeOrder(&none), 0);
    EXPECT_EQ(list.AddPointById(&none, nullptr), 0);
    list.ClearAll();
    // On an empty list stepping fails with 0 instead of returning the current point, and numbering
    // starts again at 1.
    EXPECT_EQ(list.NextPoint(&current, &out), 0);
    EXPECT_EQ(list.GetNextStakeOrder(), 1);
}

// The names are chosen so that numeric order, text order and distance give different sequences,
// and a wrong rule cannot pass by chance.
TEST_F(StakingList_, GridOrdersByNameAndByNearest)
{
    StakingListKV& list = doc.stakingList();
    CGridCtrl grid(1, 4, 1, 0);
    list.AddPoint(Add(L"10", 0, 30), nullptr);
    list.AddPoint(Add(L"9", 0, 0), nullptr);
    list.AddPoint(Add(L"100", 0, 10), nullptr);
    list.FillGrid(&grid);
    // The header and three points make four rows. They follow the stake order, so "10", which was
    // added first, stands in row 1.
    ASSERT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetItemText(1, 0), CString(L"10"));
    EXPECT_EQ(list.GetNextStakeOrder(), 4);

    // Names are compared as numbers: 9, 10, 100. As plain text they would come out as 10, 100, 9.
    list.RenumberByName(&grid);
    EXPECT_EQ(OrderOf(L"9"), 1);
    EXPECT_EQ(OrderOf(L"10"), 2);
    EXPECT_EQ(OrderOf(L"100"), 3);
    EXPECT_EQ(grid.GetItemText(1, 0), CString(L"9"));

    // From "10" (x 30) the nearest is "100" (x 10), then "9".
    list.OrderByNearest(&grid, 2);
    // The start row 2 held "10" after the renumbering, so it becomes the first. From x 30 the
    // distance to "100" is 20 and to "9" it is 30; then only "9" is left.
    EXPECT_EQ(OrderOf(L"10"), 1);
    EXPECT_EQ(OrderOf(L"100"), 2);
    EXPECT_EQ(OrderOf(L"9"), 3);

    // With 0 as the last argument row 1 moves down one place: "10" and "100" exchange orders 1 and
    // 2, and the grid is redrawn to match.
    list.MoveRow(&grid, 1, 0);
    EXPECT_EQ(OrderOf(L"10"), 2);
    EXPECT_EQ(OrderOf(L"100"), 1);
    EXPECT_EQ(grid.GetItemText(1, 0), CString(L"100"));
}
