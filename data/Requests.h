#pragma once

#include <QtGlobal>

namespace orvalis {

// glo:Request values: what a caller asks of the procedure it calls.
enum RequestCode : quint8 {
    NoRequest = 0,
    InsertRecord = 1,
    ChangeRecord = 2,
    DeleteRecord = 3,
    SelectRecord = 4,
    ViewRecord = 6,
};

// glo:Response values: how the called procedure ended.
enum ResponseCode : quint8 {
    RequestCompleted = 1,
    RequestCancelled = 2,
};

// The frame toolbar's buttons, by control number. The frame passes 3001 to 3013 to the active
// child window as accepted events; a form saves on the navigation ones and leaves the number in
// glo.NavRequest for its caller to move on with.
enum ToolbarButton : int {
    ToolInsert = 3001,
    ToolChange = 3002,
    ToolDelete = 3003,
    ToolSelect = 3004,
    ToolLast = 3005,  // the last page
    ToolFirst = 3006, // the first page
    ToolPageDown = 3007,
    ToolPageUp = 3008,
    ToolNext = 3009,     // the next record
    ToolPrevious = 3010, // the previous record
    ToolLocate = 3011,
    ToolHistory = 3012,
    ToolHelp = 3013,
    ToolCut = 3014,
    ToolCopy = 3015,
    ToolPaste = 3016,
    ToolPrompt = 3017, // the toolbar's prompt text
};

// The buttons after which a form's caller moves on: insert another, or go to another record.
constexpr bool isNavigationButton(int control) {
    return control == ToolInsert || (control >= ToolLast && control <= ToolPrevious);
}

} // namespace orvalis
