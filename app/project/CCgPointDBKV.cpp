#include "app/project/CCgPointDBKV.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "core/codepage.h"
#include "framework/CWinApp.h"
#include "model/EnumTypes.h"
#include "compute/Pnt.h"
#include "model/CgPoint.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"
#include "ui/DBUtils.h"

namespace {

constexpr UINT IDS_NO_DESCRIPTION = 22087;
constexpr UINT IDS_NO_DESCRIPTION_ALT = 22088;
constexpr UINT IDS_REINDEX_TITLE = 27516;
constexpr UINT IDS_REINDEX_DUPLICATE = 27517;
constexpr UINT IDS_TEXT_NOT_STORABLE = 27595;
constexpr int kEngineDuplicateKey = 20;

// Windows-1252 holds 256 characters; a text keeps its meaning in the table
// only when it comes back from the code page unchanged.
bool Storable(const CString& text)
{
    // Plain ASCII maps to itself: the round trip is needed only for the
    // rest, and a bulk run stores hundreds of thousands of such texts.
    const wchar_t* p = text.GetString();
    const int n = text.GetLength();
    int i = 0;
    while (i < n && static_cast<unsigned>(p[i]) < 0x80u)
        ++i;
    return i == n || CString::FromAnsi(text.ToAnsi()) == text;
}

const CSurveyUtility& Utility()
{
    static const CSurveyUtility fallback;
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app && app->GetSurveyUtility() ? *app->GetSurveyUtility() : fallback;
}

}  // namespace

CCgPointDBKV::CCgPointDBKV()
{
    if (CKVBaseApp* app = KVGetApp())
        SetCode(app->GetCodebase());
}

int CCgPointDBKV::DBReindex()
{
    const int rc = m_data.reindex();
    if (rc == 0)
        return 1;
    m_lastError = rc;
    if (rc == kEngineDuplicateKey) {
        CPrompt prompt(CLoadStr(IDS_REINDEX_TITLE), 4);
        prompt.ShowMessage(CLoadStr(IDS_REINDEX_DUPLICATE));
    }
    return 0;
}

bool CCgPointDBKV::IsPlaceholder(const CString& text)
{
    // Most points have no description: nothing to look up for them.
    if (text.IsEmpty())
        return false;
    // The texts are loaded once: a bulk run asks twice per point. A text not
    // there yet (resources still loading) is asked for again next time.
    if (m_placeholder[0].IsEmpty() || m_placeholder[1].IsEmpty()) {
        m_placeholder[0] = CString(CLoadStr(IDS_NO_DESCRIPTION));
        m_placeholder[1] = CString(CLoadStr(IDS_NO_DESCRIPTION_ALT));
    }
    return text == m_placeholder[0] || text == m_placeholder[1];
}

CString CCgPointDBKV::FieldText(FieldId id)
{
    // Loading a table reads every text field of every record, most of them
    // blank or short: the blanks that pad a field (those CString::TrimRight
    // takes, all ASCII, which the code page keeps as they are) are left in
    // the record, not converted and trimmed off again.
    const Field4& field = m_fields[id];
    const char* bytes = field.ptr();
    std::size_t n = bytes ? field.len() : 0;
    while (n > 0 && (bytes[n - 1] == ' ' || (bytes[n - 1] >= '\t' && bytes[n - 1] <= '\r')))
        --n;
    if (n == 0)
        return CString();
    return CString::FromAnsi(std::string_view(bytes, n));
}

std::optional<CString> CCgPointDBKV::AssignText(FieldId id, const CString& value)
{
    // Up to a NUL, as a C string: what follows one was never stored. Each
    // character is one byte of the code page ('?' where it has none), so
    // only as many as the field holds need converting.
    Field4& field = m_fields[id];
    char bytes[256];
    const unsigned width = field.len();
    if (width >= sizeof bytes) {
        const std::string all = value.ToAnsi();
        field.assign(all.c_str());
        return std::nullopt;
    }
    const wchar_t* text = value.GetString();
    const unsigned length = static_cast<unsigned>(value.GetLength());
    const unsigned n = std::min(length, width);
    unsigned k = 0;
    for (; k < n; ++k) {
        unsigned char byte = static_cast<unsigned char>(text[k]);
        if (static_cast<unsigned>(text[k]) >= 0x80u && !kv::wide_to_ansi(text[k], byte))
            byte = '?';
        if (byte == 0)
            break;
        bytes[k] = static_cast<char>(byte);
    }
    field.assign(bytes, k);
    if (k < width || length <= width || text[width] == 0)
        return std::nullopt;
    return value.Left(static_cast<int>(width));
}

