// Typed distances, stations, directions and angles read through the
// expression reader, with the user told when a text cannot be read.
#include "app/core/ParseEngine.h"
#include "app/core/SurveyUtility.h"
#include "core/msgbox.h"
#include "ui/CLoadStr.h"

namespace {

// Common exit for both readers below when the engine rejects a text. An empty text brings up no
// box, yet error still receives the message. The 0.0 returned looks the same as a typed zero, and
// error is written only here, so a caller that must tell the two apart has to pass in an empty
// error.
double Failed(const CString& text, const CString& message, UINT title, int showMessage, CString* error) {
    if (showMessage == 1 && !text.IsEmpty()) {
        const CLoadStr caption(title);
        MessageBox(nullptr, message, caption, MB_OK | MB_ICONEXCLAMATION);
    }
    if (error)
        *error = message;
    return 0.0;
}

}  // namespace

double CSurveyUtility::EvalDistanceInput(const CString& text, int inputUnit, int outputUnit, int showMessage,
                                         CString* error, int pointPairs, int operators) const {
    CParseEngine engine(*this);
    double value = 0.0;
    CString message;
    if (engine.EvaluateDistance(text, &value, &message, inputUnit, outputUnit, pointPairs, operators))
        return value;
    return Failed(text, message, 15594, showMessage, error);
}

double CSurveyUtility::EvalDirectionInput(const CString& text, int inputUnit, int outputUnit, int showMessage,
                                          CString* error, int pointPairs, int operators, int noBearing) const {
    CParseEngine engine(*this);
    double value = 0.0;
    CString message;
    // Taken from the open project's setting, not the default one; only reference 2, quadrant
    // bearings, turns it on. noBearing travels separately, so the engine receives both.
    const int bearing = GetDirection(0) == 2 ? 1 : 0;
    if (engine.EvaluateDirection(text, &value, &message, inputUnit, outputUnit, bearing, pointPairs, operators,
                                 noBearing))
        return value;
    return Failed(text, message, 15595, showMessage, error);
}
