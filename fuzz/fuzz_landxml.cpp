// The LandXML job reader: a job file read into a job document of its own
// (point groups, coordinate geometry and alignments with their profiles,
// sections and templates, surfaces into the surface library, parcels, the
// PelXML survey block), as the program opens a job.
#include <cstdint>

#include "FuzzFile.h"
#include "QuietScreen.h"
#include "app/project/LXDocKV.h"
#include "app/project/LandXML.h"
#include "model/Units.h"
#include "nvdatabase/nvdatabase.h"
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
    LXDocKV doc;
    Units units;
    LandXML reader;
    reader.Import(CString::FromUtf8(file.path()), &doc, &units);
    reader.GetLastError();
    return 0;
}