std::optional<CString> CCgPointDBKV::CutText(FieldId id, const CString& value)
{
    const unsigned width = m_fields[id].len();
    const unsigned length = static_cast<unsigned>(value.GetLength());
    if (width >= 256 || length <= width)
        return std::nullopt;
    // As AssignText: every character up to the width is one non-zero byte
    // unless it is a NUL.
    const wchar_t* text = value.GetString();
    for (unsigned k = 0; k <= width; ++k)
        if (text[k] == 0)
            return std::nullopt;
    return value.Left(static_cast<int>(width));
}

bool CCgPointDBKV::FitRecord(CgPoint* p)
{
    if (!p || !m_data.isValid())
        return false;
    // Checked here whatever a Fitted standing already says of it.
    if (m_fitted == p)
        m_fitted = nullptr;
    if (!RecValuesFit(p))
        return false;
    auto fit = [this](FieldId id, const CString& text, auto set) {
        if (std::optional<CString> cut = CutText(id, text)) {
            set(*cut);
            ++m_cutTexts;
        }
    };
    // The texts a raw record carries: the description (the point's code)
    // and the note.
    if (p->hasValue_Desc()) {
        if (IsPlaceholder(p->getDescRef()))
            p->setDesc(CString());
        fit(fDESC, p->getDescRef(), [p](const CString& t) { p->setDesc(t); });
    }
    if (p->hasValue_Code()) {
        if (IsPlaceholder(p->getCodeRef()))
            p->setCode(CString());
        fit(fCODE, p->getCodeRef(), [p](const CString& t) { p->setCode(t); });
    }
    if (p->hasValue_Note())
        fit(fNOTE, p->getNoteRef(), [p](const CString& t) { p->setNote(t); });
    return true;
}

void CCgPointDBKV::AssignName(const CString& name)
{
    // The padded key the index files the name under is the field's bytes.
    if (PaddedKey(name, m_nameKey))
        m_fields[fNAME].assign(m_nameKey.c_str());
    else
        AssignText(fNAME, CreatePaddedName(name));
}

void CCgPointDBKV::RecAssign(CgPoint* p)
{
    if (!p)
        return;
    m_data.blank();
    // A text wider than its field is cut, and the point takes the cut text
    // too: what it shows and what its records carry is what the table
    // holds.
    auto put = [this](FieldId id, const CString& text, auto set) {
        if (std::optional<CString> cut = AssignText(id, text)) {
            set(*cut);
            ++m_cutTexts;
        }
    };
    // The texts are read in place: every store assigns the whole record.
    if (p->hasValue_Name())
        AssignName(p->getNameRef());
    if (p->hasValue_Desc()) {
        if (IsPlaceholder(p->getDescRef()))
            p->setDesc(CString());
        put(fDESC, p->getDescRef(), [p](const CString& t) { p->setDesc(t); });
    }
    if (p->hasValue_Code()) {
        if (IsPlaceholder(p->getCodeRef()))
            p->setCode(CString());
        put(fCODE, p->getCodeRef(), [p](const CString& t) { p->setCode(t); });
    }
    if (p->hasValue_State())
        m_fields[fSTATE].assignLong(p->getState());
    if (p->hasValue_PntRef())
        put(fPNTREF, p->getPntRef(), [p](const CString& t) { p->setPntRef(t); });
    if (p->hasValue_PointGeometry())
        m_fields[fPNTGEO].assignLong(p->getPointGeometry());
    if (p->hasValue_DTMAttribute())
        m_fields[fDTMATTRIB].assignLong(p->getDTMAttribute());
    if (p->hasValue_TimeStamp()) {
        // The program's own stamps go in as the bytes they are, without a
        // text made of them for every store.
        char stamp[PointType::kTimeStampLength];
        const int n = p->ownFormTimeStamp(stamp);
        if (n > 0 && static_cast<unsigned>(n) <= m_fields[fTIMESTAMP].len())
            m_fields[fTIMESTAMP].assign(stamp, static_cast<unsigned>(n));
        else
            put(fTIMESTAMP, p->getTimeStamp(), [p](const CString& t) { p->setTimeStamp(t); });
    }
    if (p->hasValue_Role())
        m_fields[fROLE].assignLong(p->getRole());
    if (p->hasValue_OID())
        put(fID, p->getOID(), [p](const CString& t) { p->setOID(t); });
    if (p->hasValue_SurveyOrder())
        put(fSURVORDER, p->getSurveyOrder(), [p](const CString& t) { p->setSurveyOrder(t); });
    if (p->hasValue_PntSurv())
        m_fields[fPNTSURV].assignLong(p->getPntSurv());
    if (p->hasValue_ZoneNumber())
        m_fields[fZONENUMBER].assignLong(static_cast<long>(p->getZoneNumber()));
    if (p->hasValue_SurveyHorizontalOrder())
        put(fSURVHORD, p->getSurveyHorizontalOrder(), [p](const CString& t) { p->setSurveyHorizontalOrder(t); });
    if (p->hasValue_SurveyVerticalOrder())
        put(fSURVVORD, p->getSurveyVerticalOrder(), [p](const CString& t) { p->setSurveyVerticalOrder(t); });
    if (p->hasValue_Northing())
        m_fields[fNORTH].assignDouble(p->getNorthing());
    if (p->hasValue_Easting())
        m_fields[fEAST].assignDouble(p->getEasting());
    if (p->hasValue_Elevation())
        m_fields[fELEVATION].assignDouble(p->getElevation());
    if (p->HasGeodetic() && m_layout == kLayoutGeodetic) {
        m_fields[fLAT].assignDouble(p->GetLat());
        m_fields[fLON].assignDouble(p->GetLon());
        m_fields[fHGT].assignDouble(p->GetHgt());
        m_fields[fLATSTDDEV].assignDouble(p->GetLatStdDev());
        m_fields[fLONSTDDEV].assignDouble(p->GetLonStdDev());
        m_fields[fHGTSTDDEV].assignDouble(p->GetHgtStdDev());
    }
    if (p->hasValue_Note())
        put(fNOTE, p->getNoteRef(), [p](const CString& t) { p->setNote(t); });
}

