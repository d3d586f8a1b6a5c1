// The parameter lists of the coordinate-system definition editor and the
// write-back of edited values into a user definition. One table per
// projection says which definition field each parameter id lives in; the
// lists read and the write-back stores through the same fields, so a value
// shown is the value the projection uses.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/coordsys/GeoCoordSys.h"
#include "app/core/SurveyUtility.h"
#include "ui/CLoadStr.h"

namespace {

// Records hold angles in degrees, while the parameter lists give and take radians. ReadField uses
// the first factor and SetProjectionParameters the second, so 45 degrees is listed as 0.785398 and
// stored as 45 again.
constexpr double kToRadians = 0.017453292519943295;
constexpr double kToDegrees = 57.29577951308232;

// The numbers leave through the kinds lists, so renumbering them changes what callers receive.
// Angle, Longitude and Latitude also cause the conversion between degrees and radians; the other
// kinds pass a value through as it is.
enum Kind : int { Angle = 0, Length = 1, Number = 2, Longitude = 3, Latitude = 4, Whole = 5, Flattening = 6 };

// Where a projection parameter is held in the coordinate-system record.
enum class Field {
    // These twelve must stay consecutive and in this order, because Slot turns them into an index
    // of prj_prm by subtracting P1: P3 gives prj_prm[2]. A name inserted between them would shift
    // those after it to other elements.
    P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12,
    OriginLongitude, OriginLatitude, FalseEasting, FalseNorthing, Scale,
    MinLongitude, MinLatitude, MaxLongitude, MaxLatitude, MinX, MinY, MaxX, MaxY,
    // Values the projection derives itself (UTM's false origin).
    UtmFalseEasting, UtmFalseNorthing,
};

// One parameter as one projection uses it. The field belongs to the entry and not to the id, since
// the same id can live in different places: id 20 is P1 for code 3 but OriginLongitude for code 4.
struct Entry {
    int id;
    Field field;
    int kind;
};

// Codes with the same parameters share a row. The shown and the stored table are separate, so a
// projection can be displayed without being editable: an empty write table takes no value.
struct ProjectionRow {
    std::vector<int> codes;
    std::vector<Entry> list;  // shown, in display order
    std::vector<Entry> write; // stored by the write-back (supported codes only)
};

// Sets the kind by hand for ids whose meaning changes with the projection. Id 40 is a Number for
// code 15, a Length for code 39 and a Latitude for code 56, so KindOf has no single answer for it.
constexpr Entry E(int id, Field f, int kind) { return {id, f, kind}; }

// The kind an id has wherever it appears.
int KindOf(int id)
{
    // The false origin (29, 30) and the x and y limits (35 to 38) fall to the default. So does a
    // new id left out of the switch; if it is an angle, its value would then go through in
    // degrees, unconverted.
    switch (id) {
    case 20: case 27: case 32: case 34: return Longitude;
    case 21: case 23: case 24: case 26: case 28: case 31: case 33: return Latitude;
    case 25: return Angle;
    case 22: return Number;
    case 39: case 52: case 54: return Whole;
    default: return Length;
    }
}

Entry L(int id, Field f) { return {id, f, KindOf(id)}; }

const std::vector<ProjectionRow>& Rows()
{
    using F = Field;
    const Entry fe = L(29, F::FalseEasting), fn = L(30, F::FalseNorthing);
    // Built on the first call and kept until the program ends, so the pointers RowOf returns into
    // it stay valid. The first table of a row sets the display order; the second is searched by
    // id, so its order has no effect, as code 20 shows with ids 21 and 23 swapped. A code belongs
    // in one row, since RowOf stops at the first match.
    static const std::vector<ProjectionRow> rows = {
        {{3, 43, 46, 63, 68},
         {L(20, F::P1), L(21, F::OriginLatitude), L(22, F::Scale), fe, fn},
         {L(20, F::P1), L(21, F::OriginLatitude), L(22, F::Scale), fe, fn}},
        {{4},
         {L(23, F::P1), L(24, F::P2), L(20, F::OriginLongitude), L(21, F::OriginLatitude), fe, fn},
         {L(23, F::P1), L(24, F::P2), L(20, F::OriginLongitude), L(21, F::OriginLatitude), fe, fn}},
        {{6},
         {L(20, F::P1), L(23, F::P2), L(21, F::OriginLatitude), fe, fn},
         {L(20, F::P1), L(23, F::P2), L(21, F::OriginLatitude), fe, fn}},
        {{7, 11},
         {L(25, F::P1), L(20, F::OriginLongitude), L(21, F::OriginLatitude), fe, fn},
         {L(25, F::P1), L(20, F::OriginLongitude), L(21, F::OriginLatitude), fe, fn}},
        {{8},
         {L(20, F::OriginLongitude), L(21, F::OriginLatitude), fe, fn, L(22, F::Scale)},
         {}},
        // Miller: the central meridian is parameter 1 both ways, as the
        // projection reads it.
        {{13},
         {L(20, F::P1), L(21, F::OriginLatitude), fe, fn},
         {L(20, F::P1), L(21, F::OriginLatitude), fe, fn}},
        {{15},
         {L(52, F::P1), E(40, F::P1, Number), E(41, F::P2, Number), E(42, F::P3, Number), E(43, F::P4, Number),
          E(44, F::P5, Number), E(45, F::P6, Number), E(46, F::P7, Number), E(47, F::P8, Number),
          E(48, F::P9, Number), E(49, F::P10, Number), E(50, F::P11, Number), E(51, F::P12, Number),
          L(22, F::Scale), L(20, F::OriginLongitude), L(21, F::OriginLatitude), fe, fn},
         {}},
        {{16},
         {L(20, F::OriginLongitude), L(21, F::OriginLatitude), fe, fn, L(22, F::Scale)},
         {}},
        {{17, 23},
         {L(20, F::OriginLongitude), fe, fn},
         {L(20, F::OriginLongitude), fe, fn}},
        {{20},
         {L(20, F::OriginLongitude), L(21, F::OriginLatitude), L(23, F::P1)},
         {L(20, F::OriginLongitude), L(23, F::P1), L(21, F::OriginLatitude)}},
        {{22},
         {L(20, F::P1), L(21, F::OriginLatitude), fe, fn},
         {L(20, F::P1), L(21, F::OriginLatitude), fe, fn}},
        {{24},
         {L(20, F::OriginLongitude), L(21, F::OriginLatitude), fe, fn},
         {L(20, F::OriginLongitude), L(21, F::OriginLatitude), fe, fn}},
        {{32, 67},
         {L(20, F::OriginLongitude), L(21, F::OriginLatitude), fe, fn},
         {}},
        {{33, 34, 36},
         {L(20, F::OriginLongitude), L(21, F::OriginLatitude), fe, fn, L(22, F::Scale)},
         {L(22, F::Scale), L(20, F::OriginLongitude), L(21, F::OriginLatitude), fe, fn}},
        {{62, 64, 65},
         {L(20, F::OriginLongitude), L(21, F::OriginLatitude), fe, fn, L(22, F::Scale)},
         {}},
        {{37, 38},
         {L(23, F::P1), L(24, F::P2), L(20, F::OriginLongitude), L(21, F::OriginLatitude), fe, fn},
         {L(23, F::P1), L(24, F::P2), L(20, F::OriginLongitude), L(21, F::OriginLatitude), fe, fn}},
        {{39},
         {L(23, F::P1), L(24, F::P2), E(40, F::P3, Length), E(41, F::P4, Length), L(20, F::OriginLongitude),
          L(21, F::OriginLatitude), fe, fn},
         {}},
        {{40},
         {L(23, F::P1), L(24, F::P2), E(40, F::P3, Length), L(20, F::OriginLongitude), L(21, F::OriginLatitude), fe,
          fn, L(22, F::Scale)},
         {}},
        {{41},
         {L(23, F::P1), L(24, F::P2), E(40, F::P3, Length), L(20, F::OriginLongitude), L(21, F::OriginLatitude), fe,
          fn},
         {}},
        {{42},
         {L(20, F::P1), E(40, F::P2, Length), L(21, F::OriginLatitude), fe, fn},
         {}},
        {{44},
         {L(39, F::P1), L(54, F::P2), L(29, F::UtmFalseEasting), L(30, F::UtmFalseNorthing)},
         {L(39, F::P1), L(54, F::P2), L(22, F::Scale), fe, fn}},
        {{47, 51, 66, 69},
         {L(26, F::P1), L(27, F::P2), L(28, F::P3), L(20, F::OriginLongitude), L(21, F::OriginLatitude),
          L(22, F::Scale), fe, fn},
         {}},
        {{49},
         {L(20, F::P1), L(22, F::Scale), fe, fn},
         {L(20, F::P1), L(23, F::P2), L(22, F::Scale), fe, fn}},
        {{56},
         {L(20, F::OriginLongitude), L(21, F::OriginLatitude), E(40, F::P1, Latitude), L(22, F::Scale), fe, fn},
         {}},
        {{57, 61},
         {L(20, F::OriginLongitude), L(34, F::MinLongitude), L(33, F::MinLatitude), L(32, F::MaxLongitude),
          L(31, F::MaxLatitude), L(37, F::MinX), L(38, F::MinY), L(35, F::MaxX), L(36, F::MaxY)},
         {}},
        {{60},
         {L(34, F::MinLongitude), L(33, F::MinLatitude), L(32, F::MaxLongitude), L(31, F::MaxLatitude)},
         {}},
        {{1282, 1285, 1286, 1287},
         {L(20, F::P1), L(21, F::P2), L(25, F::P3), L(22, F::Scale), fe, fn},
         {L(20, F::P1), L(21, F::P2), L(25, F::P3), L(22, F::Scale), fe, fn}},
    };
    return rows;
}

// Krovak's write-back (code 47) differs from the other codes of its list
// row only in that user definitions may use it.
const std::vector<Entry>& KrovakWrite()
{
    using F = Field;
    // Holds the same ids and fields as the list shown for 47. It stands apart because that row's
    // write table is empty and also serves 51, 66 and 69, so a change to the shown list has to be
    // repeated here.
    static const std::vector<Entry> write = {L(26, F::P1), L(27, F::P2), L(28, F::P3), L(20, F::OriginLongitude),
                                             L(21, F::OriginLatitude), L(22, F::Scale), L(29, F::FalseEasting),
                                             L(30, F::FalseNorthing)};
    return write;
}

const ProjectionRow* RowOf(int code)
{
    for (const ProjectionRow& r : Rows())
        for (int c : r.codes)
            if (c == code)
                return &r;
    return nullptr;
}

const std::vector<Entry>* WriteTable(int code)
{
    // Null and an empty table mean different things to SetProjectionParameters: null makes it
    // refuse any ids, while an empty table lets the call succeed and ignores the values.
    if (!CGeoCoordSys::IsSupportedProjection(code))
        return nullptr;
    // Has to come before the row lookup, which would return the empty table that 47 shares with
    // its neighbours.
    if (code == 47)
        return &KrovakWrite();
    const ProjectionRow* r = RowOf(code);
    return r ? &r->write : nullptr;
}

double* Slot(cs_Csdef_& d, Field f)
{
    // Gives the address inside the record, so reading and writing go through one mapping and
    // cannot disagree about where a field is. The pointer lasts as long as the record does.
    switch (f) {
    case Field::OriginLongitude: return &d.org_lng;
    case Field::OriginLatitude: return &d.org_lat;
    case Field::FalseEasting: return &d.x_off;
    case Field::FalseNorthing: return &d.y_off;
    case Field::Scale: return &d.scl_red;
    case Field::MinLongitude: return &d.ll_min[0];
    case Field::MinLatitude: return &d.ll_min[1];
    case Field::MaxLongitude: return &d.ll_max[0];
    case Field::MaxLatitude: return &d.ll_max[1];
    case Field::MinX: return &d.xy_min[0];
    case Field::MinY: return &d.xy_min[1];
    case Field::MaxX: return &d.xy_max[0];
    case Field::MaxY: return &d.xy_max[1];
    // Derived values have no place in the record, so callers must expect null: ReadField answers
    // both fields before it gets here, and the write-back skips them.
    case Field::UtmFalseEasting:
    case Field::UtmFalseNorthing: return nullptr;
    // P1 to P12 become prj_prm[0] to prj_prm[11]. A new Field without a case of its own would also
    // land here and index past those twelve.
    default: return &d.prj_prm[static_cast<int>(f) - static_cast<int>(Field::P1)];
    }
}

// Compares by name because the angular kinds are not neighbours in the enum (0, 3 and 4).
bool IsAngular(int kind) { return kind == Angle || kind == Longitude || kind == Latitude; }

double ReadField(const cs_Csdef_& d, const Entry& e)
{
    // UTM's false origin is fixed by its definition, so it is answered without the record's
    // offsets. The northing depends on the hemisphere in the second parameter: -1 (south) gives
    // 10000000, 1 (north) gives 0.
    if (e.field == Field::UtmFalseEasting)
        return 500000.0;
    if (e.field == Field::UtmFalseNorthing)
        return d.prj_prm[1] < 0.0 ? 10000000.0 : 0.0;
    // The cast lets Slot serve a constant record; nothing is written through it here. The
    // dereference relies on the two returns above, which catch the fields that have no slot.
    const double v = *Slot(const_cast<cs_Csdef_&>(d), e.field);
    return IsAngular(e.kind) ? v * kToRadians : v;
}

void Append(const Entry& e, const cs_Csdef_* d, std::vector<int>& ids, std::vector<CString>& labels,
            std::vector<double>& values, std::vector<int>& kinds)
{
    // Ids, labels and kinds grow together. Values grows just when there is a record, so without
    // one a caller gets the parameters but no numbers, and must not index values by an id's
    // position.
    ids.push_back(e.id);
    labels.push_back(CGeoCoordSys::GetParameterLabel(e.id));
    kinds.push_back(e.kind);
    if (d)
        values.push_back(ReadField(*d, e));
}

const cs_Csprm_* SetUp(CGeoCoordSys* system)
{
    // Null stands both for no system and for one that cannot be set up. The list builders treat
    // the two alike and leave values unfilled.
    return system ? system->GetSystemParameters(system->GetName()) : nullptr;
}

CString LibraryMessage()
{
    // Gives the text of the error the library reported last, so it must be fetched before another
    // library call reports a new one. The length is bounded in case the text fills the buffer
    // without a closing zero.
    char buffer[260] = {};
    CS_errmsg(buffer, sizeof buffer);
    return CString::FromUtf8(std::string(buffer, ::strnlen(buffer, sizeof buffer)));
}

}  // namespace

