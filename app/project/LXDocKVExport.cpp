// The job document written as a LandXML file.
#include <ctime>

#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "compute/Pnt.h"
#include "model/FStream.h"

int LXDocKV::ExportLandXML(const CString& path, int, int, int, int, int, int)
{
    if (path.IsEmpty())
        return 0;
    FStream out(path.GetString());
    if (!out.good())
        return 0;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CString text;
    text.Format(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                L"<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\" "
                L"date=\"%04d-%02d-%02d\" time=\"%02d:%02d:%02d\">",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    out.write(text.GetString());
    if (hasCollections()) {
        units().toXml(out);
        project().toXml(out);
        application().toXml(out);
    }
    if (CgPointsKV* points = GetActivePoints()) {
        text.Format(L"<CgPoints name=\"%s\">", xmlEscape(points->getName().GetString()).GetString());
        out.write(text.GetString());
        for (const auto& entry : points->GetPointCollection()) {
            CgPointKV* point = entry.second;
            if (!point)
                continue;
            Pnt pnt;
            point->getPnt(&pnt);
            if (!defined(pnt.northing) || !defined(pnt.easting))
                continue;
            text.Format(L"<CgPoint name=\"%s\"", xmlEscape(point->getName().GetString()).GetString());
            if (!pnt.GetDesc().IsEmpty())
                text.AppendFormat(L" desc=\"%s\"", xmlEscape(pnt.GetDesc().GetString()).GetString());
            if (!pnt.GetNote().IsEmpty())
                text.AppendFormat(L" note=\"%s\"", xmlEscape(pnt.GetNote().GetString()).GetString());
            if (defined(pnt.elevation))
                text.AppendFormat(L">%.8f %.8f %.8f</CgPoint>", pnt.northing, pnt.easting, pnt.elevation);
            else
                text.AppendFormat(L">%.8f %.8f</CgPoint>", pnt.northing, pnt.easting);
            out.write(text.GetString());
        }
        out.write(L"</CgPoints>");
    }
    out.write(L"</LandXML>\n");
    return out.close() ? 1 : 0;
}