CString CCgPointDBKV::ReadName()
{
    CString name = FieldText(fNAME);
    if (name.GetLength() < static_cast<int>(m_fields[fNAME].len())) {
        // An older table kept names left-aligned; the index finds them only
        // right-aligned.
        name.TrimLeft(L' ');
        AssignName(name);
        return name;
    }
    name.TrimLeft(L' ');
    return name;
}

CString CCgPointDBKV::ReadDesc()
{
    const CString text = FieldText(fDESC);
    return IsPlaceholder(text) ? CString() : text;
}

CString CCgPointDBKV::ReadCode()
{
    const CString text = FieldText(fCODE);
    return IsPlaceholder(text) ? CString() : text;
}

CString CCgPointDBKV::ReadPntRef() { return FieldText(fPNTREF); }

CString CCgPointDBKV::ReadTimeStamp() { return FieldText(fTIMESTAMP); }

void CCgPointDBKV::RecToPoint(CgPoint* p)
{
    if (!p)
        return;
    p->setName(ReadName());
    p->setDesc(ReadDesc());
    p->setCode(ReadCode());
    p->setPntRef(ReadPntRef());
    p->setTimeStamp(ReadTimeStamp());
    p->setOID(FieldText(fID).Trim());
    p->setSurveyOrder(FieldText(fSURVORDER).Trim());
    p->setSurveyHorizontalOrder(FieldText(fSURVHORD).Trim());
    p->setSurveyVerticalOrder(FieldText(fSURVVORD).Trim());
    p->setNote(FieldText(fNOTE).Trim());
    p->setState(static_cast<int>(static_cast<long>(m_fields[fSTATE])));
    const int geometry = static_cast<int>(static_cast<long>(m_fields[fPNTGEO]));
    p->setPointGeometry(geometry == 0 ? 1 : geometry);
    if (const long dtm = static_cast<long>(m_fields[fDTMATTRIB]))
        p->setDTMAttribute(static_cast<int>(dtm));
    if (const long role = static_cast<long>(m_fields[fROLE]))
        p->setRole(static_cast<int>(role));
    if (const long surv = static_cast<long>(m_fields[fPNTSURV]))
        p->setPntSurv(static_cast<int>(surv));
    p->setZoneNumber(static_cast<unsigned int>(static_cast<long>(m_fields[fZONENUMBER])));
    p->setNorthing(static_cast<double>(m_fields[fNORTH]));
    p->setEasting(static_cast<double>(m_fields[fEAST]));
    if (FieldText(fELEVATION).Trim().IsEmpty())
        p->setElevation(UNSET_VALUE);
    else
        p->setElevation(static_cast<double>(m_fields[fELEVATION]));
    if (m_layout == kLayoutGeodetic && !FieldText(fLAT).Trim().IsEmpty()) {
        p->SetGeodetic(static_cast<double>(m_fields[fLAT]), static_cast<double>(m_fields[fLON]), static_cast<double>(m_fields[fHGT]),
                       static_cast<double>(m_fields[fLATSTDDEV]), static_cast<double>(m_fields[fLONSTDDEV]),
                       static_cast<double>(m_fields[fHGTSTDDEV]));
    }
}

