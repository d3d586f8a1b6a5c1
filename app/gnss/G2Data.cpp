/*
 * Fills, searches, resets and summarises the GNSS records, which are plain values with little
 * behaviour of their own. Lists append copies up to a fixed limit and silently drop the rest.
 * Their index lookups give null out of range and otherwise a pointer into the list's own vector,
 * which a later add or clear can leave dangling. Selections live as flags in the entries, so
 * selecting rewrites the flags and asking for the selection scans them. Only the memory figures of
 * the file lists take a lock; other access from several threads has to be serialised by the
 * caller.
 */
#include "app/gnss/G2Data.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "core/CString.h"

CString G2DataHardware::GetConstellationName(int system)
{
    switch (system) {
    case 2:
        return L"GPS";
    case 4:
        return L"GLONASS";
    case 8:
        return L"Galileo";
    case 16:
        return L"BDS";
    case 32:
        return L"SBAS";
    default:
        return L"Unknown";
    }
}

int G2DataSatelliteList::Assign(const G2DataSatelliteList& source, int keepHeader)
{
    if (&source == this)
        return GetCount();
    if (keepHeader == 1) {
        // Copies the satellites alone, so satellitesUsed, satellitesReported and the signal mask
        // may afterwards describe another epoch than the entries do.
        entries = source.entries;
    } else {
        *this = source;
    }
    return GetCount();
}

G2DataSatellite* G2DataSatelliteList::GetAt(int index)
{
    return index >= 0 && index < GetCount() ? &entries[static_cast<size_t>(index)] : nullptr;
}

const G2DataSatellite* G2DataSatelliteList::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? &entries[static_cast<size_t>(index)] : nullptr;
}

void G2DataSatelliteList::AddSatellite(const G2DataSatellite& satellite)
{
    if (GetCount() < kMaxSatellites)
        entries.push_back(satellite);
}

void G2DataSatelliteList::ClearUsed()
{
    for (G2DataSatellite& s : entries)
        s.used = 0;
}

void G2DataSatelliteList::SetUsed(int id, int value, int system)
{
    // The id must be in the form the entries hold now: after AssignSystemsFromIds a satellite
    // received as 70 is found as id 6, system 4. With system 1, id 6 would also match GPS
    // satellite 6.
    for (G2DataSatellite& s : entries)
        if (s.id == id && (system == 1 || s.system == system))
            s.used = value;
}

void G2DataSatelliteList::AssignSystemsFromIds()
{
    // Run this once on freshly received ids, because it rewrites them. A second run would take
    // GLONASS 65, by then 1, for GPS 1, and SBAS 120 for an id of no known system.
    for (G2DataSatellite& s : entries) {
        if (s.id >= 1 && s.id <= 32) {
            s.system = 2;
        } else if (s.id >= 33 && s.id <= 64) {
            // Moves 33..64 to 120..151, so 33 becomes 120.
            s.id += 87;
            s.system = 32;
        } else if (s.id >= 65 && s.id <= 96) {
            // Moves 65..96 to slots 1..32, the same numbers GPS uses; from here on only the system
            // code tells the two apart.
            s.id -= 64;
            s.system = 4;
        } else {
            s.system = 1;
        }
    }
}

int G2DataSatelliteList::Sort()
{
    // Entries equal in system and id keep their order of arrival. The codes are compared as
    // unsigned, so a negative one would sort after all the others.
    std::stable_sort(entries.begin(), entries.end(), [](const G2DataSatellite& a, const G2DataSatellite& b) {
        const auto sa = static_cast<unsigned>(a.system), sb = static_cast<unsigned>(b.system);
        return sa != sb ? sa < sb : a.id < b.id;
    });
    return GetCount();
}

void G2Data::ResetSolution()
{
    // Coordinates, deviations, time, vector and covariance keep their old values, so a reader has
    // to look at the solution type before using them.
    position.solutionType = 2;
    position.receiverSolutionCode = -1;
    satellites.pdop = satellites.hdop = satellites.vdop = 0.0;
    satellites.satellitesUsed = 0;
    satellites.satellitesReported = 0;
}

void G2Data::ForgetReceiverEpochs()
{
    valid = kLinkGone;
    position.Clear();
    // The signals the receiver tracks are its kind, not an epoch's: the
    // satellite list keeps its columns for the receiver's return.
    const int signals = satellites.signalMask;
    satellites.Clear();
    // Clear has just put the mask back to 1, so the saved one can only be restored after it.
    satellites.signalMask = signals;
    correction.Clear();
}

