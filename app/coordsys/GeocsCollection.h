// A list of coordinate systems held by name, each one the dictionaries can
// set up, with the writing and reading of user coordinate-system files
// (".csmap").
#pragma once

#include <vector>

#include "core/CString.h"

class CGeoCoordSys;

class CGeocsCollection {
public:
    CGeocsCollection();
    virtual ~CGeocsCollection();
    CGeocsCollection(const CGeocsCollection&) = delete;
    CGeocsCollection& operator=(const CGeocsCollection&) = delete;

    int GetCount() const { return static_cast<int>(m_systems.size()); }
    // Still owned by the collection; null for an index out of range.
    CGeoCoordSys* GetAt(int index) const;
    // Index of the first system of that name (letter case ignored), or -1.
    int Find(const CString& name) const;
    // true when the name is in the collection afterwards, false when the
    // dictionaries cannot set it up.
    bool Add(const CString& name);
    // Adds each name; those that fail go to failures when given. 1 when all
    // were added.
    int AddNames(const std::vector<CString>& names, std::vector<CString>* failures);
    // The system takes index's place (the old one is deleted); ownership
    // passes to the collection. 0 when there is no system at index (the new
    // one is then not taken).
    int ReplaceAt(int index, CGeoCoordSys* system);
    // Removes and deletes the system at index; with deleteRequest 1 a system
    // the dictionaries can set up is remembered among the removed names, to
    // be deleted from the dictionaries later. false for a bad index.
    bool RemoveAt(int index, int deleteRequest);
    // The removed names appended to names, none twice; 1.
    int GetRemovedNames(std::vector<CString>& names) const;
    void DeleteAll();

    // names: emptied, then the user-defined systems that can be set up.
    // 1 when there is any.
    static int ListUserSystems(std::vector<CString>& names);
    // The collection's user-defined systems into a new file at path: the
    // number written, -1 when the file cannot be created.
    int WriteUserFile(const CString& path);
    // The systems of the file at path into the dictionaries; a system whose
    // key is already there is replaced only when the user agrees, asked once
    // per system until the user ticks not to be asked again (doNotAsk 1:
    // never asked, replaced). The number added, -1 when the file cannot be
    // opened or is empty.
    int ReadUserFile(const CString& path, int doNotAsk);
    // The keys of the last ReadUserFile's systems that were refused: a
    // definition the check finds fault with, or one the dictionaries would
    // not store.
    const std::vector<CString>& GetRefused() const { return m_refused; }

protected:
    // Asks whether the system of key, already in the dictionaries, is to be
    // replaced: 1 yes, 0 no; doNotAsk takes the option box's state.
    virtual int AskReplace(const CString& key, int& doNotAsk);

private:
    std::vector<CGeoCoordSys*> m_systems;
    CString m_dictionaryFolder;
    std::vector<CString> m_removedNames;
    std::vector<CString> m_refused;
};