CString CCgPointDBKV::UnstorableText(const CgPoint* p)
{
    if (!p)
        return CString();
    // One text at a time, and only those the point has: every store asks.
    // The common texts are read in place, the rare ones through their
    // getters.
    using Has = bool (CgPoint::*)() const;
    using Get = CString (CgPoint::*)() const;
    using Ref = const CString& (CgPoint::*)() const;
    struct Text {
        Has has;
        Ref ref;
        Get get;
        // A time stamp of the program's own form is plain ASCII.
        bool stamp = false;
    };
    static const Text texts[] = {
        {&CgPoint::hasValue_Name, &CgPoint::getNameRef, nullptr},
        {&CgPoint::hasValue_Desc, &CgPoint::getDescRef, nullptr},
        {&CgPoint::hasValue_Code, &CgPoint::getCodeRef, nullptr},
        {&CgPoint::hasValue_PntRef, nullptr, &CgPoint::getPntRef},
        {&CgPoint::hasValue_TimeStamp, nullptr, &CgPoint::getTimeStamp, true},
        {&CgPoint::hasValue_OID, nullptr, &CgPoint::getOID},
        {&CgPoint::hasValue_SurveyOrder, nullptr, &CgPoint::getSurveyOrder},
        {&CgPoint::hasValue_SurveyHorizontalOrder, nullptr, &CgPoint::getSurveyHorizontalOrder},
        {&CgPoint::hasValue_SurveyVerticalOrder, nullptr, &CgPoint::getSurveyVerticalOrder},
        {&CgPoint::hasValue_Note, &CgPoint::getNoteRef, nullptr},
    };
    for (const Text& t : texts) {
        if (!(p->*t.has)())
            continue;
        if (t.stamp && p->hasOwnFormTimeStamp())
            continue;
        if (t.ref) {
            const CString& text = (p->*t.ref)();
            if (!Storable(text))
                return text;
            continue;
        }
        CString text = (p->*t.get)();
        if (!Storable(text))
            return text;
    }
    return CString();
}

CString CCgPointDBKV::UnstorableText(const Pnt& point)
{
    for (const CString* text : {&point.idTxt, &point.desc, &point.note})
        if (!Storable(*text))
            return *text;
    return CString();
}

CString CCgPointDBKV::UnstorableMessage(const CString& text)
{
    CString message;
    message.Format(CLoadStr(IDS_TEXT_NOT_STORABLE), text.GetString());
    return message;
}

CCgPointDBKV::Fitted::Fitted(CCgPointDBKV* table, const CgPoint* point) : m_table(table)
{
    if (!m_table)
        return;
    m_outer = m_table->m_fitted;
    m_table->m_fitted = point;
}

CCgPointDBKV::Fitted::~Fitted()
{
    if (m_table)
        m_table->m_fitted = m_outer;
}

bool CCgPointDBKV::RecValuesFit(const CgPoint* point)
{
    if (point && point == m_fitted) {
        m_fitted = nullptr;
        return true;
    }
    if (!CCgPointDB::RecValuesFit(point))
        return false;
    const CString bad = UnstorableText(point);
    if (bad.IsEmpty())
        return true;
    m_lastError = kErrTextNotStorable;
    CPrompt prompt(CLoadStr(IDS_REINDEX_TITLE), 4);
    prompt.ShowMessage(UnstorableMessage(bad));
    return false;
}

CString CCgPointDBKV::FieldDisplayText(CString field, CString value)
{
    const CSurveyUtility& u = Utility();
    CString out;
    const auto distance = [&](const CString& text) {
        const CString trimmed = CString(text).Trim();
        if (trimmed.IsEmpty())
            return CString();
        u.FormatDistance(out, CSurveyUtility::ParseNumber(trimmed), {});
        return out;
    };
    if (field == L"NORTH" || field == L"EAST" || field == L"ELEVATION" || field == L"HGT" ||
        field == L"LATSTDDEV" || field == L"LONSTDDEV" || field == L"HGTSTDDEV")
        return distance(value);
    if (field == L"LAT" || field == L"LON") {
        if (CString(value).Trim().IsEmpty())
            return CString();
        return u.FormatAngle(out, CSurveyUtility::ParseNumber(value), 0, UNIT_DEG_DECIMAL,
                             field == L"LAT" ? UNIT_LATITUDE : UNIT_LONGITUDE, -1);
    }
    if (field == L"STATE") {
        const int code = DBUtils::ConvertInteger(value);
        const wchar_t* word = EnumStateType::String(code);
        return word ? CString(word) : value;
    }
    if (field == L"PNTGEO") {
        const int code = DBUtils::ConvertInteger(value);
        const wchar_t* word = EnumPointGeometryType::String(code);
        return word ? CString(word) : value;
    }
    if (field == L"DTMATTRIB" || field == L"ROLE") {
        auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
        if (!app)
            return value;
        const int code = DBUtils::ConvertInteger(value);
        return field == L"ROLE" ? app->GetPointRoleText(code) : app->GetDtmAttribText(code);
    }
    if (field == L"TIMESTAMP") {
        value.Replace(L"T", L" ");
        return value;
    }
    return value;
}