G2DataStatistics& G2Data::MakeStatistics(G2DataStatistics& out) const
{
    // Clearing first matters because out may be reused: the post-processing, timer and text fields
    // are not set below and would otherwise keep the values of an earlier point.
    out.Clear();
    out.observations = 1;
    out.position = position.position;
    out.antennaHeight = position.antennaHeight;
    out.antennaHeightKind = position.antennaHeightKind;
    out.vectorPresent = 1;
    std::copy(std::begin(position.vector), std::end(position.vector), out.vector);
    std::copy(std::begin(position.covariance), std::end(position.covariance), out.covariance);
    out.pdop = satellites.pdop;
    out.hdop = satellites.hdop;
    out.vdop = satellites.vdop;
    out.satellites = satellites.satellitesUsed;
    out.solutionType = static_cast<int>(position.solutionType);
    out.receiverSolutionCode = position.receiverSolutionCode;
    out.referenceId = correction.referenceStation;
    out.referencePosition = correction.referencePosition;
    out.correctionFormat = correction.format;
    out.realTime = 1;
    out.postProcessing = 0;
    // A single epoch starts and ends at the same time.
    out.startTime = position.time;
    out.endTime = position.time;
    return out;
}

int G2Data::ApplyCorrectionAgeLimit(int requiredType, double maxAge, int exemptFirst, int exemptSecond)
{
    // An age of -1, meaning none, never exceeds a limit of 0 or more, so missing corrections do
    // not lower the solution here.
    const int exceeded = correction.age > maxAge ? 1 : 0;
    // The result reports the age alone: it is 1 for corrections that are too old even where the
    // solution type is left as it is.
    if (!exceeded || position.solutionType == 2)
        return exceeded;
    if (requiredType != 32 && requiredType != 2048 && requiredType != 32768)
        return exceeded;
    const UINT type = position.solutionType;
    const bool firstService = type == 256 || type == 512 || type == 1024;
    const bool secondService =
        type == 4096 || type == 8192 || type == 16384 || type == 65536 || type == 131072 || type == 262144;
    // Each flag covers its own group only. With maxAge 10, age 12, required type 32 and solution
    // 512, exemptFirst 1 keeps 512, while exemptFirst 0 lowers it to 16; exemptSecond makes no
    // difference.
    if ((firstService && exemptFirst == 1) || (secondService && exemptSecond == 1))
        return exceeded;
    position.solutionType = 16;
    return exceeded;
}

namespace {

// "MutexForData": one lock for the memory figures of every file list.
std::timed_mutex& FileListMutex()
{
    // Built on the first call, which the language makes thread-safe, so lists used during static
    // initialisation find it ready.
    static std::timed_mutex mutex;
    return mutex;
}

constexpr auto kFileListWait = std::chrono::milliseconds(100);

}  // namespace

G2DataFile* G2DataFileList::GetAt(int index)
{
    return index >= 0 && index < GetCount() ? &m_files[static_cast<size_t>(index)] : nullptr;
}

void G2DataFileList::AddFile(const G2DataFile& file)
{
    if (GetCount() < kMaxFiles)
        m_files.push_back(file);
}

void G2DataFileList::SetCurrentFile(const CString& name)
{
    int matched = 0;
    for (G2DataFile& f : m_files) {
        f.current = f.name == name ? 1 : 0;
        matched += f.current;
    }
    // Either the flags or the kept name answer GetCurrentFile. If no file matches, the loop has
    // already cleared every flag, so the kept name is found; it stays in force when that file is
    // added later without its flag.
    if (matched && !name.IsEmpty())
        m_currentName.Empty();
    else
        m_currentName = name;
}

void G2DataFileList::GetCurrentFile(CString& out) const
{
    // Files can be added with their flag already set, so several may be current; searching from
    // the end lets the latest added win.
    for (auto it = m_files.rbegin(); it != m_files.rend(); ++it)
        if (it->current) {
            out = it->name;
            return;
        }
    out = m_currentName;
}

void G2DataFileList::SetMemorySize(int value)
{
    // If the lock is not obtained in time the new value is dropped without notice, and readers go
    // on seeing the previous one.
    std::unique_lock<std::timed_mutex> lock(FileListMutex(), kFileListWait);
    if (!lock)
        return;
    m_memorySize = value;
    m_memorySizeKnown = 1;
}

void G2DataFileList::SetMemoryFree(int value)
{
    std::unique_lock<std::timed_mutex> lock(FileListMutex(), kFileListWait);
    if (!lock)
        return;
    m_memoryFree = value;
    m_memoryFreeKnown = 1;
}

int G2DataFileList::GetMemorySize(int& out) const
{
    std::unique_lock<std::timed_mutex> lock(FileListMutex(), kFileListWait);
    // A result of 0 means either that no figure is known or that the lock was not obtained in
    // time; out is then untouched, so the caller must not read it as a figure.
    if (!lock || !m_memorySizeKnown)
        return 0;
    out = m_memorySize;
    return 1;
}