CString CGeoCoordSys::GetParameterLabel(int id)
{
    // Zero stands for an id without a label and ends as an empty text, with no string loaded.
    UINT text = 0;
    // These ids and their strings both run in sequence: id 45 gives 15416 + 5 = 15421, and id 51
    // gives 15427.
    if (id >= 40 && id <= 51)
        text = 15416 + static_cast<UINT>(id - 40);
    else
        switch (id) {
        case 20: text = 15412; break;
        case 21: text = 15413; break;
        case 22: text = 15428; break;
        case 23: text = 15410; break;
        case 24: text = 15411; break;
        case 25: text = 15485; break;
        case 26: text = 15429; break;
        case 27: text = 15430; break;
        case 28: text = 15431; break;
        case 29: text = 15414; break;
        case 30: text = 15415; break;
        case 31: text = 15435; break;
        case 32: text = 15434; break;
        case 33: text = 15433; break;
        case 34: text = 15432; break;
        case 35: text = 15438; break;
        case 36: text = 15439; break;
        case 37: text = 15436; break;
        case 38: text = 15437; break;
        case 39: text = 15483; break;
        case 52: text = 15486; break;
        case 54: text = 15484; break;
        case 106: text = 15440; break;
        case 107: text = 15441; break;
        case 108: text = 15442; break;
        case 109: text = 15443; break;
        case 110: text = 15444; break;
        case 111: text = 15445; break;
        case 112: text = 15428; break;
        case 115: text = 15537; break;
        case 116: text = 15538; break;
        case 117: text = 15539; break;
        case 204: text = 15446; break;
        case 205: text = 15447; break;
        case 206: text = 15448; break;
        default: break;
        }
    return text ? CString(CLoadStr(text)) : CString();
}

