// The raw-data log reader: a project's log read through into a point table
// of its own (storing and overwriting points as the records say), and read
// again into the QVR33 export, in the plain and the enciphered form.
//
// Input: one byte of choices, then the log. Bit 0: the enciphered form.
// Bit 1 (enciphered only): the rest is record lines, enciphered by the
// log's own writer before the reading; else it is the file's bytes as they
// stand.
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "QuietScreen.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/Blowfish.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "core/codepage.h"
#include "nvdatabase/nvdatabase.h"
#include "ui/CKVBaseApp.h"

namespace {

// The application the point store asks for its database engine and rules.
class FuzzApp : public CKVBaseApp {
public:
    Code4 code;
    CSvPnts_KVBase* points = nullptr;
    Code4* GetCodebase() override { return &code; }
    int GetAlphaNumericID() override { return 1; }
    CSvPnts_KVBase* GetPointsBase() override { return points; }
};

}  // namespace

// The cipher makes its initial tables from the digits of pi on first use,
// which takes seconds under the sanitizers: made here, before the first
// input's time starts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const CBlowfish warm(reinterpret_cast<const unsigned char*>(CTDSRaw::kCipherKey), 8);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietScreen();
    static FuzzApp app;
    static const fuzz::ScratchFolder folder;
    if (size < 1 || size > fuzz::kMaxInput || !folder.ok()) return 0;
    const bool enciphered = data[0] & 1;
    const bool writeLines = enciphered && (data[0] & 2);
    folder.clear();
    const std::string name = enciphered ? "Job.rae" : "Job.raw";
    const CString log = CString::FromUtf8(folder.file(name));
    {
        CSvPnts store;
        app.points = &store;
        auto* group = new CgPointsKV(&TheLXDoc());
        store.SetPoints(group);
        if (group->OpenDatabase(CString::FromUtf8(folder.file("Job.dbf"))) == 1) {
            CTDSRaw raw;
            raw.SetPointStore(&store);
            raw.SetEnciphered(enciphered);
            if (writeLines) {
                raw.SetFileName(log);
                const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
                std::size_t start = 0;
                for (int n = 0; start < text.size() && n < 4096; ++n) {
                    std::size_t end = text.find('\n', start);
                    if (end == std::string::npos) end = text.size();
                    raw.WriteLine(CString(kv::ansi_to_wstring(text.substr(start, end - start)).c_str()));
                    start = end + 1;
                }
                raw.Close();
            } else {
                folder.write(name, data + 1, size - 1);
            }
            raw.OpenAndProcess(log, CTDSRaw::kStoreOverwrite);
            raw.ProcessFile(CTDSRaw::kQVR33, CString::FromUtf8(folder.file("Job.txt")), 1);
        }
        store.ReleasePoints();
        app.points = nullptr;
    }
    folder.clear();
    return 0;
}