int G2DataFileList::GetMemoryFree(int& out) const
{
    std::unique_lock<std::timed_mutex> lock(FileListMutex(), kFileListWait);
    if (!lock || !m_memoryFreeKnown)
        return 0;
    out = m_memoryFree;
    return 1;
}

void G2DataFileList::ClearMemorySize()
{
    std::unique_lock<std::timed_mutex> lock(FileListMutex(), kFileListWait);
    // Only the known flag is reset; the old number remains but can't be read until a setter raises
    // the flag again.
    if (lock)
        m_memorySizeKnown = 0;
}

void G2DataFileList::ClearMemoryFree()
{
    std::unique_lock<std::timed_mutex> lock(FileListMutex(), kFileListWait);
    if (lock)
        m_memoryFreeKnown = 0;
}

void G2DataNTRIPMountpoint::DeriveFormatCode()
{
    // Works on a copy, so the format text keeps the spelling the caster sent.
    CString upper = format;
    upper.MakeUpper();
    auto has = [&upper](const wchar_t* text) { return upper.Find(text) >= 0; };
    // Each match overwrites the one before, so the order of the tests is their priority. A text
    // naming both CMR and RTCM 3 gives 4 and then 2, and ends as 2.
    int code = 0;
    if (has(L"RTCM 2") || has(L"RTCM2"))
        code = 1;
    if (has(L"CMR"))
        code = 4;
    if (has(L"DAVRO"))
        code = 16;
    // Has to follow the plain name, which these longer ones contain: the test above sets 16 and
    // this one raises it to 512.
    if (has(L"DAVRO4G") || has(L"DAVRO 4G"))
        code = 512;
    if (has(L"RTCM 3") || has(L"RTCM3"))
        code = 2;
    formatCode = code;
}

void G2DataNTRIPSourcetable::AddMountpoint(const G2DataNTRIPMountpoint& mountpoint)
{
    if (GetCount() >= kMaxMountpoints)
        return;
    m_entries.push_back(mountpoint);
    // Derived in the stored copy, so a formatCode set by the caller is overwritten.
    m_entries.back().DeriveFormatCode();
}

G2DataNTRIPMountpoint* G2DataNTRIPSourcetable::FindMountpoint(const char* name)
{
    if (!name)
        return nullptr;
    const CString wanted(name);
    for (G2DataNTRIPMountpoint& m : m_entries)
        if (m.mountpoint == wanted)
            return &m;
    return nullptr;
}

void G2DataNTRIPSourcetable::UpdateMountpoint(const G2DataNTRIPMountpoint& mountpoint)
{
    for (G2DataNTRIPMountpoint& m : m_entries)
        if (m.mountpoint == mountpoint.mountpoint) {
            // The whole entry is replaced, name bytes and format code included, hence the new
            // derivation. The loop goes on to further entries of that name; a name not in the
            // table adds nothing.
            m = mountpoint;
            m.DeriveFormatCode();
        }
}

G2DataNTRIPMountpoint* G2DataNTRIPSourcetable::GetAt(int index)
{
    return index >= 0 && index < GetCount() ? &m_entries[static_cast<size_t>(index)] : nullptr;
}

void G2DataLBandConfig::Clear()
{
    // The assignment below resets the whole object, so both settings have to be saved before it.
    const int kept = keptValue, choice = keptChoice;
    *this = G2DataLBandConfig();
    keptValue = kept;
    keptChoice = choice;
}

void G2DataLBandConfig::AddBeam(const G2DataLBandBeamConfig& beam)
{
    if (GetBeamCount() < kMaxBeams)
        m_beams.push_back(beam);
}

void G2DataLBandConfig::AddBeam(const CString& name, double frequency, int dataRate, const CString& beamText)
{
    AddBeam(G2DataLBandBeamConfig{name, frequency, dataRate, beamText});
}

G2DataLBandBeamConfig* G2DataLBandConfig::GetBeam(int index)
{
    return index >= 0 && index < GetBeamCount() ? &m_beams[static_cast<size_t>(index)] : nullptr;
}

void G2DataRadioChoiceList::Add(int code, const CString& name, int selected)
{
    // Adding an entry as selected does not deselect the earlier ones; Select does that.
    if (GetCount() < kMaxEntries)
        m_entries.push_back(G2DataRadioChoiceConfig{selected, code, name});
}

G2DataRadioChoiceConfig* G2DataRadioChoiceList::GetAt(int index)
{
    return index >= 0 && index < GetCount() ? &m_entries[static_cast<size_t>(index)] : nullptr;
}

int G2DataRadioChoiceList::Select(int code)
{
    if (m_entries.empty())
        return 0;
    int matched = 0;
    for (G2DataRadioChoiceConfig& e : m_entries) {
        // A code that is not in the list therefore clears the selection and returns 0.
        e.selected = e.code == code ? 1 : 0;
        matched |= e.selected;
    }
    return matched;
}

