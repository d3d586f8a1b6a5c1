// The LandXML job reader: a job file read into a job document of its own
// (point groups, coordinate geometry and alignments with their profiles,
// sections and templates, surfaces into the surface library, parcels, the
// PelXML survey block), as the program opens a job.
#include <cstdint>
#include <cstdlib>

#include "FuzzFile.h"
#include "QuietScreen.h"
#include "app/project/LXDocKV.h"
#include "app/project/LandXML.h"
#include "model/Units.h"
#include "nvdatabase/nvdatabase.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CKVBaseApp.h"

namespace {

// The application the point groups ask for their database engine and rules.
class FuzzApp : public CKVBaseApp {
public:
    Code4 code;
    Code4* GetCodebase() override { return &code; }
    int GetAlphaNumericID() override { return 1; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietScreen();
    static FuzzApp app;
    static const fuzz::ScratchFile file(".xml");
    if (size > fuzz::kMaxInput || !file.write(data, size)) return 0;
    // Each point group read draws into the process's graphics database and
    // its segment outlives a job document dropped without closing the job:
    // emptied here, every input starts from the same bare tree, and the
    // segments of millions of inputs neither pile up nor make every input
    // look like a leak to the fuzzer (a full leak scan after each).
    nvgraphics::GraphicsDatabase& graphics = nvgraphics::GraphicsDatabase::Default();
    graphics.Reset();
    if (graphics.OpenDepth() != 0 || !graphics.SearchContents(graphics.RootKey(), "everything").empty()) std::abort();
    LXDocKV doc;
    Units units;
    LandXML reader;
    reader.Import(CString::FromUtf8(file.path()), &doc, &units);
    reader.GetLastError();
    return 0;
}
