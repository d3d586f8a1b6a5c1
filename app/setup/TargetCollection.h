// Prism targets: one target (name, make group, type, height, EDM mode, prism
// kind, the instrument's prism code, prism constant) and the target library
// with the current foresight and backsight choice, kept in the
// "TargetCollection" section of "Settings.xml".
#pragma once

#include <vector>

#include "app/core/SettingsXML.h"
#include "core/CString.h"

class CProfileT2;
class T2;

class CTarget {
public:
    // Types.
    static constexpr int kPrism = 0;
    static constexpr int kReflectorless = 1;
    static constexpr int kTape = 2;
    // The prism kind of a user's own target.
    static constexpr int kKindUserDefined = 4;
    // Define of a reflectorless target: no prism is selected on the instrument.
    static constexpr int kDefineNoPrism = 13;
    // Stored prism constants are in the convention where the maker's round
    // prism is 0.0 mm; the absolute constant is the stored one less this.
    static constexpr double kConstantOffset = 34.4;  // millimetres

    CTarget() = default;
    CTarget(const CString& name, int type, int kind, int define, double prismConstant, int manufacturer);
    virtual ~CTarget() = default;

    CString GetName() const { return m_name; }
    int GetManufacturer() const { return m_manufacturer; }
    int GetType() const { return m_type; }
    double GetHeight() const { return m_height; }
    void SetHeight(double metres) { m_height = metres; }
    int GetEdmMode() const { return m_edmMode; }
    int GetPrismKind() const { return m_icon; }
    int GetDefine() const { return m_define; }
    void SetDefine(int define) { m_define = define; }
    double GetPrismConstant() const { return m_prismConstant; }
    void SetPrismConstant(double mm) { m_prismConstant = mm; }

    // 1 stored; 0 and unchanged when out of range.
    int SetType(int type);            // 0..2
    int SetPrismKind(int kind);       // 0..9
    int SetManufacturer(int group);   // 0..4

    // Trims name and stores it when it passes the checks: not empty, at most
    // maxLength characters (0: any), none of ,.*?\/:"'<>|, and, when both
    // flags are 1, no target of the application's library of exactly that
    // name. 0 and the reason in errorOut (may be null) when refused.
    int SetName(const CString& name, CString* errorOut, int flagA, int flagB, int maxLength);

    // Stores the index and records it as the driver's current EDM mode
    // without telling the instrument. 1.
    int SetEdmMode(int index);
    // The first of the driver's EDM modes that suits the type (prism: neither
    // reflectorless nor tape), else the index of the first unnamed mode.
    int FindEdmMode() const;
    // Keeps a stored mode that suits the type; else chooses one with
    // FindEdmMode and records it. 1.
    int ValidateEdmMode();

    // Not editable nor deletable in the list: make groups 1 to 3 and the
    // two default targets.
    int IsBuiltIn() const;
    // The instrument's reflector code: prism 1, tape 2, reflectorless 0.
    int GetReflectorType() const;
    // The absolute constant (millimetres): stored less 34.4.
    double GetPrismConstantOffset() const { return m_prismConstant - kConstantOffset; }
    void SetPrismConstantOffset(double mm) { m_prismConstant = mm + kConstantOffset; }
    // True when the target belongs to make group (0 to 4).
    bool BelongsToMake(int group) const;

    static CString GetTypeName(int type);
    static CString GetPrismKindName(int kind);
    // The driver of the program (null without an application).
    static T2* GetDriver();
    // Whether the driver's EDM mode index suits a target of type.
    static bool EdmModeSuitsType(const T2& driver, int index, int type);

    CString m_name;
    int m_manufacturer = 0;     // make group 0..4
    int m_type = kPrism;        // 0 prism, 1 reflectorless, 2 tape
    double m_height = 0.0;      // metres
    int m_edmMode = -1;         // EDM mode index, -1 none
    int m_icon = kKindUserDefined;  // prism kind 0..9, "Icon" in the file
    int m_define = 9;
    double m_prismConstant = 0.0;   // millimetres, stored convention
};

class CTargetCollection : public CSettingsCollection {
public:
    static constexpr int kBacksight = 0;
    static constexpr int kForesight = 1;
    // Built-in targets: 2 defaults and the lists of make groups 1 to 4.
    static constexpr int kBuiltInCount = 31;

    explicit CTargetCollection(CSettingsXML* owner = nullptr) : CSettingsCollection(owner) {}

    int GetCount() const { return static_cast<int>(m_targets.size()); }
    // Null only for an empty library; an index outside it gives the first.
    CTarget* GetAt(int index);
    const CTarget* GetAt(int index) const;
    // The first target of that name in any letter case, else null.
    CTarget* FindByName(const CString& name);
    // Appends a copy; 0 when none is given or a target of exactly that name
    // and the same make group is listed.
    int Add(const CTarget* target);
    int SetAt(int index, const CTarget& target);
    int RemoveAt(int index);
    void RemoveAll() { m_targets.clear(); }
    // Every target and both current indexes.
    void Assign(const CTargetCollection& other);
    // The target of the foresight (side 1) or backsight (any other) index;
    // validate 1 checks its EDM mode.
    CTarget* GetCurrentTarget(int side, int validate = 0);
    const CTarget* GetCurrentTarget(int side) const;
    // Kind of that target, 1 without one.
    int GetCurrentPrismKind(int side) const;
    int GetCurrentIndex(int side) const { return side == kForesight ? m_foresight : m_backsight; }
    void SetBacksightIndex(int index) { m_backsight = index; }
    void SetForesightIndex(int index) { m_foresight = index; }
    // fromDriver 1: the driver's defaults (manual instrument), else the
    // profile's.
    void LoadCurrentIndexes(const CProfileT2& profile, int fromDriver = 0);
    void SaveCurrentIndexes(CProfileT2& profile, int toDriver = 0) const;
    // Index of the n-th (from 0) target of the group, -1 when fewer.
    int FindNthTargetOfMake(int n, int group) const;
    // Index of the number-th (from 0) target that suits the instrument's
    // link type (the make group of T2::GetOnboardLinkType), -1 when fewer:
    // the target a target key chooses.
    int FindTargetIndex(int number, int linkType) const { return FindNthTargetOfMake(number, linkType); }
    // Index of the group's first target (group 0: the first of make 0), 0
    // when none.
    int FirstTargetOfMake(int group) const;
    // Moves current targets of another make to the group's first and checks
    // their EDM modes; 0 for an empty library.
    int MatchCurrentTargetsToMake(int group);
    // The first target of that type and make group becomes the current one
    // of the side with that height (metres) and its first suitable EDM mode;
    // 0 when there is none.
    int SelectTargetByTypeAndMake(int side, int type, int manufacturer, double height);
    void AddBuiltInTargets();

    // The "TargetCollection" section.
    int Save(tinyxml2::XMLElement* parent);
    int Load(tinyxml2::XMLElement* element, double version);
    int SaveXml(tinyxml2::XMLElement* root) override { return Save(root); }
    int LoadXml(tinyxml2::XMLElement* element, double version) override { return Load(element, version); }

    // Icon resource of a prism kind; secondSet: the instrument bar's set.
    static UINT GetPrismKindIcon(int kind, int secondSet);

private:
    // The height and EDM mode a file keeps for the built-in target of that
    // name and make group (its definition comes from the lists).
    void KeepSurveyorValues(tinyxml2::XMLElement* element, const CString& name, int group);

    std::vector<CTarget> m_targets;
    int m_foresight = 0;
    int m_backsight = 0;
};
