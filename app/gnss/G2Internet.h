// The internet correction transport of a receiver driver: NTRIP caster and
// TCP server corrections forwarded to the receiver. This file holds the part
// the driver base uses: the pause of forwarding while the driver talks to
// the receiver's own modem, the STR record of a source table and the GGA
// sentence uploaded to casters.
#pragma once

#include <atomic>
#include <cstddef>

#include "core/CString.h"

class G2Base;
class G2DataNTRIPMountpoint;

class G2Internet {
public:
    // Room every sentence and request builder writes into, bytes.
    static constexpr size_t kBufferSize = 1000;

    void SetOwner(G2Base* owner) { m_owner = owner; }
    G2Base* GetOwner() const { return m_owner; }

    // 1 pauses the forwarding of corrections to the receiver, 0 resumes it.
    void SetPaused(int paused) { m_paused.store(paused ? 1 : 0); }
    int IsPaused() const { return m_paused.load(); }
    // 1 while a caster or server socket is open.
    int IsConnected() const { return m_socket.load() >= 0 ? 1 : 0; }

    // One "STR;" line into out (fields numbered as the NTRIP standard does;
    // a missing field leaves out's value). 1 when the mount point and the
    // format are present.
    static int ParseSourcetableRecord(const char* line, G2DataNTRIPMountpoint& out);
    // The GGA sentence uploaded to a caster, with checksum and CR LF, into
    // out (kBufferSize bytes): latitude and longitude in degrees, height the
    // ellipsoidal height in metres, the solution-type code, the correction
    // age in seconds (-1 none) and the reference station's identifier.
    static void BuildGGA(double latitude, double longitude, double height, int solutionType, double age,
                         const CString& station, char* out);
    // Appends "*hh" and CR LF to the zero-ended sentence in buffer (size
    // bytes); nothing when it would not fit.
    static void AddNmeaChecksum(char* buffer, size_t size);

private:
    G2Base* m_owner = nullptr;
    std::atomic<int> m_paused{0};
    std::atomic<int> m_socket{-1};
};
