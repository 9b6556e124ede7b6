#pragma once
// One driver definition of an endpoint: the identifier under which its connection names the
// driver, and for the ODBC side the installed ODBC driver it goes through. An endpoint makes
// its identifiers from a base code and its own component name ("FB" + "ImporterOrg"), so two
// endpoints never share a driver definition; the cloud connectors keep their plain code.
//
// A link is owned by the endpoint's owner (the QObject parent), like every object the
// endpoint makes at run time; the endpoint frees it itself when it drops it.

#include <QObject>
#include <QString>

class DriverLink : public QObject {
public:
    DriverLink(QObject* owner, const QString& baseCode, const QString& componentName)
        : QObject(owner)
        , BaseDriverID(baseCode)
        , DriverID(baseCode + componentName)
    {
    }

    // The driver's base code, "FB", "ODBC", ...: what plat::findDriver resolves.
    const QString BaseDriverID;
    // The identifier the connection's driver name is set to.
    const QString DriverID;
    // The unixODBC driver name, for links that reach their database through ODBC.
    QString ODBCDriver;

    // Drops the driver definition from the driver manager.
    void Release() { m_released = true; }
    bool Released() const { return m_released; }

private:
    bool m_released = false;
};
