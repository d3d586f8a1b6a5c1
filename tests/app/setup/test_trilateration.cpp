// Trilateration: a point computed here from its distances to two base points
// comes back on the chosen side; its mirror on the other; circles that do
// not meet and a base of one place give nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "../../nvtools/support/TestApp.h"
#include "app/setup/TrilaterationDlg.h"
#include "model/CgPoint.h"

namespace {

CgPoint Base(const wchar_t* name, double e, double n, double z)
{
    CgPoint p;
    p.setName(name);
    p.setEasting(e);
    p.setNorthing(n);
    p.setElevation(z);
    return p;
}

class Trilateration : public WithTestApp {};

TEST_F(Trilateration, PointAndItsMirror)
{
    struct Case {
        double ae, an, be, bn, pe, pn, scale;
        int side;  // of P, seen along A -> B
    };
    const Case cases[] = {
        {1000, 1000, 1100, 1000, 1040, 970, 1.0, 1},   // east base, P south: right
        {1000, 1000, 1100, 1000, 1040, 1030, 1.0, 0},  // north of it: left
        {500, 200, 450, 330, 430, 240, 1.0, 0},
        {500, 200, 450, 330, 530, 290, 1.0, 1},
        {1000, 1000, 1100, 1000, 1040, 970, 0.9996, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pe);
        app.scale = c.scale;
        CgPoint a = Base(L"A", c.ae, c.an, 12.5), b = Base(L"B", c.be, c.bn, 13.0);
        CTrilaterationDlg dlg;
        dlg.SetBasePoints(&a, &b);
        auto rec = std::make_unique<structObsRec>();
        // Ground distances: the grid distance over the scale factor.
        rec->distance1 = std::hypot(c.pe - c.ae, c.pn - c.an) / c.scale;
        rec->distance2 = std::hypot(c.pe - c.be, c.pn - c.bn) / c.scale;
        rec->side = c.side;
        structObsRec* r = dlg.AppendRecord(std::move(rec));
        ASSERT_EQ(dlg.ComputePoint(r), 1);
        EXPECT_NEAR(r->pnt.easting, c.pe, 1e-6);
        EXPECT_NEAR(r->pnt.northing, c.pn, 1e-6);
        EXPECT_DOUBLE_EQ(r->pnt.elevation, 12.5);

        // The mirror across the base line.
        r->side = 1 - c.side;
        ASSERT_EQ(dlg.ComputePoint(r), 1);
        const double dx = c.be - c.ae, dy = c.bn - c.an, L2 = dx * dx + dy * dy;
        const double t = ((c.pe - c.ae) * dx + (c.pn - c.an) * dy) / L2;
        const double fe = c.ae + t * dx, fn = c.an + t * dy;
        EXPECT_NEAR(r->pnt.easting, 2 * fe - c.pe, 1e-6);
        EXPECT_NEAR(r->pnt.northing, 2 * fn - c.pn, 1e-6);
    }
}

TEST_F(Trilateration, NothingWithoutAnIntersection)
{
    CgPoint a = Base(L"A", 0, 0, 0), b = Base(L"B", 100, 0, 0), same = Base(L"C", 0, 0, 0);
    CTrilaterationDlg dlg;
    structObsRec* r = dlg.AppendRecord(std::make_unique<structObsRec>());
    EXPECT_EQ(dlg.ComputePoint(r), 0);  // no base points
    dlg.SetBasePoints(&a, &b);
    EXPECT_EQ(dlg.ComputePoint(r), 0);  // no distances
    r->distance1 = 30.0;
    r->distance2 = 30.0;
    EXPECT_EQ(dlg.ComputePoint(r), 0);  // circles apart
    r->distance1 = 40.0;
    r->distance2 = 60.0;
    ASSERT_EQ(dlg.ComputePoint(r), 1);  // touching: on the base line
    EXPECT_NEAR(r->pnt.easting, 40.0, 1e-6);
    EXPECT_NEAR(r->pnt.northing, 0.0, 1e-6);
    dlg.SetBasePoints(&a, &same);
    EXPECT_EQ(dlg.ComputePoint(r), 0);  // two names, one place
    dlg.SetBasePoints(&a, &a);
    EXPECT_EQ(dlg.ComputePoint(r), 0);
}

TEST_F(Trilateration, NextNameSkipsNamesInTheList)
{
    CTrilaterationDlg dlg;
    for (const wchar_t* name : {L"T5", L"T7", L"T6"}) {
        auto rec = std::make_unique<structObsRec>();
        rec->pnt.SetIdTxt(name);
        dlg.AppendRecord(std::move(rec));
    }
    EXPECT_EQ(dlg.NextRecordId(), CString(L"T8"));
    dlg.DeleteRecords();
    EXPECT_EQ(dlg.GetRecordCount(), 0);
}

} // namespace
