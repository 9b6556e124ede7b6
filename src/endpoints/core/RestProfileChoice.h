#pragma once
// What the REST profile chooser does to an endpoint of a remote-table connection: the
// server's profiles listed, the one chosen told to the server, and the choice kept in the
// project as its REST-profile rule. The window only shows and forwards.

#include <QString>
#include <QStringList>

class TImporter;

namespace restprofilechoice {

// The file-name part (after the last "\" or ":") of every profile the server of imp's
// connection (connection when not empty) lists, in its order. Throws plat::Error when the
// server cannot list them.
QStringList profiles(const TImporter& imp, const QString& connection = {});
// Tells the server to use profile; false with error when it refuses or cannot be reached.
bool select(
    const TImporter& imp, const QString& profile, QString& error, const QString& connection = {});
// select, then the project's REST-profile rule holds profile on imp's side.
bool keepAsRule(TImporter& imp, const QString& profile, QString& error);

} // namespace restprofilechoice
