// The GNSS profiles in "Settings.xml": the element "GNSS_Profiles" with the
// remembered index of each mode and one "Profile%02d" per list entry.
#include <cstdio>

#include <tinyxml2.h>

#include "app/core/SettingsXML.h"
#include "app/gnss/GPSConfig.h"

using tinyxml2::XMLElement;

namespace {

using X = CSettingsXML;

// One walk over the element tree of a profile serves both directions, so the
// writer and the reader cannot drift apart. A reader leaves every field
// whose element is missing as it was.
struct Writer {
    // Creates the element, where the reader's Group only looks it up. Writer and Reader offer the
    // same method names without a common base class; the templates below accept either, and a
    // method missing from one of them shows up at compile time.
    XMLElement* Group(XMLElement* parent, const char* name) const { return X::AddElement(parent, name); }
    // The value is taken by non-const reference only because the reader needs it so; writing does
    // not change it.
    void Int(XMLElement* e, const char* key, int& v) const { X::WriteInt(e, key, v); }
    // Codes above the range of int are stored as negative numbers: 0x80030002 goes in as
    // -2147287038, and the reader's cast back to UINT gives the same code again.
    void Code(XMLElement* e, const char* key, UINT& v) const { X::WriteInt(e, key, static_cast<int>(v)); }
    void Port(XMLElement* e, const char* key, unsigned short& v) const { X::WriteInt(e, key, v); }
    void Byte(XMLElement* e, const char* key, BYTE& v) const { X::WriteInt(e, key, v); }
    void Baud(XMLElement* e, const char* key, DWORD& v) const { X::WriteInt(e, key, static_cast<int>(v)); }
    void Dbl(XMLElement* e, const char* key, double& v) const { X::WriteDouble(e, key, v); }
    void Bool(XMLElement* e, const char* key, int& v) const { X::WriteBool(e, key, v); }
    void Text(XMLElement* e, const char* key, CString& v) const { X::WriteString(e, key, v); }
    template <size_t N>
    void Chars(XMLElement* e, const char* key, char (&v)[N]) const
    {
        X::WriteChars(e, key, v);
    }
};

struct Reader {
    // Gives null for an element that is not there. The walk then skips the whole group, which is
    // how its fields keep their values.
    XMLElement* Group(XMLElement* parent, const char* name) const { return X::FindElement(parent, name); }
    void Int(XMLElement* e, const char* key, int& v) const { X::ReadInt(e, key, v); }
    void Code(XMLElement* e, const char* key, UINT& v) const
    {
        // The conversion goes through an int because the store reads only ints. The field is
        // assigned only if ReadInt reports a value.
        int n = static_cast<int>(v);
        if (X::ReadInt(e, key, n))
            v = static_cast<UINT>(n);
    }
    void Port(XMLElement* e, const char* key, unsigned short& v) const
    {
        // The field changes only if the element exists: 70000 in the file gives 0, while a missing
        // element leaves the port as it was.
        int n = 0;
        // A port outside 1 to 65535 is not set rather than some other port.
        if (X::ReadInt(e, key, n))
            v = n >= 1 && n <= 65535 ? static_cast<unsigned short>(n) : 0;
    }
    void Byte(XMLElement* e, const char* key, BYTE& v) const
    {
        // Read into an int first and then cut to eight bits, since the store cannot fill a BYTE
        // directly.
        int n = v;
        if (X::ReadInt(e, key, n))
            v = static_cast<BYTE>(n);
    }
    void Baud(XMLElement* e, const char* key, DWORD& v) const
    {
        // The same detour through int as for the codes, matching the cast the writer makes.
        int n = static_cast<int>(v);
        if (X::ReadInt(e, key, n))
            v = static_cast<DWORD>(n);
    }
    void Dbl(XMLElement* e, const char* key, double& v) const { X::ReadDouble(e, key, v); }
    void Bool(XMLElement* e, const char* key, int& v) const { X::ReadBool(e, key, v); }
    void Text(XMLElement* e, const char* key, CString& v) const { X::ReadString(e, key, v); }
    template <size_t N>
    void Chars(XMLElement* e, const char* key, char (&v)[N]) const
    {
        // The store cuts the text to the field's width.
        X::ReadChars(e, key, v, static_cast<int>(N));
    }
};

template <class IO>
void PortNumbers(const IO& io, XMLElement* e, PortSettings& port)
{
    // Serves both ports of a profile. The receiver port has an element of its own, while the
    // correction port's values lie directly inside "Correction", so the names used here must not
    // clash with the others in that group.
    io.Int(e, "Port", port.m_port);
    io.Baud(e, "Baud", port.m_baud);
    io.Byte(e, "Parity", port.m_parity);
    io.Byte(e, "DataBits", port.m_dataBits);
    io.Byte(e, "StopBits", port.m_stopBits);
    io.Int(e, "Flow", port.m_flowControl);
    // The serial device the port last reached (absent from older files).
    io.Text(e, "Device", port.m_device);
}

template <class IO>
void Tolerance(const IO& io, XMLElement* e, structToleranceG2& t)
{
    // The element names are the file format. Renaming one makes existing files lose that value
    // without any error, because the reader treats it as missing.
    io.Text(e, "Description", t.Description);
    io.Bool(e, "RealTime", t.RealTime);
    io.Int(e, "Observations", t.Observations);
    io.Int(e, "Solution", t.Solution);
    io.Int(e, "SVComputed", t.SVComputed);
    io.Int(e, "SVElevation", t.SVElevation);
    io.Dbl(e, "PDOP", t.PDOP);
    io.Dbl(e, "StdDevHorz", t.StdDevHorz);
    io.Dbl(e, "StdDevVert", t.StdDevVert);
    io.Dbl(e, "CorrectionAge", t.CorrectionAge);
    io.Bool(e, "PostProcess", t.PostProcess);
    io.Int(e, "PPUsage", t.PPUsage);
    io.Int(e, "PPTime4SV", t.PPTime4SV);
    io.Int(e, "PPTime5SV", t.PPTime5SV);
    io.Int(e, "PPTime6SV", t.PPTime6SV);
    io.Int(e, "PPTime7SV", t.PPTime7SV);
    io.Int(e, "PPTime8SV", t.PPTime8SV);
    io.Bool(e, "AutoStatistics", t.AutoStatistics);
    io.Bool(e, "AutoStore", t.AutoStore);
    io.Bool(e, "Override", t.Override);
}

template <class IO>
void Header(const IO& io, XMLElement* e, structProfileG2& p)
{
    // These values lie directly in the profile's element, not in a group of their own.
    io.Text(e, "Description", p.Description);
    io.Code(e, "Model", p.Model);
    io.Int(e, "Mode", p.Mode);
    io.Int(e, "PortID", p.PortID);
}

// The groups after the main port, whose Bluetooth texts the caller handles
// (the reader hands them to the device list).
template <class IO>
void Groups(const IO& io, XMLElement* e, structProfileG2& p)
{
    // A null group skips its block in both directions: when reading, the element is absent; when
    // writing, it could not be created. The other groups are handled all the same.
    if (XMLElement* g = io.Group(e, "Antenna")) {
        io.Int(g, "Model", p.Antenna.Model);
        io.Int(g, "ModelOffset", p.Antenna.ModelOffset);
        io.Dbl(g, "Height", p.Antenna.Height);
        io.Dbl(g, "User0APCL1", p.Antenna.User0APCL1);
        io.Text(g, "User0OffsetDesc", p.Antenna.User0OffsetDesc);
        io.Dbl(g, "User0OffsetHorz", p.Antenna.User0OffsetHorz);
        io.Dbl(g, "User0OffsetVert", p.Antenna.User0OffsetVert);
    }
    if (XMLElement* g = io.Group(e, "Tolerances")) {
        io.Int(g, "Selected_Tolerance", p.Tolerances.Selected_Tolerance);
        for (int i = 0; i < 3; ++i) {
            // The names count from Tolerance01 to Tolerance03 while the array counts from 0, and a
            // set missing from the file leaves its array element alone.
            char name[32];
            std::snprintf(name, sizeof name, "Tolerance%02d", i + 1);
            if (XMLElement* t = io.Group(g, name))
                Tolerance(io, t, p.Tolerances.Tolerance[i]);
        }
    }
    if (XMLElement* g = io.Group(e, "RawLogging")) {
        io.Chars(g, "Filename", p.RawLogging.Filename);
        io.Int(g, "Rate", p.RawLogging.Rate);
        io.Bool(g, "Active", p.RawLogging.Active);
    }
    if (XMLElement* g = io.Group(e, "AutoRecord")) {
        io.Bool(g, "Mode", p.AutoRecord.Mode);
        io.Dbl(g, "Distance", p.AutoRecord.Distance);
        io.Int(g, "Time", p.AutoRecord.Time);
    }
    if (XMLElement* g = io.Group(e, "Reference")) {
        io.Text(g, "Description", p.Reference.Description);
        io.Int(g, "ID", p.Reference.ID);
        io.Dbl(g, "Latitude", p.Reference.Latitude);
        io.Dbl(g, "Longitude", p.Reference.Longitude);
        io.Dbl(g, "Height", p.Reference.Height);
    }
    if (XMLElement* g = io.Group(e, "Correction")) {
        // Mode, message and network share this element with the port numbers, so "Port" here means
        // the correction port.
        io.Int(g, "Mode", p.Correction.Mode);
        PortNumbers(io, g, p.Correction.Port);
        io.Int(g, "Message", p.Correction.Message);
        io.Int(g, "MsgRTCM", p.Correction.MsgRTCM);
        io.Int(g, "Network", p.Correction.Network);
    }
    if (XMLElement* g = io.Group(e, "Radio")) {
        io.Int(g, "Model", p.Radio.Model);
        io.Int(g, "Channel", p.Radio.Channel);
        io.Dbl(g, "Frequency", p.Radio.Frequency);
        io.Int(g, "Rate", p.Radio.Rate);
        io.Int(g, "Protocol", p.Radio.Protocol);
        io.Int(g, "Power", p.Radio.Power);
    }
    // The modem group also contains the GSM data as an inner element.
    if (XMLElement* g = io.Group(e, "Mobile")) {
        auto& m = p.Mobile;
        io.Int(g, "Model", m.Model);
        io.Int(g, "ModelSubType", m.ModelSubType);
        io.Int(g, "Mode", m.Mode);
        io.Bool(g, "AntennaExt", m.AntennaExt);
        io.Chars(g, "DialNumber", m.DialNumber);
        io.Int(g, "DialDelay", m.DialDelay);
        io.Int(g, "DialRetry", m.DialRetry);
        io.Chars(g, "ATDial1", m.ATDial1);
        io.Chars(g, "ATDial2", m.ATDial2);
        io.Chars(g, "ATDial3", m.ATDial3);
        io.Chars(g, "ATDial4", m.ATDial4);
        io.Chars(g, "ATDial5", m.ATDial5);
        io.Chars(g, "ATDial", m.ATDial);
        io.Chars(g, "ATHangup", m.ATHangup);
        io.Chars(g, "ATEscape", m.ATEscape);
        // GSM is a separate member of the profile but is nested under "Mobile" in the file. A file
        // without "Mobile" therefore leaves the GSM fields untouched too.
        if (XMLElement* s = io.Group(g, "GSM")) {
            auto& gsm = p.GSM;
            io.Chars(s, "PIN", gsm.PIN);
            io.Chars(s, "PUK", gsm.PUK);
            io.Chars(s, "APN", gsm.APN);
            io.Chars(s, "Username", gsm.Username);
            io.Chars(s, "Password", gsm.Password);
            io.Int(s, "DataRate", gsm.DataRate);
            io.Int(s, "Protocol", gsm.Protocol);
            io.Int(s, "Element", gsm.Element);
            io.Int(s, "Band", gsm.Band);
        }
    }
    if (XMLElement* g = io.Group(e, "Internet")) {
        io.Int(g, "DataPort", p.Internet.DataPort);
        io.Int(g, "Mode", p.Internet.Mode);
    }
    // Caster data of this profile, with the port checked on reading by Reader::Port.
    if (XMLElement* g = io.Group(e, "NTRIP")) {
        auto& n = p.NTRIP;
        io.Chars(g, "Description", n.Description);
        io.Chars(g, "IPAddress", n.IPAddress);
        io.Port(g, "Port", n.Port);
        io.Chars(g, "Username", n.Username);
        io.Chars(g, "Password", n.Password);
        io.Chars(g, "CasterMountpoint", n.CasterMountpoint);
        io.Int(g, "CasterFormat", n.CasterFormat);
        io.Bool(g, "CasterNMEA", n.CasterNMEA);
    }
    // Much like the caster group, but a separate element, so equal names such as "Port" or
    // "Password" do not collide.
    if (XMLElement* g = io.Group(e, "Network")) {
        auto& n = p.Network;
        io.Chars(g, "Description", n.Description);
        io.Bool(g, "NMEA", n.NMEA);
        io.Chars(g, "IPAddress", n.IPAddress);
        io.Port(g, "Port", n.Port);
        io.Chars(g, "Username", n.Username);
        io.Chars(g, "Password", n.Password);
    }
    if (XMLElement* g = io.Group(e, "PPP")) {
        io.Chars(g, "IPAddress", p.PPP.IPAddress);
        io.Port(g, "Port", p.PPP.Port);
    }
    if (XMLElement* g = io.Group(e, "UlvardNet")) {
        io.Chars(g, "IPAddress", p.UlvardNet.IPAddress);
        io.Port(g, "Port", p.UlvardNet.Port);
        io.Chars(g, "BaseID", p.UlvardNet.BaseID);
    }
    // The element name contains a hyphen, which XML allows inside a name but not as its first
    // character.
    if (XMLElement* g = io.Group(e, "L-Band")) {
        auto& l = p.LBand;
        io.Dbl(g, "BeamFrequency", l.BeamFrequency);
        io.Int(g, "UserDefSatID", l.UserDefSatID);
        io.Dbl(g, "UserDefSatFreq", l.UserDefSatFreq);
        io.Int(g, "ChannelSelection", l.ChannelSelection);
        io.Bool(g, "SourceAutoSwitch", l.SourceAutoSwitch);
        io.Int(g, "SourceMP", l.SourceMP);
        io.Int(g, "DatumTransMode", l.DatumTransMode);
        io.Dbl(g, "DatumTransX", l.DatumTransX);
        io.Dbl(g, "DatumTransY", l.DatumTransY);
        io.Dbl(g, "DatumTransZ", l.DatumTransZ);
        io.Dbl(g, "DatumTransRx", l.DatumTransRx);
        io.Dbl(g, "DatumTransRy", l.DatumTransRy);
        io.Dbl(g, "DatumTransRz", l.DatumTransRz);
        io.Dbl(g, "DatumTransScale", l.DatumTransScale);
        // Unlike the old settings file, where only a year above 0 is taken over, the number is
        // read here as it stands.
        io.Int(g, "DatumRefYear", l.DatumRefYear);
        io.Dbl(g, "DatumTransXRate", l.DatumTransXRate);
        io.Dbl(g, "DatumTransYRate", l.DatumTransYRate);
        io.Dbl(g, "DatumTransZRate", l.DatumTransZRate);
        io.Dbl(g, "DatumTransRxRate", l.DatumTransRxRate);
        io.Dbl(g, "DatumTransRyRate", l.DatumTransRyRate);
        io.Dbl(g, "DatumTransRzRate", l.DatumTransRzRate);
        io.Dbl(g, "DatumTransScaleRate", l.DatumTransScaleRate);
    }
    if (XMLElement* g = io.Group(e, "OmniSTAR")) {
        io.Int(g, "Mode", p.OmniSTAR.Mode);
        // Twelve elements numbered from 01, with HPReferenceMask01 belonging to array element 0.
        for (int i = 0; i < 12; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "HPReferenceMask%02d", i + 1);
            io.Int(g, name, p.OmniSTAR.HPReferenceMask[i]);
        }
    }
}

