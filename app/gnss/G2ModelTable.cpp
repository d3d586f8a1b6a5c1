// The built-in receiver-model table: 65 models of 26 brands.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <vector>

#include "app/gnss/G2Model.h"

namespace {

// What sets each model apart; the rest comes from its brand.
struct ModelRow {
    UINT code;
    const wchar_t* name;
    UINT modes;
    std::initializer_list<int> antennas;
    UINT links, formats, rawLog;
};

const ModelRow kRows[] = {
    {0x00010002, L"APS-3 Rev 2", 0x14, {101, 185, 102, 100}, 0x40E, 7, 1},  // Altus
    {0x00010001, L"APS-3", 0x14, {101, 102, 100}, 0x40E, 7, 1},  // Altus
    {0x40000008, L"U410", 0x14, {189, 100}, 0x40E, 0xF, 0},  // Ulvard
    {0x40000004, L"U610-R1", 0x14, {104, 100}, 0x40E, 7, 1},  // Ulvard
    {0x40000002, L"U900-3G Rev 2", 0x14, {103, 100}, 0x40E, 7, 1},  // Ulvard
    {0x40000001, L"U900-3G", 0x14, {103, 100}, 0x40E, 7, 1},  // Ulvard
    {0x00020001, L"E40/E40+ - Novatel", 0x14, {111, 100}, 0x40C, 0xF, 0},  // Xelto
    {0x00020002, L"E40/E40+ - Trimble", 0x14, {111, 100}, 0x40C, 0xF, 0},  // Xelto
    {0x00020004, L"E50 - Trimble", 0x14, {112, 100}, 0x40E, 0xF, 0},  // Xelto
    {0x10000001, L"WX3", 4, {109, 100}, 0x400, 0xF, 0},  // Wistel
    {0x10000002, L"WR5", 0x14, {110, 100}, 0x40E, 0xF, 0},  // Wistel
    {0x00040001, L"Crescent", 4, {178, 100}, 0x30, 5, 0},  // Hemisphere
    {0x80000001, L"ZM7", 0x14, {113, 100}, 0x40E, 0xF, 0},  // Zor-Min
    {0x00080001, L"Triumph-1", 0x14, {114, 100}, 0x40E, 0xF, 1},  // Javad
    {0x00100040, L"LR15", 0x14, {115, 100}, 0x41E, 0x21F, 1},  // Davro
    {0x00100100, L"LR14", 0x14, {116, 100}, 0x41E, 0x21F, 1},  // Davro
    {0x00100080, L"LR10", 0x14, {117, 118, 100}, 0x40E, 0x21F, 1},  // Davro
    {0x00100001, L"Trailmate", 0x14, {120, 100}, 0xC, 0x1F, 1},  // Davro
    {0x00100002, L"NX70", 0x14, {123, 124, 121, 100}, 0xC, 0x1F, 1},  // Davro
    {0x00100004, L"NX50", 4, {100}, 4, 0x1F, 1},  // Davro
    {0x00100008, L"TQ8", 0x14, {127, 128, 125, 100}, 0xC, 0x1D, 1},  // Davro
    {0x00100010, L"TQ6", 4, {127, 128, 125, 100}, 0xC, 0x1D, 1},  // Davro
    {0x00100020, L"TQ4", 4, {127, 128, 125, 100}, 0xC, 0x1D, 1},  // Davro
    {0x00200001, L"ProMark 500/800", 0x14, {105, 106, 100}, 0xE, 0xF, 1},  // Ashtech
    {0x00200002, L"ProMark 100/200", 4, {100}, 1, 0, 0},  // Ashtech
    {0x00400001, L"Basic", 4, {100}, 0x400, 1, 0},  // NMEA
    {0x00800001, L"DL4", 0x14, {100}, 6, 5, 1},  // Novatel
    {0x00800002, L"OEM3", 0x14, {100}, 6, 5, 0},  // Novatel
    {0x00800004, L"OEM4", 0x14, {100}, 6, 5, 0},  // Novatel
    {0x00800008, L"ProPak-LB", 0x14, {141, 100}, 0x26, 5, 0},  // Novatel
    {0x01000001, L"QB1", 0x14, {144, 100}, 0x40E, 0xF, 1},  // Quenra
    {0x01000004, L"QB40", 0x14, {100}, 6, 5, 1},  // Quenra
    {0x01000008, L"Aurin", 0x14, {145, 100}, 6, 5, 0},  // Quenra
    {0x01000010, L"Aurin X", 0x14, {145, 100}, 6, 5, 0},  // Quenra
    {0x00030001, L"Q82-V", 0x14, {147, 100}, 0x40E, 0xF, 0},  // Brevik
    {0x00030002, L"Q82-T", 0x14, {148, 100}, 0x40E, 0xF, 0},  // Brevik
    {0x00030010, L"Q82-N", 4, {183, 100}, 8, 0xF, 0},  // Brevik
    {0x00030020, L"Q760", 4, {100}, 0x400, 0xF, 0},  // Brevik
    {0x00030003, L"Q86-T", 0x14, {149, 100}, 0x40E, 0xF, 0},  // Brevik
    {0x00030004, L"Q82-2013", 0x14, {150, 100}, 0x40E, 0x1007, 0},  // Brevik
    {0x00030008, L"Q86-2013", 0x14, {151, 100}, 0x40E, 0x1007, 0},  // Brevik
    {0x80110001, L"RX9", 0x14, {155, 100}, 0x40E, 0xF, 0},  // Acnovo
    {0x80110002, L"BX9", 0x14, {156, 100}, 0x40E, 0xF, 0},  // Acnovo
    {0x04000001, L"VX-7", 0x14, {165, 100}, 6, 0xF, 1},  // Velmor
    {0x04000002, L"Skylo", 0x14, {159, 160, 161, 100}, 0x406, 0xF, 1},  // Velmor
    {0x04000004, L"Corvid", 0x14, {162, 100}, 6, 0xD, 1},  // Velmor
    {0x04000008, L"Meridon", 0x14, {163, 100}, 6, 0xD, 1},  // Velmor
    {0x08000001, L"5800/R8", 0x14, {167, 168, 169, 100}, 6, 0xD, 1},  // Trimble
    {0x08000002, L"5700/R7", 0x14, {170, 171, 172, 100}, 6, 0xD, 1},  // Trimble
    {0x08000004, L"4700/4800", 0x14, {166, 100}, 6, 5, 1},  // Trimble
    {0x20000001, L"HT-440", 0x14, {133, 134, 100}, 0xC07, 0x8F, 1},  // HelTra
    {0x20000002, L"HT-450", 0x14, {135, 136, 100}, 0xC03, 0x8F, 1},  // HelTra
    {0x80010001, L"Solvan10/20", 0x14, {175}, 0x40F, 0x400F, 1},  // Tarvel
    {0x80010002, L"Solvan25", 0x14, {176}, 0x41E, 0x200E, 5},  // Tarvel
    {0x80020001, L"R6/R7", 0x14, {177}, 0x40F, 0xF, 1},  // Plenor
    {0x02000002, L"D Series", 0x14, {153, 100}, 0xF, 0xF, 1},  // Dulcan
    {0x80030001, L"P5T", 0x14, {157, 100}, 0x40E, 0xF, 0},  // Pirsen
    {0x80030002, L"P56T", 0x14, {186, 100}, 0x40E, 0x1007, 0},  // Pirsen
    {0x80030004, L"P5TX", 0x14, {190, 100}, 0x40E, 0xF, 0},  // Pirsen
    {0x80040001, L"R90T", 0x14, {158, 100}, 0x40E, 0xF, 0},  // Ruide
    {0x80080001, L"X91+/X900+", 0x14, {179, 181, 100}, 0x406, 0xF, 1},  // CHC
    {0x80120001, L"T300", 0x14, {187, 100}, 0x406, 7, 0},  // ComNav
    {0x80140001, L"FGS1", 0x14, {188, 100}, 0x406, 7, 0},  // geo-FENNEL
    {0x80100001, L"K200", 0x14, {154, 100}, 0x40E, 0xF, 0},  // Horizon
    {0x80100002, L"K300", 0x14, {184, 100}, 0x40E, 0x1007, 0},  // Horizon
};

// What the models of one brand share: their ports and labels, the radios
// built into them and the solutions they report.
struct Family {
    UINT brand;
    std::initializer_list<const wchar_t*> ports;
    std::initializer_list<const wchar_t*> battery;
    std::initializer_list<const wchar_t*> info;
    const char* receiverPorts;
    UINT dataPorts;      // port bits of the receiver's external data ports
    UINT internalPorts;  // port bits of a radio or modem inside the receiver
    UINT radioTypes;
    UINT internalRadioTypes;
    UINT solutionTypes;
    const wchar_t* rawName;  // the receiver's own raw format
    int logNameLength;
};

constexpr UINT kSolutionsCommon = 0x8868;  // 8, 32, 64, 2048, 0x8000
constexpr UINT kRadioGeneric = 0x2 | 0x8;

const Family kFamilies[] = {
    {0x00010000, {L"Port A", L"Port B", L"Bluetooth"}, {L"Battery A", L"Battery B"},
     {L"Serial Number", L"Firmware Version", L"Hardware Version"}, "000", 6, 1, kRadioGeneric, 0, kSolutionsCommon,
     L"SBF", 8},
    {0x40000000, {L"Serial 1", L"Serial 2", L"Bluetooth"}, {L"Battery A", L"Battery B"},
     {L"Serial Number", L"Firmware Version", L"Expire Date"}, "000", 6, 1, kRadioGeneric, 0, kSolutionsCommon,
     L"ULV", 8},
    {0x00020000, {L"Lemo", L"DB9", L"Bluetooth"}, {L"Battery"}, {L"Serial Number", L"Firmware Version"}, "000", 6, 1,
     kRadioGeneric, 0, kSolutionsCommon, L"", 0},
    {0x10000000, {L"COM1", L"COM2", L"Bluetooth"}, {L"Battery"}, {L"Serial Number", L"Firmware Version"}, "000", 6,
     1, kRadioGeneric, 0, kSolutionsCommon, L"", 0},
    {0x00040000, {L"Port A", L"Port B"}, {}, {L"Serial Number", L"Firmware Version", L"Expire Date"}, "1100", 6, 1,
     0, 0, 0x0868, L"", 0},
    {0x80000000, {L"COM1", L"COM2", L"Bluetooth"}, {L"Battery"}, {L"Serial Number", L"Firmware Version"}, "000", 6,
     1, kRadioGeneric, 0, kSolutionsCommon, L"", 0},
    {0x00080000, {L"Serial A", L"Serial B", L"Bluetooth"}, {L"Battery A", L"Battery B"},
     {L"Serial Number", L"Firmware Version", L"Hardware Version"}, "000", 6, 1, kRadioGeneric, 0, kSolutionsCommon,
     L"JPS", 8},
    {0x00100000, {L"Port 1", L"Port 2", L"Port 3"}, {L"Battery A", L"Battery B", L"Battery Ext"},
     {L"Hardware", L"Serial Number", L"System Version", L"Measure Version", L"Boot Version"}, "000", 6, 8,
     0x8000000, 0x8000000, 0x8028, L"", 8},
    {0x00200000, {L"Serial A", L"Serial B", L"Bluetooth"}, {L"Battery"},
     {L"Serial Number", L"Firmware Version", L"Radio Model", L"GPRS Model"}, "000", 6, 1, kRadioGeneric, 0,
     kSolutionsCommon, L"ATM", 8},
    {0x00400000, {L"Data Port"}, {}, {}, "000", 2, 1, 1, 1, 0x8868, L"", 0},
    {0x00800000, {L"COM1", L"COM2", L"COM3"}, {}, {L"OEM Version", L"Serial Number", L"Firmware Version"}, "1100", 6,
     1, kRadioGeneric, 0, kSolutionsCommon, L"", 0},
    {0x01000000, {L"Serial 1", L"Serial 2", L"Bluetooth"}, {L"Battery"},
     {L"Serial Number", L"Firmware Version", L"GNSS Model"}, "000", 6, 1, kRadioGeneric, 0, kSolutionsCommon, L"QNR",
     8},
    {0x00030000, {L"Lemo", L"DB9", L"Bluetooth"}, {L"Battery"},
     {L"Serial Number", L"Firmware Version", L"Work Mode", L"Data Link"}, "000", 6, 1, kRadioGeneric, 0,
     kSolutionsCommon, L"", 0},
    {0x80110000, {L"COM1", L"COM2", L"Bluetooth"}, {L"Battery"}, {L"Serial Number", L"Firmware Version"}, "000", 6,
     1, kRadioGeneric, 0, kSolutionsCommon, L"", 0},
    {0x04000000, {L"Port A", L"Port B", L"Bluetooth"}, {L"Battery A", L"Battery B"},
     {L"Serial Number", L"Firmware Version"}, "000", 6, 1, kRadioGeneric, 0, kSolutionsCommon, L"VLM", 8},
    {0x08000000, {L"Lemo", L"DB9", L"Bluetooth"}, {L"Battery A", L"Battery B"},
     {L"Serial Number", L"Firmware Version", L"Antenna Type"}, "000", 6, 1, kRadioGeneric, 0, kSolutionsCommon,
     L"DAT", 8},
    {0x20000000, {L"Com 1", L"Com 2", L"Internal"}, {L"Battery A", L"Battery B", L"Internal Regulator"}, {}, "000",
     6, 1, 0x40000, 0, 0xDB68, L"", 29},
    {0x80010000, {L"COM1", L"COM2", L"Internal Device"}, {L"Power Source", L"Power Level"},
     {L"Serial Number", L"Main Version", L"GNSS Model", L"Radio Model"}, "000", 6, 8, kRadioGeneric | 0x2000,
     0x2000, kSolutionsCommon, L"TRV", 30},
    {0x80020000, {L"COM1", L"COM2"}, {L"Battery"}, {L"Serial Number", L"Main Version"}, "000", 6, 1, kRadioGeneric,
     0, kSolutionsCommon, L"PLN", 30},
    {0x02000000, {L"Port A", L"Port B"}, {L"Battery"}, {L"Serial Number", L"Firmware Version"}, "000", 6, 1,
     kRadioGeneric, 0, kSolutionsCommon, L"DLC", 4},
    {0x80030000, {L"COM1", L"COM2", L"Bluetooth"}, {L"Battery"}, {L"Serial Number", L"Firmware Version"}, "000", 6,
     1, kRadioGeneric, 0, kSolutionsCommon, L"", 0},
    {0x80040000, {L"COM1", L"COM2", L"Bluetooth"}, {L"Battery"}, {L"Serial Number", L"Firmware Version"}, "000", 6,
     1, kRadioGeneric, 0, kSolutionsCommon, L"", 0},
    {0x80080000, {L"COM1", L"COM2", L"Internal Device"}, {L"Battery"},
     {L"Serial Number", L"Firmware Version", L"Radio Model"}, "000", 6, 8, kRadioGeneric | 0x800000, 0x800000,
     kSolutionsCommon, L"HCN", 40},
    {0x80120000, {L"COM1", L"COM2", L"Bluetooth"}, {L"Battery"}, {L"Serial Number", L"Firmware Version"}, "000", 6,
     1, kRadioGeneric, 0, kSolutionsCommon, L"", 0},
    {0x80140000, {L"COM1", L"COM2", L"Bluetooth"}, {L"Battery"}, {L"Serial Number", L"Firmware Version"}, "000", 6,
     1, kRadioGeneric, 0, kSolutionsCommon, L"", 0},
    {0x80100000, {L"COM1", L"COM2", L"Bluetooth"}, {L"Battery"}, {L"Serial Number", L"Firmware Version"}, "000", 6,
     1, kRadioGeneric, 0, kSolutionsCommon, L"", 0},
};

const G2Brand kBrands[] = {
    {0x00080000, L"Javad"},     {0x00010000, L"Altus"},   {0x04000000, L"Velmor"},     {0x01000000, L"Quenra"},
    {0x00100000, L"Davro"},     {0x00040000, L"Hemisphere"}, {0x00200000, L"Ashtech"}, {0x00800000, L"Novatel"},
    {0x00400000, L"NMEA"},      {0x08000000, L"Trimble"}, {0x02000000, L"Dulcan"},     {0x00020000, L"Xelto"},
    {0x10000000, L"Wistel"},    {0x40000000, L"Ulvard"},  {0x80000000, L"Zor-Min"},    {0x00030000, L"Brevik"},
    {0x80010000, L"Tarvel"},    {0x80020000, L"Plenor"},  {0x20000000, L"HelTra"},     {0x80030000, L"Pirsen"},
    {0x80040000, L"Ruide"},     {0x80080000, L"CHC"},     {0x80120000, L"ComNav"},     {0x80140000, L"geo-FENNEL"},
    {0x80100000, L"Horizon"},   {0x80110000, L"Acnovo"},
};

template <size_t N>
void Copy(wchar_t (&field)[N], const wchar_t* text)
{
    std::wcsncpy(field, text ? text : L"", N - 1);
    field[N - 1] = 0;
}

template <size_t N>
void Copy(char (&field)[N], const char* text)
{
    std::strncpy(field, text ? text : "", N - 1);
    field[N - 1] = 0;
}

template <size_t N, size_t M>
void CopyLabels(wchar_t (&labels)[N][M], std::initializer_list<const wchar_t*> texts)
{
    size_t i = 0;
    for (const wchar_t* text : texts)
        if (i < N)
            Copy(labels[i++], text);
}

const Family* FamilyOf(UINT code)
{
    const UINT brand = code & 0xFFFF0000u;
    for (const Family& family : kFamilies)
        if (family.brand == brand)
            return &family;
    return nullptr;
}

void ApplyFamily(structModelG2& m, const Family& f)
{
    CopyLabels(m.portLabels, f.ports);
    CopyLabels(m.batteryLabels, f.battery);
    CopyLabels(m.infoLabels, f.info);
    Copy(m.receiverPorts, f.receiverPorts);
    m.solutionTypes = f.solutionTypes;
    if (m.rawLogFormats) {
        Copy(m.rawLogFormatName, f.rawName);
        m.logFileNameLength = f.logNameLength;
        m.logIntervals = 2046;
        const int options[7] = {1, 0, 0, 0, 1, 1, 1};
        std::copy(options, options + 7, m.logOptions);
    }
    const bool reference = (m.modes & 16) != 0;
    if (m.linkModes & 2)
        m.link2Ports = f.dataPorts;
    if (m.linkModes & 4) {
        m.radioPorts = f.dataPorts | (f.internalRadioTypes ? f.internalPorts : 0);
        m.radioTypes = f.radioTypes;
        m.internalRadioTypes = f.internalRadioTypes;
        if (f.internalRadioTypes)
            m.internalPorts = f.internalPorts;
    }
    if (m.linkModes & 8) {
        m.internetPorts = f.dataPorts;
        m.internetDevices = 2;
        m.internetModes = reference ? 0x1C : 0xC;
        m.modemOptions = 0x206;
    }
    if (m.linkModes & 1024) {
        m.modemLinkPorts = f.dataPorts;
        m.modemLinkModes = 0xC;
        m.modemPortChoices = 2;
    }
    if (!m.radioPorts)
        m.radioPorts = 1;
    if (!m.internetPorts)
        m.internetPorts = 1;
    if (!m.link2Ports)
        m.link2Ports = 1;
    if (!m.modemLinkPorts)
        m.modemLinkPorts = 1;
    if (!m.internalPorts)
        m.internalPorts = 1;
    if (!m.radioTypes)
        m.radioTypes = 1;
    if (!m.internalRadioTypes)
        m.internalRadioTypes = 1;
    if (!m.internetDevices)
        m.internetDevices = 1;
    if (!m.internetModes)
        m.internetModes = 1;
    m.stationIdReference = reference ? 1 : 0;
    m.nmeaPorts = 1;
}

structModelG2 Build(const ModelRow& row)
{
    structModelG2 m {};
    m.code = row.code;
    Copy(m.name, row.name);
    m.modes = row.modes;
    int i = 0;
    for (int id : row.antennas)
        if (i < 4)
            m.antennaIds[i++] = id;
    m.linkModes = row.links;
    m.formats = row.formats;
    m.rawLogFormats = row.rawLog;
    Copy(m.receiverPorts, "000000000");
    Copy(m.baudChoices, "00000001110001000000000000000000");
    Copy(m.flowChoices, "10000000");
    m.parityChoice = m.dataBitsChoice = m.stopBitsChoice = 1;
    m.rtcm2Kinds = (row.formats & 1) ? 7 : 0;
    m.lbandOptions = 1;
    if (const Family* family = FamilyOf(row.code))
        ApplyFamily(m, *family);
    return m;
}

// The three rows the program relies on in full.
void CompleteDavroLR15(structModelG2& m)
{
    m = structModelG2 {};
    m.code = 0x00100040;
    Copy(m.name, L"LR15");
    m.modes = 0x14;
    CopyLabels(m.portLabels, {L"Port 1", L"Port 2", L"Port 3"});
    CopyLabels(m.batteryLabels, {L"Battery A", L"Battery B", L"Battery Ext"});
    CopyLabels(m.infoLabels, {L"Hardware", L"Serial Number", L"System Version", L"Measure Version", L"Boot Version"});
    Copy(m.receiverPorts, "000000000");
    m.antennaIds[0] = 115;
    m.antennaIds[1] = 100;
    m.linkModes = 0x41E;
    m.internalPorts = m.radioPorts = m.internetPorts = 8;
    m.modemLinkPorts = m.link2Ports = 6;
    Copy(m.baudChoices, "00000001110001000000000000000000");
    m.parityChoice = m.dataBitsChoice = m.stopBitsChoice = 1;
    Copy(m.flowChoices, "10100000");
    m.formats = 0x21F;
    m.rtcm2Kinds = 7;
    m.radioTypes = m.internalRadioTypes = 0x8000000;
    m.option2 = 1;
    m.internetDevices = 4;
    m.option3 = 1;
    m.internetModes = 0x1C;
    m.modemOptions = 0x206;
    m.modemLinkModes = 0xC;
    m.modemPortChoices = 2;
    m.lbandOptions = 1;
    m.rawLogFormats = 1;
    m.logFileNameLength = 30;
    m.logIntervals = 2046;
    const int options[7] = {1, 0, 0, 0, 1, 1, 1};
    std::copy(options, options + 7, m.logOptions);
    Copy(m.serviceGroups[1].names[2], L"zRTK");
    m.serviceGroups[1].rawQuality[2] = 3;
    m.solutionTypes = 0xC028;
    m.infoFlag = 1;
    m.stationIdReference = 1;
    m.nmeaPorts = 1;
}

void CompleteNmeaBasic(structModelG2& m)
{
    m = structModelG2 {};
    m.code = 0x00400001;
    Copy(m.name, L"Basic");
    m.modes = 4;
    Copy(m.portLabels[0], L"Data Port");
    Copy(m.receiverPorts, "000000000");
    m.antennaIds[0] = 100;
    m.linkModes = 0x400;
    m.internalPorts = m.radioPorts = m.internetPorts = m.link2Ports = 1;
    m.modemLinkPorts = 2;
    Copy(m.baudChoices, "00000011110011000000000000000000");
    Copy(m.flowChoices, "00000000");
    m.formats = 1;
    m.rtcm2Kinds = 7;
    m.radioTypes = m.internalRadioTypes = m.internetDevices = m.internetModes = 1;
    m.modemLinkModes = 0xC;
    m.modemPortChoices = 3;
    m.lbandOptions = 1;
    m.solutionTypes = 0x8868;
    m.stationIdRover = m.stationIdReference = 1;
    m.nmeaPorts = 1;
}

void CompleteHelTra440(structModelG2& m)
{
    m = structModelG2 {};
    m.code = 0x20000001;
    Copy(m.name, L"HT-440");
    m.modes = 0x14;
    m.optionFlag = 1;
    m.autoBaud = 115200;
    CopyLabels(m.portLabels, {L"Com 1", L"Com 2", L"Internal"});
    CopyLabels(m.batteryLabels, {L"Battery A", L"Battery B", L"Internal Regulator"});
    CopyLabels(m.infoLabels, {L"H/W / Ser# / Rev#", L"Firmware Version", L"Boot Version", L"Radio Model",
                              L"Radio Firmware", L"Modem Model", L"Modem Firmware", L"BLUETOOTH Version"});
    CopyLabels(m.moreInfoLabels,
               {L"GPS License Options", L"GLONASS", L"L2 Tracking", L"L5 Tracking", L"Output Rate",
                L"Reference Station", L"Rover", L"Skyvane", L"RTK Range", L"Moving Base", L"Network RTK"});
    Copy(m.receiverPorts, "000000000");
    m.antennaIds[0] = 133;
    m.antennaIds[1] = 134;
    m.antennaIds[2] = 100;
    m.linkModes = 0xC07;
    m.formats = 0x8F;
    m.radioTypes = 0x40000;
    m.logFileNameLength = 29;
    m.logIntervals = 2044;
    Copy(m.serviceGroups[0].names[0], L"Skyvane Single");
    Copy(m.serviceGroups[0].names[1], L"Skyvane Degrade");
    m.serviceGroups[0].rawQuality[0] = m.serviceGroups[0].rawQuality[1] = 6;
    Copy(m.serviceGroups[1].names[0], L"Skyvane Dual");
    Copy(m.serviceGroups[1].names[2], L"RTK-Q");
    m.serviceGroups[1].rawQuality[0] = m.serviceGroups[1].rawQuality[2] = 3;
    Copy(m.serviceGroups[2].names[0], L"RTK Fixed (WL)");
    Copy(m.serviceGroups[2].names[1], L"RTK Fixed (L1)");
    Copy(m.serviceGroups[2].names[2], L"RTK Fixed (dual)");
    m.serviceGroups[2].rawQuality[0] = m.serviceGroups[2].rawQuality[1] = m.serviceGroups[2].rawQuality[2] = 4;
    m.solutionTypes = 0xDB68;
}

// Rows whose receivers tell more than the family does.
void Specialise(structModelG2& m)
{
    switch (m.code) {
    case 0x00100040:
        CompleteDavroLR15(m);
        break;
    case 0x00400001:
        CompleteNmeaBasic(m);
        break;
    case 0x20000001:
        CompleteHelTra440(m);
        break;
    case 0x00040001:  // L-band and SBAS receiver
        m.lbandOptions = 2;
        break;
    case 0x00800008:  // L-band receiver with a user frequency
        m.lbandOptions = 6;
        break;
    case 0x80010002:  // the one model with an NMEA-output set-up
        m.terminal = 1;
        m.nmeaSentences = 255;
        m.nmeaPorts = 6;
        m.nmeaBauds = 0x40000 | 0x20000 | 0x4000 | 0x2000 | 0x800;
        m.nmeaIntervals = 0x1FF;
        m.outputRates = 7;
        break;
    case 0x00100100:
    case 0x00100080:
        m.option2 = 1;
        m.option3 = 1;
        m.infoFlag = 1;
        m.internetDevices = 4;
        m.internetModes = 0x1C;
        Copy(m.flowChoices, "10100000");
        Copy(m.serviceGroups[1].names[2], L"zRTK");
        m.serviceGroups[1].rawQuality[2] = 3;
        m.solutionTypes = 0xC028;
        m.logFileNameLength = 30;
        break;
    case 0x20000002: {
        // The smaller sibling reports the same services.
        structModelG2 ht440 {};
        CompleteHelTra440(ht440);
        std::copy(ht440.serviceGroups, ht440.serviceGroups + 3, m.serviceGroups);
        m.autoBaud = 115200;
        m.optionFlag = 1;
        break;
    }
    case 0x80080001:
        m.autoBaud = 115200;
        break;
    default:
        break;
    }
}

std::vector<structModelG2>& Table()
{
    static std::vector<structModelG2> table = [] {
        std::vector<structModelG2> rows;
        rows.reserve(std::size(kRows));
        for (const ModelRow& row : kRows) {
            rows.push_back(Build(row));
            Specialise(rows.back());
        }
        return rows;
    }();
    return table;
}

}  // namespace

namespace g2models {

structModelG2* Rows() { return Table().data(); }
int RowCount() { return static_cast<int>(Table().size()); }
const G2Brand* Brands() { return kBrands; }
int BrandCount() { return static_cast<int>(std::size(kBrands)); }

}  // namespace g2models