int CGeoCoordSys::GetProjectionChoices(std::vector<int>& codes, std::vector<CString>& names)
{
    static constexpr int kCodes[] = {36, 37, 3, 44, 4, 1285, 6, 49, 11, 7, 13, 34, 33, 17, 20, 22, 23, 24, 47};
    codes.insert(codes.end(), std::begin(kCodes), std::end(kCodes));
    // Runs over the whole vector, so codes the caller had already put there are looked up too.
    for (int code : codes) {
        CString name;
        if (GetProjectionDescription(code, name))
            names.push_back(name);
    }
    return 1;
}

int CGeoCoordSys::GetDatumTechniqueChoices(std::vector<int>& codes, std::vector<CString>& names)
{
    static constexpr int kTechniques[] = {0, 1, 29, 3, 9, 12, 13, 11};
    codes.insert(codes.end(), std::begin(kTechniques), std::end(kTechniques));
    for (int code : codes) {
        CString name;
        if (code == 0)
            name = L"None";
        else
            GetDatumTechniqueName(code, name);
        // Added whatever the lookup returned, so there is one name per code, if need be an empty
        // one.
        names.push_back(name);
    }
    return 1;
}

int CGeoCoordSys::BuildProjectionParameterList(CGeoCoordSys* system, int code, std::vector<int>& ids,
                                               std::vector<CString>& labels, std::vector<double>& values,
                                               std::vector<int>& kinds)
{
    const cs_Csprm_* prm = SetUp(system);
    const ProjectionRow* row = RowOf(code);
    // An unknown projection counts as one without parameters: the result is still 1 and the lists
    // stay as they were. BuildDatumParameterList differs here and returns 0 for an unknown
    // technique.
    if (!row)
        return 1;
    for (const Entry& e : row->list)
        Append(e, prm ? &prm->csdef : nullptr, ids, labels, values, kinds);
    return 1;
}

