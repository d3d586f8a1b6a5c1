// Writes the seed inputs of the targets whose formats are binary, with the
// program's own writers: fuzz_make_seeds <corpus folder>. Run by hand when a
// format changes; the seeds are committed.
#include <dbus/dbus.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../tests/app/totalstation/FrameCases.h"
#include "app/core/BTDevice.h"
#include "app/core/SettingsXML.h"
#include "app/gnss/G2.h"
#include "app/points/AsciiOutFormat.h"
#include "app/rawdata/TDSRaw.h"
#include "app/totalstation/GPSSerial.h"
#include "compute/Pnt.h"
#include "compute/Shot.h"
#include "nvdatabase/nvdatabase.h"
#include "nvmap/nvmap.h"
#include "nvsurface/nvsurface.h"
#include "ui/CKVBaseApp.h"

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, since the iterator is at its end from the start.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An output stream does not create folders, so the parents are made first. A seed left from an
// earlier run is replaced whole.
void put(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A table with every field kind the engine has and a unique tag, packed as the xBase
// target reads it: u32 table length, table, index.
void xbaseSeeds(const std::filesystem::path& corpus, const std::filesystem::path& work) {
    // Each row gives name, type, width and decimals; the row with the null name ends the list.
    // NORTH has room to spare: 1000.5 with six decimals takes 11 of its 16 characters.
    const FIELD4INFO fields[] = {{"NAME", 'C', 16, 0, 0}, {"NORTH", 'N', 16, 6, 0}, {"FLAG", 'L', 1, 0, 0},
                                 {"COUNT", 'N', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    // The filter keeps deleted records out of the tag, so the index can list fewer records than
    // the table holds.
    const TAG4INFO tags[] = {{"NAME_TAG", "NAME", ".NOT. DELETED()", r4unique, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    // No records gives a table that is header and descriptors alone; five is the case that also
    // gets a deleted record.
    for (int records : {0, 1, 5}) {
        const std::string table = (work / ("seed" + std::to_string(records) + ".dbf")).string();
        Code4 code;
        DATA4* d = d4create(&code, table.c_str(), fields, tags);
        if (!d) {
            std::fprintf(stderr, "table not made: %d\n", code.errorCode);
            continue;
        }
        for (int i = 0; i < records; ++i) {
            d4appendStart(d, 0);
            d4blank(d);
            f4assign(d4field(d, "NAME"), ("P" + std::to_string(i)).c_str());
            f4assignDouble(d4field(d, "NORTH"), 1000.5 + i);
            f4assign(d4field(d, "FLAG"), i % 2 ? "T" : "F");
            f4assignLong(d4field(d, "COUNT"), i);
            d4append(d);
        }
        // Record numbers start at 1, so record 2 is the one named P1. Deleting only marks it: the
        // record stays in the table, and a reader stepping through meets it with its flag set.
        if (records == 5) {
            d4go(d, 2);
            d4delete(d);
        }
        // The table is closed before the files are read back, so that whatever the engine still
        // holds in its buffers is on disk by then.
        d4close(d);
        const std::string dbf = slurp(table);
        const std::string kvx = slurp((work / ("seed" + std::to_string(records) + ".kvx")));
        std::string packed(4, '\0');
        const auto n = static_cast<std::uint32_t>(dbf.size());
        // The length is copied in the host's byte order, as the target copies it back. On a
        // little-endian machine a table of 200 bytes starts with C8 00 00 00.
        std::memcpy(packed.data(), &n, 4);
        put(corpus / "xbase" / ("table" + std::to_string(records)), packed + dbf + kvx);
    }
}

void surfaceSeeds(const std::filesystem::path& corpus, const std::filesystem::path& work) {
    dmLoadDm("");
    dmAddListStart("seed");
    // The corners of a square 10 units wide, plus its centre raised to 8, so the surface has a
    // peak and is not one plane.
    const double points[][3] = {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {5, 5, 8}};
    for (const auto& p : points) dmAddListPnt(p[0], p[1], p[2]);
    dmAddListEnd();
    const std::string file = (work / "seed.dmb").string();
    dmWriteDMBfile("seed", file.c_str(), "Seed");
    put(corpus / "surface_file" / "five_points", slurp(file));
    // A spacing of 2.5 divides the 10-unit square into four steps a side. The same five points are
    // then added again under another name.
    dmSetGridSize(2.5);
    dmSetTinOrTgrid(1);
    dmAddListStart("grid");
    for (const auto& p : points) dmAddListPnt(p[0], p[1], p[2]);
    dmAddListEnd();
    // This reuses the path of the first surface, whose bytes are already in the corpus by now.
    dmWriteDMBfile("grid", file.c_str(), "Grid");
    put(corpus / "surface_file" / "grid", slurp(file));
    dmLoadDm("");
}

// The settings store as the program writes it: two remembered devices, a
// user ASCII format and its output settings, the GNSS defaults.
void settingsSeeds(const std::filesystem::path& corpus, const std::filesystem::path& work) {
    const CString file = CString::FromUtf8((work / "Settings.xml").string());
    CSettingsXML store;
    G2 gnss;
    gnss.AttachSettings(&store);
    CBTDeviceCollection* devices = store.GetBTDevices();
    // The columns are handed to Set in this order. The two rows differ in how the address is
    // spelt, bare or with a 0x prefix, in which of the last two texts is filled, and in a name
    // with a letter outside ASCII.
    const wchar_t* const kDevices[][5] = {{L"Rover", L"KV-R1", L"001122334455", L"1234", L""},
                                          {L"Station \u00e9", L"TS 5", L"0x0A0B0C0D0E0F", L"", L"9600"}};
    for (const auto& d : kDevices) {
        auto* device = new CBTDevice;
        // The collection keeps the device only when Add returns 1. If Set refuses the values, Add
        // is not called, and in both failures the device is still ours to delete.
        if (device->Set(d[0], d[1], d[2], d[3], d[4]) != 1 || devices->Add(device) != 1) delete device;
    }
    auto* format = new CAsciiOutFormat;
    const std::vector<int> fields = {1, 2, 3, 4, 5};
    format->Set(L"Name N E Z Code", &fields, 0);
    // Ownership passes as with the devices: a format that was not taken is freed here.
    if (!store.GetAsciiOutputFormats()->Add(format)) delete format;
    store.GetAsciiOutputSpec();
    if (store.SaveAs(file)) put(corpus / "settings_xml" / "program_defaults", slurp(file.ToUtf8()));
    // The link to the local store is cut while both objects still exist.
    gnss.AttachSettings(nullptr);
}

// The frame detector's own cases: mode index, end bytes, the device's bytes.
void linkSeeds(const std::filesystem::path& corpus) {
    const std::vector<int> modes = CGPSSerial::FrameModes();
    int n = 0;
    for (const kvtest::FrameCase& c : kvtest::FrameCases()) {
        // The seed stores the position of the mode in the list, not its value: with modes {a, b,
        // c}, a case for c starts with byte 2. A mode that is not in the list leaves the byte at
        // 0.
        std::string input(1, '\0');
        for (std::size_t i = 0; i < modes.size(); ++i)
            if (modes[i] == c.mode) input[0] = static_cast<char>(i);
        std::string ends(c.terminators);
        // The end bytes fill exactly four places, padded with zeros or cut, so the device's bytes
        // always begin at offset 5.
        ends.resize(4, '\0');
        // The names follow the order of the cases, so a case inserted in the middle renames the
        // seeds of all those after it.
        put(corpus / "link_frames" / ("case" + std::to_string(n++)), input + ends + c.bytes);
    }
}

// An application for the writers that ask for the job's settings.
class SeedApp : public CKVBaseApp {};

// A day's log written by the log's own writers, plain and enciphered.
void rawSeeds(const std::filesystem::path& corpus, const std::filesystem::path& work) {
    // Not mentioned again below, but it has to live for as long as the log writers run.
    SeedApp app;
    // Both passes write the same records, so the two logs differ in their encipherment and not in
    // their contents.
    for (int enciphered : {0, 1}) {
        const std::filesystem::path file = work / (enciphered ? "Job.rae" : "Job.raw");
        CTDSRaw raw;
        raw.SetEnciphered(enciphered);
        raw.SetFileName(CString::FromUtf8(file.string()));
        raw.WriteModeRecord(0, 1, 0, 1.0, 0);
        Pnt station, backsight, shot;
        station.SetIdTxt(L"1");
        station.northing = 5000.0, station.easting = 1000.0, station.elevation = 100.0;
        backsight.SetIdTxt(L"2");
        backsight.northing = 5100.0, backsight.easting = 1000.0, backsight.elevation = 101.5;
        shot.SetIdTxt(L"3");
        // The shot lies 50 north and 50 east of the station; 50 times the square root of 2 is
        // 70.71, the slope distance given below. The backsight is 100 due north.
        shot.northing = 5050.0, shot.easting = 1050.0, shot.elevation = 99.0;
        shot.SetDesc(L"FENCE");
        raw.WriteStorePoint(station);
        raw.WriteStorePoint(backsight);
        raw.WriteHeights(1.55, 1.8, 1);
        Shot observation;
        observation.hz = 45.5;
        observation.zenith = 91.25;
        observation.slopeDist = 70.71;
        observation.targetHt = 1.8;
        raw.WriteSetup(&station, &backsight, 0.0, observation, 0);
        raw.WriteSideShot(station, shot, observation);
        raw.WriteStorePoint(shot);
        raw.WriteAdjustedPoint(shot);
        raw.WriteDeletePoint(L"3");
        raw.WriteNote(L"Note, with a comma");
        // The log is closed before its bytes are read back, so that the seed holds the last
        // records too.
        raw.Close();
        const std::string bytes = slurp(file);
        // The leading byte is 0 for the plain log and 1 for the enciphered one.
        put(corpus / "raw_log" / (enciphered ? "day_enciphered" : "day_plain"),
            std::string(1, char(enciphered)) + bytes);
        // The plain bytes go out a second time, behind a 3 instead of a 0.
        if (!enciphered) put(corpus / "raw_log" / "day_lines_to_encipher", std::string(1, '\3') + bytes);
    }
}

// User systems filed by the library's own writers: the three dictionaries
// without their magic values, parted as the target parts them.
void dictionarySeeds(const std::filesystem::path& corpus, const std::filesystem::path& work) {
    const std::filesystem::path folder = work / "dictionaries";
    std::filesystem::create_directories(folder);
    const struct {
        const char* name;
        unsigned long magic;
    } files[] = {{"Coordsys", cs_CSDEF_MAGIC}, {"Datums", cs_DTDEF_MAGIC}, {"Elipsoid", cs_ELDEF_MAGIC}};
    for (const auto& f : files) {
        std::string m;
        // The magic value is written low byte first whatever the host's order: 0x0A0B0C0D would
        // become 0D 0C 0B 0A. A file with nothing else in it is a dictionary without entries, to
        // which the updates below add theirs.
        for (int i = 0; i < 4; ++i) m.push_back(static_cast<char>((f.magic >> (8 * i)) & 0xFF));
        put(folder / f.name, m);
    }
    // The library works on the folder named here, so the three files have to be in place first. If
    // it refuses the folder, this seed is left out.
    if (CS_altdr(folder.string().c_str()) != 0) return;
    const struct {
        const char* key;
        const char* projection;
        short via;
    } systems[] = {{"SITE:TM", "TM", nvmap::kDatumSevenParameter},
                   {"SITE:LL", "LL", nvmap::kDatumThreeParameter},
                   {"SITE:LM", "LM", nvmap::kDatumMolodensky}};
    // The order follows the references: the datum names the ellipsoid, and the system names both.
    // One key serves all three records, as they go to separate dictionaries. Each structure starts
    // zeroed, so fields not set here hold no stray bytes.
    for (const auto& u : systems) {
        cs_Eldef_ el{};
        nvmap::SetField(el.key_nm, u.key);
        // Equatorial and polar radius in metres, a flattening of about 1/298.257.
        el.e_rad = 6378137.0;
        el.p_rad = 6356752.314;
        CS_elupd(&el, 0);
        cs_Dtdef_ dt{};
        nvmap::SetField(dt.key_nm, u.key);
        nvmap::SetField(dt.ell_knm, u.key);
        dt.to84_via = u.via;
        dt.delta_X = 1.5;
        CS_dtupd(&dt, 0);
        cs_Csdef_ cs{};
        nvmap::SetField(cs.key_nm, u.key);
        nvmap::SetField(cs.dat_knm, u.key);
        nvmap::SetField(cs.elp_knm, u.key);
        nvmap::SetField(cs.prj_knm, u.projection);
        nvmap::SetField(cs.group, "UDS");
        nvmap::SetField(cs.unit, "METER");
        // These numbers are the same for all three systems, whichever of them a projection reads.
        // For LM, 30 and 40 are the standard parallels, with the origin latitude of 35 between
        // them.
        cs.prj_prm[0] = 30.0;
        cs.prj_prm[1] = 40.0;
        cs.org_lng = -100.0;
        cs.org_lat = 35.0;
        cs.x_off = 500000.0;
        cs.scl_red = 0.9996;
        CS_csupd(&cs, 0);
    }
    const std::string separator = "\n--KVFUZZ-PART--\n";
    std::string input;
    for (const auto& f : files) {
        // The address comparison is true for every file but the first, so separators stand between
        // the parts and not before or after them.
        if (&f != files) input += separator;
        // Drops the four magic bytes written above. A file shorter than that would make substr
        // throw.
        input += slurp(folder / f.name).substr(4);
    }
    put(corpus / "coordsys_dictionary" / "three_user_systems", input);
}

// Geoid grids by their published layouts: a small plane in each, NGS in
// both byte orders.
void geoidSeeds(const std::filesystem::path& corpus) {
    // Appends the lowest width bytes of v by shifting, so the result does not depend on the host.
    // 3600 is 0x0E10: in two bytes it becomes 10 0E little-endian and 0E 10 big-endian.
    auto raw = [](std::string& b, std::uint64_t v, int width, bool little) {
        for (int i = 0; i < width; ++i)
            b.push_back(static_cast<char>((v >> (8 * (little ? i : width - 1 - i))) & 0xFF));
    };
    // The bits of the number are copied into an integer of the same size, which raw can then shift
    // apart.
    auto f64 = [&](std::string& b, double v, bool little) {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        raw(b, u, 8, little);
    };
    auto f32 = [&](std::string& b, float v, bool little) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        raw(b, u, 4, little);
    };
    for (bool little : {true, false}) {
        // The byte ahead of the grid file is 0 for the NGS layout and 1 for NRCan below.
        std::string b(1, '\0');
        // The header takes 44 bytes: south latitude, west longitude, the two spacings, rows,
        // columns and the value kind. Longitude counts eastwards, so 250 is 110 west, the same
        // edge as in the NRCan grid.
        f64(b, 30.0, little);
        f64(b, 250.0, little);
        f64(b, 1.0, little);
        f64(b, 1.0, little);
        raw(b, 4, 4, little);
        raw(b, 5, 4, little);
        raw(b, 1, 4, little);
        // The values rise by 1 a row and 0.5 a column, from -20 in the first cell to -15 in the
        // last.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c) f32(b, static_cast<float>(-20.0 + r + 0.5 * c), little);
        put(corpus / "geoid" / (little ? "ngs_little" : "ngs_big"), b);
    }
    // NRCan: an 80-byte header (bounds and spacing in arc seconds, factor,
    // value width, byte order), then 16-bit values in centimetres.
    std::string b(1, '\1');
    // The bounds fit the cell counts: 3 degrees of latitude at 3600 seconds give 4 rows, and 4
    // degrees of longitude give 5 columns.
    const std::int32_t south = 30 * 3600, north = 33 * 3600, west = -110 * 3600, east = -106 * 3600;
    for (std::int32_t v : {south, north, west, east}) raw(b, static_cast<std::uint32_t>(v), 4, true);
    raw(b, 3600, 2, true);
    raw(b, 3600, 2, true);
    raw(b, 0, 4, true);   // not global
    f64(b, 100.0, true);  // centimetres
    raw(b, 2, 2, true);   // 16-bit values
    while (b.size() < 1 + 44) b.push_back('\0');
    // The fields so far take 34 bytes, so the padding before this adds 10 and the byte order lands
    // at header offset 44. The extra 1 in both limits is the leading byte.
    raw(b, 1, 2, true);  // little endian
    while (b.size() < 1 + 80) b.push_back('\0');
    // Negative values go out as two's complement: -2000, which is -20 metres, becomes 0xF830 and
    // is written 30 F8.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) raw(b, static_cast<std::uint16_t>(-2000 + 10 * r + c), 2, true);
    put(corpus / "geoid" / "nrcan", b);
}

// The daemon's answer to the object listing: an adapter and two devices.
void bluetoothSeeds(const std::filesystem::path& corpus) {
    DBusMessage* reply = dbus_message_new(DBUS_MESSAGE_TYPE_METHOD_RETURN);
    // A method return has to name the call it answers. There is no call here, so any serial but
    // zero will do.
    dbus_message_set_reply_serial(reply, 1);
    DBusMessageIter top, objects;
    dbus_message_iter_init_append(reply, &top);
    // The nesting is object path to interfaces, interface name to properties, property name to
    // variant. The signature describes one element of the array, not the array itself.
    dbus_message_iter_open_container(&top, DBUS_TYPE_ARRAY, "{oa{sa{sv}}}", &objects);
    const struct {
        const char* path;
        const char* interface;
        const char* address;
        const char* name;
    } list[] = {{"/org/bluez/hci0", "org.bluez.Adapter1", "00:11:22:33:44:55", nullptr},
                {"/org/bluez/hci0/dev_1", "org.bluez.Device1", "0A:0B:0C:0D:0E:0F", "KV-R1"},
                {"/org/bluez/hci0/dev_2", "org.bluez.Device1", "10:20:30:40:50:60", nullptr}};
    for (const auto& o : list) {
        DBusMessageIter object, interfaces, interface, props;
        // A dictionary entry takes no signature, since its array has already fixed it; the variant
        // further down must state its own.
        dbus_message_iter_open_container(&objects, DBUS_TYPE_DICT_ENTRY, nullptr, &object);
        dbus_message_iter_append_basic(&object, DBUS_TYPE_OBJECT_PATH, &o.path);
        dbus_message_iter_open_container(&object, DBUS_TYPE_ARRAY, "{sa{sv}}", &interfaces);
        dbus_message_iter_open_container(&interfaces, DBUS_TYPE_DICT_ENTRY, nullptr, &interface);
        dbus_message_iter_append_basic(&interface, DBUS_TYPE_STRING, &o.interface);
        dbus_message_iter_open_container(&interface, DBUS_TYPE_ARRAY, "{sv}", &props);
        // A null value leaves the property out altogether, as for the adapter and the second
        // device, which have an address but no name.
        for (const char* key : {"Address", "Name"}) {
            const char* value = key[0] == 'A' ? o.address : o.name;
            if (!value) continue;
            DBusMessageIter entry, variant;
            dbus_message_iter_open_container(&props, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
            dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
            dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
            dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &value);
            dbus_message_iter_close_container(&entry, &variant);
            dbus_message_iter_close_container(&props, &entry);
        }
        // Containers close from the inside out; a parent cannot be appended to until its open
        // child is closed.
        dbus_message_iter_close_container(&interface, &props);
        dbus_message_iter_close_container(&interfaces, &interface);
        dbus_message_iter_close_container(&object, &interfaces);
        dbus_message_iter_close_container(&objects, &object);
    }
    dbus_message_iter_close_container(&top, &objects);
    char* bytes = nullptr;
    int length = 0;
    // Marshalling fails only for want of memory, and then there is no seed. The buffer belongs to
    // the caller and goes back through dbus_free.
    if (dbus_message_marshal(reply, &bytes, &length)) {
        put(corpus / "bluetooth_devices" / "adapter_and_two_devices",
            std::string(bytes, static_cast<std::size_t>(length)));
        dbus_free(bytes);
    }
    dbus_message_unref(reply);
    // A list of addresses as text: with colons, with a 0x prefix, bare, and one ending in g, which
    // is no hexadecimal digit.
    put(corpus / "bluetooth_devices" / "addresses",
        "00:11:22:33:44:55\n0x0011223344AA\n001122334455\naa:bb:cc:dd:ee:fg\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::filesystem::path corpus(argv[1]);
    // Scratch files go to one fixed folder, made before the first writer needs it and removed at
    // the end. The seeds themselves go under the corpus folder, each writer using its own
    // subfolders.
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "kvfuzz-seeds";
    std::filesystem::create_directories(work);
    xbaseSeeds(corpus, work);
    surfaceSeeds(corpus, work);
    settingsSeeds(corpus, work);
    linkSeeds(corpus);
    rawSeeds(corpus, work);
    dictionarySeeds(corpus, work);
    geoidSeeds(corpus);
    bluetoothSeeds(corpus);
    std::filesystem::remove_all(work);
    return 0;
}