int G2DataRadioChoiceList::GetSelected(int none) const
{
    // Searches from the end, so of several entries added as selected the latest counts.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->selected)
            return it->code;
    return none;
}

void G2DataRadioConfig::Clear()
{
    const int kept = keptValue;
    std::vector<G2DataRadioDeviceConfig> devices;
    // Swapping moves the devices out without copying them; the reset then empties an already empty
    // list, and the second swap puts them back.
    devices.swap(m_devices);
    *this = G2DataRadioConfig();
    keptValue = kept;
    m_devices.swap(devices);
}

void G2DataRadioConfig::AddDevice(const G2DataRadioDeviceConfig& device)
{
    if (GetDeviceCount() < G2DataRadioChoiceList::kMaxEntries)
        m_devices.push_back(device);
}

G2DataRadioDeviceConfig* G2DataRadioConfig::GetDevice(int index)
{
    return index >= 0 && index < GetDeviceCount() ? &m_devices[static_cast<size_t>(index)] : nullptr;
}

namespace {

template <class Device>
int SelectByIndex(std::vector<Device>& list, int index)
{
    if (list.empty())
        return 0;
    // An index outside the list, such as -1 or 3 with three devices, matches none and so deselects
    // them all, with 0 as the result.
    for (size_t i = 0; i < list.size(); ++i)
        list[i].selected = static_cast<int>(i) == index ? 1 : 0;
    return index >= 0 && index < static_cast<int>(list.size()) ? 1 : 0;
}

template <class Device>
int FirstSelected(const std::vector<Device>& list)
{
    // Takes the first flagged device, where the channel and choice lists take the last, and gives
    // its position in the list, not its deviceNumber.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].selected)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

int G2DataRadioConfig::SelectDevice(int index) { return SelectByIndex(m_devices, index); }
int G2DataRadioConfig::GetSelectedDevice() const { return FirstSelected(m_devices); }

void G2DataRadioConfig::AddChannel(int number, const CString& name, double frequency, int selected)
{
    AddChannel(G2DataRadioChannelConfig{selected, number, name, frequency});
}

void G2DataRadioConfig::AddChannel(const G2DataRadioChannelConfig& channel)
{
    if (GetChannelCount() < kMaxChannels)
        m_channels.push_back(channel);
}

G2DataRadioChannelConfig* G2DataRadioConfig::GetChannel(int index)
{
    return index >= 0 && index < GetChannelCount() ? &m_channels[static_cast<size_t>(index)] : nullptr;
}

int G2DataRadioConfig::SelectChannel(int number)
{
    if (m_channels.empty())
        return 0;
    int matched = 0;
    for (G2DataRadioChannelConfig& c : m_channels) {
        // Channels sharing the number are all selected; an unknown number leaves none selected.
        c.selected = c.number == number ? 1 : 0;
        matched |= c.selected;
    }
    return matched;
}

int G2DataRadioConfig::GetSelectedChannel() const
{
    for (auto it = m_channels.rbegin(); it != m_channels.rend(); ++it)
        if (it->selected)
            return it->number;
    return -1;
}

double G2DataRadioConfig::GetSelectedChannelFrequency() const
{
    // Scans in the same direction as GetSelectedChannel, so number and frequency come from the
    // same channel. A result of 0.0 means that none is selected.
    for (auto it = m_channels.rbegin(); it != m_channels.rend(); ++it)
        if (it->selected)
            return it->frequency;
    return 0.0;
}

int G2DataRadioConfig::UpdateChannel(const G2DataRadioChannelConfig& channel)
{
    int matched = 0;
    for (G2DataRadioChannelConfig& c : m_channels)
        if (c.number == channel.number) {
            // Other channels keep their flags, so updating channel 1 as selected while channel 3
            // is selected leaves both marked, and the getters give whichever is later in the list.
            c.selected = channel.selected;
            c.frequency = channel.frequency;
            c.name = channel.name;
            matched = 1;
        }
    return matched;
}

void G2DataMobileConfig::AddDevice(const G2DataMobileDeviceConfig& device)
{
    if (GetCount() < G2DataRadioChoiceList::kMaxEntries)
        m_devices.push_back(device);
}

G2DataMobileDeviceConfig* G2DataMobileConfig::GetDevice(int index)
{
    return index >= 0 && index < GetCount() ? &m_devices[static_cast<size_t>(index)] : nullptr;
}

int G2DataMobileConfig::SelectDevice(int index) { return SelectByIndex(m_devices, index); }
int G2DataMobileConfig::GetSelectedDevice() const { return FirstSelected(m_devices); }
