// The started program with a project open in its data folder, as the import
// and export commands find it: point store, figures, raw-data log and map
// view in place.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "ViewedApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/rawdata/ProjFilesDlg.h"
#include "app/rawdata/SvPnts.h"
#include "compute/Pnt.h"

namespace kvtest {

inline std::string read_bytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_bytes(const std::filesystem::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

inline CString W(const std::filesystem::path& p) { return CString::FromUtf8(p.string()); }

struct ExchangeProject {
    // width, height: the screen in pixels (portrait unless told).
    explicit ExchangeProject(const std::string& name = "Site", const std::string& raw = std::string(),
                             int width = 480, int height = 640)
        : data(folder.root / "KV Projects"), dir(data / name),
          viewed(std::make_unique<ViewedApp>(folder, width, height))
    {
        std::filesystem::create_directories(dir);
        write_bytes(dir / (name + ".ini"),
                    "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=" + name + ".raw\nRAWEncrypt=3\n");
        if (!raw.empty())
            write_bytes(dir / (name + ".raw"), raw);
        app().SetDataPath(W(data));
        session().on<CProjFilesDlg>([](kv::ui::test::WindowDriver& d) { d.click(IDOK); });
        opened = app().OpenDocumentFile(W(dir)) != nullptr;
        session().pump();
    }
    CKestrovaApp& app() { return *viewed->run.app; }
    kv::ui::test::Session& session() { return viewed->run.session; }
    CKestrovaDoc* doc() { return app().GetDocument(); }
    CSvPnts* store() { return doc() ? doc()->GetPointStore() : nullptr; }
    // Stores a point as keyed in; 1 when stored.
    int store_point(const wchar_t* name, double n, double e, double z, const wchar_t* desc = L"",
                    const wchar_t* note = L"")
    {
        Pnt p;
        p.SetIdTxt(name);
        p.northing = n;
        p.easting = e;
        p.elevation = z;
        p.SetDesc(desc);
        p.SetNote(note);
        return store() ? store()->StorePoint(&p, 1, 0, 6, 0, 0, 0, 0, 0, 0) : 0;
    }
    // The project folder as the program spells it, with its closing '/'.
    CString folder_text() { return W(dir) + L"/"; }

    ProgramFolder folder;
    std::filesystem::path data, dir;
    std::unique_ptr<ViewedApp> viewed;
    bool opened = false;
};

}  // namespace kvtest
