#pragma once
// Choosing the origin or the destination of the open project from the window's menus and
// home page: the database selection dialog of the side, then the table of the chosen
// database, picked from its list. The table tree does this through its branches; until it
// stands, the table is chosen in the table list dialog ("TReselecTable").

class TImportManager;
class TImporter;

namespace EndpointSetup {

// The origin: refused ("IDS_TW2") while the phase has rules, since they name the origin's
// fields. kind >= 0 starts the dialog on that kind. True when the origin was connected and
// a table chosen; the project is then modified.
bool impostaOrigine(TImportManager& pm, int kind);
// The destination: with rules, asks whether to go on with them (only Yes goes on). True
// when the destination was connected and a table chosen.
bool impostaDest(TImportManager& pm);
// The table of a connected endpoint, chosen by the user from its list and opened; false
// when the list is empty, the user cancelled (the endpoint's table is then left empty) or
// the table could not be opened (the user is told why).
bool chooseTable(TImporter& endpoint);

} // namespace EndpointSetup
