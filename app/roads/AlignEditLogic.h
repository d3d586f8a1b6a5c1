// The horizontal alignment editor's work on the element list, kept apart
// from its dialog so it runs headless: the backup taken at opening and put
// back on Cancel, the rows with their running end stations, inserting a new
// element joined to the one before it, re-joining the elements behind an
// edited one, and deleting.
#pragma once

#include <vector>

class AlignmentKV;
class CoordGeomKV;
class Object;

class AlignEditLogic {
public:
    // Element type codes of the list.
    enum Kind { KindChain = 12, KindSpiral = 17, KindCurve = 18, KindLine = 19, KindIrregular = 20 };

    struct Row {
        Object* element;
        int kind;
        double length;      // job units; 0 without a value
        double endStation;  // equated, job units
    };

    AlignEditLogic() = default;
    AlignEditLogic(const AlignEditLogic&) = delete;
    AlignEditLogic& operator=(const AlignEditLogic&) = delete;
    // Drops an open backup without putting it back.
    ~AlignEditLogic();

    // Starts editing the alignment's first geometry group (made when it has
    // none) and takes the backup. 0 without an alignment.
    int Open(AlignmentKV* alignment);
    // OK keeps the list; Cancel puts back the list taken at opening. Either
    // ends the editing.
    void Finish(int ok);
    int IsOpen() const { return m_alignment != nullptr; }
    AlignmentKV* Alignment() const { return m_alignment; }
    // The alignment is being deleted (null: any): the editor lets go of it
    // without touching it.
    void ForgetAlignment(const AlignmentKV* alignment);

    // The rows as the grid shows them; gives each chain its start station
    // and the alignment its length.
    std::vector<Row> Rows();
    static int KindOf(const Object* element);

    // A new element of the kind behind the selected one taken as a whole (a
    // spiral, curve and spiral turning one corner count as one element),
    // appended when none or the last is selected, started where the element
    // before ends; it becomes the selected element. Null for an unknown kind.
    Object* Insert(int kind);
    // A spiral, a curve and a spiral one behind the other (first of them
    // selected at the end); false when there is no alignment.
    bool InsertSpiralCurveSpiral(Object** spiralIn, Object** curve, Object** spiralOut);
    // What an element editor hands back: the start-direction change
    // (degrees, new less old) and whether it changed. The elements behind
    // it follow; an element left without length goes.
    void OnElementEdited(Object* element, double directionChange, int changed);
    // The spiral-curve-spiral editor's end: a group cancelled or left
    // without length goes as a whole.
    void OnGroupEdited(Object* spiralIn, Object* curve, Object* spiralOut, int ok, double directionChange);
    // Removes and deletes the element at index (0-based); 0 when none.
    int Delete(int index);

    void Select(Object* element) { m_selected = element; }
    Object* Selected() const { return m_selected; }
    // 0-based position of the selected element; -1 when none.
    int SelectedIndex() const;

    // The setting "DynamicHorizontal": later elements turn with an edited
    // one.
    int dynamicHorizontal = 1;
    // 1: tangency repairs are shown to the surveyor.
    int reportRepairs = 1;

private:
    // Insert, behind the selected element or, with wholeElement, behind the
    // whole element it is part of.
    Object* InsertBehind(int kind, bool wholeElement);
    void Remove(Object* element);
    void CheckTangency();

    AlignmentKV* m_alignment = nullptr;
    CoordGeomKV* m_geometry = nullptr;
    CoordGeomKV* m_backup = nullptr;
    Object* m_selected = nullptr;
};
