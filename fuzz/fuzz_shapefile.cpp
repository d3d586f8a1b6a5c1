// The shapefile importer's reading of a main file (".shp") and its
// attribute table (".dbf"): headers, column descriptors, record headers and
// shape records. Without a project open the first point it would store
// ends the import, so every record header and table row is read but only
// the first shape's coordinates.
//
// Input: the main file, then the table, parted by fuzz::SplitParts.
#include <cstdint>
#include <vector>

#include "FuzzFile.h"
#include "app/figures/ImportShape.h"

namespace {

// The surveyor picks the first column, as the column dialog would.
class FirstColumn : public CImportShape {
protected:
    int ChooseColumn(const std::vector<CShapeDBFRecordInfo*>& columns) override { return columns.empty() ? -1 : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFolder folder;
    if (size > fuzz::kMaxInput || !folder.ok()) return 0;
    const auto parts = fuzz::SplitParts(data, size, 2);
    folder.clear();
    if (!folder.write("shapes.shp", reinterpret_cast<const std::uint8_t*>(parts[0].data()), parts[0].size())) return 0;
    // No second part: the main file alone, as a shapefile without a table.
    if (size != parts[0].size() &&
        !folder.write("shapes.dbf", reinterpret_cast<const std::uint8_t*>(parts[1].data()), parts[1].size()))
        return 0;
    FirstColumn importer;
    CString message, error;
    importer.Import(CString::FromUtf8(folder.file("shapes.shp")), &message, &error, nullptr);
    importer.GetShapeType();
    importer.GetTableRecordCount();
    return 0;
}