// Used by both Save and Load, so the two cannot look for different sections.
constexpr const char* kSection = "GNSS_Profiles";

}  // namespace

// Writes the section in one pass over the profile list. The remembered indices come first, then
// one element per profile, each made up of the header values, the receiver port and the remaining
// groups.
void CGPSConfig::Save(XMLElement* parent)
{
    // Edits are made in the active profile, while the loop below writes the list. Without this
    // step the latest changes would be missing from the file.
    StoreActiveProfile();
    XMLElement* section = X::AddElement(parent, kSection);
    if (!section)
        return;
    // The three indices are written as they are, counting from 0; the old settings file counted
    // from 1.
    X::WriteInt(section, "Selected_Rover", m_selRover);
    X::WriteInt(section, "Selected_Reference", m_selReference);
    X::WriteInt(section, "Selected_Demo", m_selDemo);
    const Writer writer;
    // The element names start at Profile00. Load counts in the same way and stops at the first
    // missing number, so start value and format must agree in both methods.
    for (int i = 0; i < GetProfileCount(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Profile%02d", i);
        XMLElement* element = X::AddElement(section, name);
        if (!element)
            continue;
        // Non-const because the shared walk takes its fields by non-const reference; the writer
        // does not alter them.
        structProfileG2& p = *m_profiles[static_cast<size_t>(i)];
        Header(writer, element, p);
        // The port is written here and not in Groups because of its Bluetooth texts, which the two
        // directions treat differently: plain strings here, one SetBluetooth call in Load.
        if (XMLElement* port = X::AddElement(element, "Port")) {
            PortNumbers(writer, port, p.Port);
            X::WriteString(port, "BluetoothUserName", p.Port.m_btUserName);
            X::WriteString(port, "BluetoothName", p.Port.m_btName);
            X::WriteString(port, "BluetoothAddress", p.Port.m_btAddress);
            X::WriteString(port, "BluetoothPIN", p.Port.m_btPin);
            X::WriteString(port, "BluetoothParameter", p.Port.m_btParam);
        }
        Groups(writer, element, p);
    }
}

// Rebuilds the profile list from the section. Each profile is assembled in the active profile and
// then added, just as MigrateIni and SetDefaults do it.
void CGPSConfig::Load(XMLElement* parent, CBTDeviceCollection* devices)
{
    // Without the section the method returns before Clear, so the present profiles survive.
    XMLElement* section = X::FindElement(parent, kSection);
    if (!section)
        return;
    Clear();
    // Zero stands for an index whose element is missing, which points to the first list entry.
    int rover = 0, reference = 0, demo = 0;
    X::ReadInt(section, "Selected_Rover", rover);
    X::ReadInt(section, "Selected_Reference", reference);
    X::ReadInt(section, "Selected_Demo", demo);
    const Reader reader;
    // The loop has no fixed limit; it ends at the first number without an element. With Profile00
    // and Profile02 in the file only the first is read.
    for (int n = 0;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "Profile%02d", n);
        XMLElement* element = X::FindElement(section, name);
        if (!element)
            break;
        // Each profile is read onto fresh defaults: a profile that lacks an
        // element must not take it, passwords included, from the one before.
        ResetActiveProfile();
        Header(reader, element, m_active);
        Groups(reader, element, m_active);
        if (XMLElement* port = X::FindElement(element, "Port")) {
            PortNumbers(reader, port, m_active.Port);
            // The five texts are gathered in local strings because SetBluetooth takes them
            // together with the device collection. A text missing from the file is passed on as an
            // empty string.
            CString user, btName, address, pin, param;
            X::ReadString(port, "BluetoothUserName", user);
            X::ReadString(port, "BluetoothName", btName);
            X::ReadString(port, "BluetoothAddress", address);
            X::ReadString(port, "BluetoothPIN", pin);
            X::ReadString(port, "BluetoothParameter", param);
            m_active.Port.SetBluetooth(user, btName, address, pin, param, devices);
        }
        // Comes last in the turn, since the settings read above have to be in the active profile
        // by then.
        AddProfile(m_active.Description, m_active.Mode);
    }
    // The indices wait in local variables until the list is complete, so nothing Clear or
    // AddProfile does to the members can override what the file says.
    m_selRover = rover;
    m_selReference = reference;
    m_selDemo = demo;
}
