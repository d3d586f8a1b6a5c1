#include "app/gnss/G2CorrectionServer.h"

#include <cstdio>

#include <tinyxml2.h>

#include "app/core/SettingsXML.h"

namespace {

constexpr const char* kSection = "GNSS_Correction_Servers";

bool Matches(const G2CorrectionServer& server, int type) { return type == 0 || server.type == type; }

}  // namespace

int G2CorrectionServerList::CountOfType(int type) const
{
    int count = 0;
    for (const auto& server : m_servers)
        if (Matches(*server, type))
            ++count;
    return count;
}

G2CorrectionServer* G2CorrectionServerList::GetOfType(int index, int type) const
{
    if (index < 0)
        return nullptr;
    for (const auto& server : m_servers)
        if (Matches(*server, type) && index-- == 0)
            return server.get();
    return nullptr;
}

G2CorrectionServer* G2CorrectionServerList::AddCopy(const G2CorrectionServer& server)
{
    m_servers.push_back(std::make_unique<G2CorrectionServer>(server));
    return m_servers.back().get();
}

void G2CorrectionServerList::Remove(const G2CorrectionServer* server)
{
    if (!server)
        return;
    for (auto it = m_servers.begin(); it != m_servers.end(); ++it)
        if (it->get() == server) {
            m_servers.erase(it);
            return;
        }
}

void G2CorrectionServerList::Load(tinyxml2::XMLElement* root)
{
    tinyxml2::XMLElement* section = CSettingsXML::FindElement(root, kSection);
    if (!section)
        return;
    for (int n = 0;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "Server%02d", n);
        tinyxml2::XMLElement* element = CSettingsXML::FindElement(section, name);
        if (!element)
            return;
        G2CorrectionServer server;
        CSettingsXML::ReadInt(element, "Type", server.type);
        CSettingsXML::ReadString(element, "Description", server.description);
        CSettingsXML::ReadString(element, "Address", server.address);
        // A port outside 1 to 65535 would otherwise wrap to another port.
        int port = 0;
        if (CSettingsXML::ReadInt(element, "Port", port))
            server.port = port >= 1 && port <= 65535 ? static_cast<unsigned short>(port) : 0;
        CSettingsXML::ReadString(element, "Username", server.username);
        CSettingsXML::ReadString(element, "Password", server.password);
        CSettingsXML::ReadBool(element, "GGA", server.gga);
        AddCopy(server);
    }
}

int G2CorrectionServerList::Save(tinyxml2::XMLElement* root) const
{
    if (m_servers.empty() || !root)
        return 0;
    tinyxml2::XMLElement* section = CSettingsXML::AddElement(root, kSection);
    if (!section)
        return 0;
    for (size_t i = 0; i < m_servers.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Server%02zu", i);
        tinyxml2::XMLElement* element = CSettingsXML::AddElement(section, name);
        if (!element)
            continue;
        const G2CorrectionServer& s = *m_servers[i];
        CSettingsXML::WriteInt(element, "Type", s.type);
        CSettingsXML::WriteString(element, "Description", s.description);
        CSettingsXML::WriteString(element, "Address", s.address);
        CSettingsXML::WriteInt(element, "Port", s.port);
        CSettingsXML::WriteString(element, "Username", s.username);
        CSettingsXML::WriteString(element, "Password", s.password);
        CSettingsXML::WriteBool(element, "GGA", s.gga);
    }
    return static_cast<int>(m_servers.size());
}