int CGeoCoordSys::BuildDatumParameterList(CGeoCoordSys* system, int technique, std::vector<int>& ids,
                                          std::vector<CString>& labels, std::vector<double>& values,
                                          std::vector<int>& kinds)
{
    std::vector<int> list;
    switch (technique) {
    // Known techniques that have no parameters: success, with nothing added.
    case 0:
    case 19:
    case 24:
        return 1;
    case 1: case 2: case 4: case 5: case 6: case 7: case 8: case 11: case 17: case 18: case 20:
        list = {106, 107, 108};
        break;
    case 3: case 9: case 10: case 14: case 15: case 22:
        // Display order, with the scale (112) ahead of the rotations. The values are found by id
        // below, so the order can change without harm to them.
        list = {106, 107, 108, 112, 109, 110, 111};
        break;
    case 12:
        list = {106, 107, 108, 109, 110, 111};
        break;
    case 13:
        list = {106, 107, 108, 112};
        break;
    case 29:
        list = {106, 107, 108, 112, 109, 110, 111, 115, 116, 117};
        break;
    default:
        return 0;
    }
    const cs_Csprm_* prm = SetUp(system);
    for (int id : list) {
        ids.push_back(id);
        labels.push_back(GetParameterLabel(id));
        // Id 110 gives 7, the kind of the rotations, which Kind does not name; 112 gives Number;
        // the shifts 106 to 108 and the extra values 115 to 117 give Length.
        kinds.push_back(id >= 109 && id <= 111 ? 7 : id == 112 ? Number : Length);
        if (prm) {
            const cs_Dtdef_& d = prm->dtdef;
            // The position follows from the id: 106 is element 0 and 112 is element 6, so the
            // scale comes last here whatever the display order. Rotations are passed on as the
            // record holds them, without a conversion to radians.
            const double all[] = {d.delta_X, d.delta_Y, d.delta_Z, d.rot_X, d.rot_Y, d.rot_Z, d.bwscale};
            // Ids 115 to 117 read extra[0] to extra[2]. Neither 113 nor 114 may enter the lists
            // above, as both would index outside extra.
            values.push_back(id <= 112 ? all[id - 106] : d.extra[id - 115]);
        }
    }
    return 1;
}

