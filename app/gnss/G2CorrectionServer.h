// The user's address book of internet correction sources: NTRIP casters and
// plain network (TCP) servers, kept in "Settings.xml".
#pragma once

#include <memory>
#include <vector>

#include "core/CString.h"

namespace tinyxml2 {
class XMLElement;
}

class G2CorrectionServer {
public:
    enum { TypeNtrip = 1, TypeNetwork = 2 };

    G2CorrectionServer() = default;
    virtual ~G2CorrectionServer() = default;

    int type = 0;
    CString description;
    CString address;  // host name or address as typed
    unsigned short port = 0;  // 0: not set
    CString username;
    CString password;
    int gga = 0;  // 1: the rover's position is sent as a GGA sentence
    // Kept in memory only, from the migration of old settings.
    CString mountpoint;
    int messageFormat = 0;
};

class G2CorrectionServerList {
public:
    G2CorrectionServerList() = default;
    virtual ~G2CorrectionServerList() { RemoveAll(); }
    G2CorrectionServerList(const G2CorrectionServerList&) = delete;
    G2CorrectionServerList& operator=(const G2CorrectionServerList&) = delete;

    void RemoveAll() { m_servers.clear(); }
    int GetCount() const { return static_cast<int>(m_servers.size()); }
    // The servers of that type (0: all).
    int CountOfType(int type) const;
    // The index-th server (from 0) among those of that type (0: all); null
    // when there is none.
    G2CorrectionServer* GetOfType(int index, int type) const;
    // Appends a copy of server; the caller keeps server.
    G2CorrectionServer* AddCopy(const G2CorrectionServer& server);
    // Removes and deletes that server; nothing for one not in the list.
    void Remove(const G2CorrectionServer* server);

    // Appends the servers of root's "GNSS_Correction_Servers" up to the first
    // gap in their numbering.
    void Load(tinyxml2::XMLElement* root);
    // Writes the section under root (none for an empty list); the count.
    int Save(tinyxml2::XMLElement* root) const;

private:
    std::vector<std::unique_ptr<G2CorrectionServer>> m_servers;
};
