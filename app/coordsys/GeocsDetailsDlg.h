// The coordinate-system details dialog: a definition shown as a property
// tree (ellipsoid, datum, projection) and, for user-defined systems, typed
// in and stored. CGeocsField is one value of it, shown and read by kind.
#pragma once

#include <memory>
#include <vector>

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "kits/COptionTree.h"
#include "ui/CEditEx.h"

class CGeoCoordSys;

class CGeocsField {
public:
    CGeocsField() = default;
    virtual ~CGeocsField() = default;

    // kind: 0 angle, 1 length, 2 number, 3 longitude, 4 latitude (angles in
    // radians), 5 whole number, 6 flattening (f, shown as 1/f), 7 arc
    // seconds.
    void Init(int id, const CString& label, int kind);
    void SetValue(double value);
    int IsSet() const { return m_set; }
    double GetValue() const { return m_value; }
    int GetId() const { return m_id; }
    int GetKind() const { return m_kind; }
    CString GetLabel() const { return m_label; }
    // role 1 equatorial, 2 polar radius feeding the flattening field.
    void SetLink(int role, CGeocsField* flattening);
    CString Format() const;
    // Typed text by kind: 1 handled, 0 for a kind this does not know, -1
    // refused (the whole text does not read as the kind: *refusal says why,
    // the value in force stays and the text is kept as the refused entry).
    // An empty text clears the value; longitudes and latitudes take a
    // hemisphere letter, "S" and "W" making them negative.
    int SetFromText(const CString& text, CString* refusal = nullptr);
    // The text last refused and not yet replaced by one that reads (empty
    // when none).
    const CString& GetRefusedText() const { return m_refused; }
    // On the flattening field: a radius changed.
    void UpdateFromAxis(int role, double radius);

    COptionTreeItem* GetItem() const { return m_item; }
    void SetItem(COptionTreeItem* item) { m_item = item; }

private:
    COptionTreeItem* m_item = nullptr;
    int m_id = 0;
    double m_value = 0.0;
    CString m_label;
    int m_kind = 0;
    int m_set = 0;
    int m_linkRole = 0;
    CGeocsField* m_linked = nullptr;
    CString m_refused;
    double m_equatorial = 0.0;
    double m_polar = 0.0;
    int m_equatorialPresent = 0;
    int m_polarPresent = 0;
};

class CGeocsDetailsDlg : public CXGDialog {
    DECLARE_DYNAMIC(CGeocsDetailsDlg)
public:
    enum { IDD = 467, IDD_LANDSCAPE = 468 };
    enum : int { IDC_KEY = 744, IDC_DESCRIPTION = 747, IDC_TREE = 2578 };
    using Fields = std::vector<std::unique_ptr<CGeocsField>>;
    enum Section { SectionEllipsoid, SectionDatum, SectionProjection };

    explicit CGeocsDetailsDlg(CWnd* parent = nullptr);
    ~CGeocsDetailsDlg() override;

    // The definition to show (null: a new system); readOnly 1 only views.
    void Load(CGeoCoordSys* definition, int readOnly);
    void SetCopy(int copy) { m_copy = copy; }
    // The definition stored on OK (the caller takes it), null when none.
    CGeoCoordSys* GetResult() { return m_result.release(); }
    int IsStored() const { return m_stored; }
    // 1 when OK may write the dictionaries: an editable dialog, or a user-
    // defined source.
    int CanStore() const;
    int IsReadOnly() const { return m_readOnly; }

    // Usable without a window: the typed key and description, the chosen
    // projection and technique (their fields rebuilt from the source's
    // lists), the fields of a section.
    void SetKey(const CString& key) { m_key = key; }
    void SetDescription(const CString& description) { m_description = description; }
    void SetProjection(int code);
    void SetDatumTechnique(int technique);
    int GetProjection() const { return m_projection; }
    int GetDatumTechnique() const { return m_datumTechnique; }
    Fields& GetFields(Section section);
    CGeocsField* FindField(int id);
    // A typed text into a field as the tree hands it over: 1 taken, -1
    // refused with *refusal saying why (see CGeocsField::SetFromText).
    static int ApplyText(CGeocsField& field, const CString& text, CString* refusal = nullptr);
    // The ellipsoid, datum and projection fields of the source (or empty).
    void BuildFields();
    // The first problem of the entries (text, the id of its field), or 1.
    int CheckFields(CString& text, int& code);
    // A new user definition from the entries, checked: 1 with the result
    // held, else 0 with the first problem's text and field id.
    int BuildDefinition(CString& text, int& code);

    BOOL OnInitDialog() override;
    void OnOK() override;
    virtual int ReadControls();
    virtual void WriteControls();
    COptionTree& GetTree() { return m_tree; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTreeNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnPaint();
    afx_msg LRESULT OnProjectionChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDatumTechniqueChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void BuildTree();
    void InsertTree();
    void FillSection(Section section, int build);
    void InsertFieldItems(COptionTreeItem* section, Fields& fields);
    void LinkEllipsoid();
    void FocusField(int code);

    COptionTree m_tree;
    COptionTreeItem* m_ellipsoidSection = nullptr;
    COptionTreeItem* m_datumSection = nullptr;
    COptionTreeItem* m_projectionSection = nullptr;
    COptionTreeItemComboBox* m_datumChoice = nullptr;
    COptionTreeItemComboBox* m_projectionChoice = nullptr;
    int m_datumTechnique = -1;
    int m_projection = -1;
    int m_layoutPending = 1;
    int m_readOnly = 0;
    CGeoCoordSys* m_source = nullptr;
    std::unique_ptr<CGeoCoordSys> m_result;
    CEditEx m_editKey, m_editDescription;
    int m_copy = 0;
    Fields m_projectionFields, m_datumFields, m_ellipsoidFields;
    CString m_key, m_description;
    int m_stored = 0;
};