int CGeoCoordSys::BuildEllipsoidParameterList(CGeoCoordSys* system, std::vector<int>& ids,
                                              std::vector<CString>& labels, std::vector<double>& values,
                                              std::vector<int>& kinds)
{
    const cs_Csprm_* prm = SetUp(system);
    // The values below are pushed in this order and not looked up by id, so both places have to
    // change together.
    const int list[] = {204, 205, 206};
    for (int id : list) {
        ids.push_back(id);
        labels.push_back(GetParameterLabel(id));
        kinds.push_back(id == 206 ? Flattening : Length);
    }
    if (prm) {
        const cs_Eldef_& e = prm->eldef;
        values.push_back(e.e_rad);
        values.push_back(e.p_rad);
        // The set-up flattening; a record that holds only the radii gets it
        // from them.
        values.push_back(e.flat != 0.0 || e.e_rad == 0.0 ? e.flat : (e.e_rad - e.p_rad) / e.e_rad);
    }
    return 1;
}

int CGeoCoordSys::SetProjectionParameters(int code, const std::vector<int>& ids, const std::vector<double>& values)
{
    if (!m_cs)
        return 0;
    const std::vector<Entry>* table = WriteTable(code);
    // Without ids a missing table is accepted, and the call then sets the projection name alone.
    // With ids it is refused before anything is written, which is why the loop can dereference the
    // table.
    if (!ids.empty() && !table)
        return 0;
    const size_t n = std::min(ids.size(), values.size());
    // An id the table does not list is passed over without an error. If an id comes twice, the
    // later value stands.
    for (size_t i = 0; i < n; ++i)
        for (const Entry& e : *table)
            if (e.id == ids[i]) {
                if (double* slot = Slot(*m_cs, e.field))
                    *slot = IsAngular(e.kind) ? values[i] * kToDegrees : values[i];
                break;
            }
    CString key;
    // Done even when no values were passed. A code without a key leaves the name in the record as
    // it was, and the result is still 1. CheckDefinition recognises UTM by this name.
    if (GetProjectionKey(code, key)) {
        char ansi[24] = {};
        CSurveyUtility::ToAnsi(key, ansi, 24);
        nvmap::SetField(m_cs->prj_knm, ansi);
    }
    return 1;
}

