// A dialog made from a template in a packed module, driven as a person would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "framework/CDialog.h"
#include "framework/CWinApp.h"
#include "framework/TestDriver.h"
#include "resources/ResScript.h"
#include "resources/resources.h"

namespace fs = std::filesystem;
using kv::ui::test::Session;
using kv::ui::test::WindowDriver;

namespace {

// Controls 1 and 2 carry the standard IDOK and IDCANCEL numbers, which is how the click on IDOK
// below finds its button.
const char kScript[] = R"(
DIALOG 4001 0 0 240 120
  CAPTION "Station"
  STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME
  FONT 8 "Tahoma"
  CONTROL 4002 STATIC "Height:" SS_LEFT 4 8 60 14
  CONTROL 4003 EDIT "1.5" WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL 66 6 100 16
  CONTROL 4004 EDIT "" WS_BORDER | WS_TABSTOP | ES_NUMBER 66 26 100 16
  CONTROL 1 BUTTON "OK" BS_DEFPUSHBUTTON | WS_TABSTOP 4 90 50 18
  CONTROL 2 BUTTON "Cancel" WS_TABSTOP 60 90 50 18
END
)";

// Takes the script the whole way: parsed into a set, packed into bytes, written as a file, loaded
// as a data-only module and made the resource handle that CDialog looks its template up in.
TEST(DialogFromModule, RunsWithTheTemplateOfTheResourceHandle) {
    const fs::path dir = fs::temp_directory_path() / ("kvres_dialog_" + std::to_string(getpid()));
    fs::create_directories(dir);
    kv::res::ResourceSet set;
    std::string error;
    ASSERT_TRUE(kv::res::parse_script(kScript, dir.string(), set, error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(kv::res::pack(set, bytes, error)) << error;
    {
        // The inner block closes the stream, so the file is complete before it is loaded.
        std::ofstream out(dir / "nvresources.dll", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    HMODULE module = LoadLibraryEx((dir / "nvresources.dll").wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);

    CWinApp app;
    Session session;
    // The resource handle is shared state. It is saved here and put back before FreeLibrary, so it
    // never refers to an unloaded module.
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(module);
    // Registered before DoModal, which does not return until the dialog ends; the click on IDOK at
    // the end of these steps supplies its result.
    session.on_template(4001, [](WindowDriver& d) {
        EXPECT_EQ(d.title(), L"Station");
        EXPECT_EQ(d.text(4002), L"Height:");
        EXPECT_EQ(d.text(4003), L"1.5");
        // 4002 comes first in the template but lacks WS_TABSTOP, so focus goes to 4003.
        EXPECT_EQ(d.focus_id(), 4003) << "the first tab stop";
        d.type(4004, L"h12");  // a numbers-only field refuses the letter
        EXPECT_EQ(d.text(4004), L"12");
        d.click(IDOK);
    });
    CDialog dlg(4001);
    EXPECT_EQ(dlg.DoModal(), IDOK);

    // A number the module does not hold: no dialog.
    CDialog missing(4999);
    // A failed creation returns -1, distinct from any button number.
    EXPECT_EQ(missing.DoModal(), -1);

    AfxSetResourceHandle(previous);
    FreeLibrary(module);
    fs::remove_all(dir);
}

}  // namespace
