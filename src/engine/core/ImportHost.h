#pragma once
// The one place that puts a project document together: a TImportManager with its origin and
// destination endpoints, each on its side with its own kind list and the delimited-text
// defaults, a data source for the rows each endpoint opens (and one for the destination's
// duplicates), the name=value list of run parameters and type mappings, and a run log. Every host
// that runs a project (the main window, the command line, the scheduler service, the sample runner)
// makes one, so a project runs the same way wherever it is started.
//
// The manager is told about the endpoints and the log, and protects rows through RowCipher
// (Version 1); the host adds what only it has (the rule list of a window, its settings). The
// endpoints' OnAfterTableChange applies the rules that act on an open table (shown fields,
// the destination's key fields); a host that adds its own handler calls the one it replaces.
// The origin's query model lives here too, so the window and the service place it alike.

#include <QString>
#include <QStringList>
#include <memory>

class TAES256;
class TImportManager;
class TImporter;
class TMemoReport;
class TQueryManagerQV;

class ImportHost {
public:
    ImportHost();
    ~ImportHost();
    ImportHost(const ImportHost&) = delete;
    ImportHost& operator=(const ImportHost&) = delete;

    TImportManager& manager();
    TImporter& origin();
    TImporter& destination();
    // The run log the manager and both endpoints write to.
    TMemoReport& log();
    // The origin's visual query model (QueryManagerQV1): handed to the origin at start, for
    // the saved queries it opens through local SQL; its select list one item a line.
    TQueryManagerQV& queryModel();

    // The remote-table protocol's cipher both endpoints hold (bDES).
    TAES256& cipher();
    // Whether the REST-connector settings ask for remote-server addresses to be shown masked.
    bool masksServerAddresses() const;

    // Selects the endpoint's kind by its caption in the endpoint's kind list, as the user
    // would; false when the side has no kind of that caption.
    bool chooseKind(TImporter& endpoint, const QString& caption);

    // Opens a project file by name (nobody is asked anything; varAssign "name=value" may be
    // empty). Throws plat::FileError naming the file when it does not exist or cannot be
    // read, plat::Error when it cannot be opened.
    void openProject(const QString& path, const QString& varAssign = {});
    // Opens the project and runs every phase asking nothing; false when a phase failed
    // (RunError of the manager says why). The run's log lines are appended to runLog when
    // given. Throws as openProject does.
    bool runProject(
        const QString& path, const QString& varAssign = {}, QStringList* runLog = nullptr);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