int CGeoCoordSys::SetDatumParameters(int technique, const std::vector<int>& ids, const std::vector<double>& values)
{
    if (!m_dt)
        return 0;
    // Stays empty for a technique that takes no values here. The set is narrower than in
    // BuildDatumParameterList: technique 2 has a list to show but accepts nothing.
    std::vector<int> accepted;
    switch (technique) {
    case 1: case 11: accepted = {106, 107, 108}; break;
    case 3: case 9: accepted = {106, 107, 108, 109, 110, 111, 112}; break;
    case 12: accepted = {106, 107, 108, 109, 110, 111}; break;
    case 13: accepted = {106, 107, 108, 112}; break;
    case 29: accepted = {106, 107, 108, 109, 110, 111, 112, 115, 116, 117}; break;
    default: break;
    }
    cs_Dtdef_& d = *m_dt;
    double* fields[] = {&d.delta_X, &d.delta_Y, &d.delta_Z, &d.rot_X, &d.rot_Y, &d.rot_Z, &d.bwscale};
    const size_t n = std::min(ids.size(), values.size());
    for (size_t i = 0; i < n; ++i) {
        // Tested inside the loop, so it matters just when a value was passed. Technique 0 with
        // empty lists goes on to the clearing below; with one value it returns 0 and the record is
        // unchanged.
        if (accepted.empty())
            return 0;
        const int id = ids[i];
        // Drops parameters the technique does not use, such as the scale 112 for technique 12. It
        // also keeps the indexes below in range, since accepted ids are 106 to 112 or 115 to 117.
        if (std::find(accepted.begin(), accepted.end(), id) == accepted.end())
            continue;
        if (id <= 112)
            *fields[id - 106] = values[i];
        else
            d.extra[id - 115] = values[i];
    }
    if (technique == 0) {
        for (double* f : fields)
            *f = 0.0;
        d.extra[0] = d.extra[1] = d.extra[2] = 0.0;
    }
    return 1;
}

int CGeoCoordSys::SetEllipsoidParameters(const std::vector<int>& ids, const std::vector<double>& values)
{
    if (!m_el)
        return 0;
    const size_t n = std::min(ids.size(), values.size());
    for (size_t i = 0; i < n; ++i)
        switch (ids[i]) {
        case 204: m_el->e_rad = values[i]; break;
        case 205: m_el->p_rad = values[i]; break;
        // Stored as given. Radii and flattening are not worked out from each other here, so a
        // caller that changes a radius has to pass the matching flattening.
        case 206: m_el->flat = values[i]; break;
        default: break;
        }
    return 1;
}

int CGeoCoordSys::CheckDefinition(std::vector<int>& ids, std::vector<CString>& messages)
{
    if (!m_cs || !m_dt || !m_el)
        return 0;
    // Messages the caller had already collected do not count against this definition, because the
    // result compares with this number. Ids and messages grow in pairs, the id naming the field a
    // message belongs to.
    const size_t before = messages.size();
    // The name can fill its field without a closing zero, so the copy is one byte longer. CS_nampp
    // can rewrite the name it is given and must not work on the definition itself.
    char key[sizeof m_cs->key_nm + 1] = {};
    std::memcpy(key, m_cs->key_nm, sizeof m_cs->key_nm);
    if (CS_nampp(key) == -1) {
        messages.push_back(LibraryMessage());
        ids.push_back(11);
    }
    // For UTM the second parameter is the hemisphere and has to be exactly 1 or -1. A 0, for
    // example, is reported against id 54.
    if (std::strncmp(m_cs->prj_knm, "UTM", sizeof m_cs->prj_knm) == 0 && m_cs->prj_prm[1] != 1.0 &&
        m_cs->prj_prm[1] != -1.0) {
        messages.push_back(CString(CLoadStr(15406)));
        ids.push_back(54);
    }
    int codes[12] = {};
    const int found = CS_cschk(m_cs.get(), 4, codes, 12);
    for (int i = 0; i < found && i < 12; ++i) {
        int field = 0;
        if (GetCheckField(codes[i], &field)) {
            // Makes the code the library's last error, which LibraryMessage then turns into text.
            // The two calls have to stay together and in this order.
            CS_erpt(codes[i]);
            messages.push_back(LibraryMessage());
            ids.push_back(field);
        } else {
            // A finding that belongs to no field gets a general text and id 53, so it still makes
            // the check fail.
            messages.push_back(CString(CLoadStr(15407)));
            ids.push_back(53);
        }
    }
    std::vector<int> datum;
    CheckDatumParameters(m_dt->to84_via, datum);
    for (int id : datum) {
        messages.push_back(CString(CLoadStr(15408)));
        ids.push_back(id);
    }
    int ellipsoid = 0;
    if (CheckEllipsoid(&ellipsoid)) {
        messages.push_back(CString(CLoadStr(15409)));
        ids.push_back(ellipsoid);
    }
    return messages.size() == before ? 1 : 0;
}
