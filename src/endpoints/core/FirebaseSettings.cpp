#include "endpoints/core/FirebaseSettings.h"

#include "endpoints/core/ProjectLink.h"
#include "platform/rtl/TextMarks.h"

#include <QStringList>

namespace {

constexpr QChar kSep = plat::marks::TokenEnd;

} // namespace

FirebaseSettings FirebaseSettings::parse(const QString& text, ProjectLink* project)
{
    FirebaseSettings s;
    if (text.isEmpty())
        return s;
    QStringList fields = text.split(kSep);
    // The separator ends every field: the piece after the last one is no field.
    if (text.endsWith(kSep))
        fields.removeLast();
    s.fieldsRead = int(fields.size());
    QString* const targets[] = { &s.apiKey, &s.databaseUrl, &s.root, &s.email };
    for (int i = 0; i < 4 && i < fields.size(); ++i)
        *targets[i] = fields.at(i);
    if (fields.size() > 4) {
        s.sealedPassword = fields.at(4);
        if (project && !s.sealedPassword.isEmpty())
            s.password = project->DeCriptaRiga(s.sealedPassword);
    }
    if (fields.size() > 5) {
        bool ok = false;
        const int d = fields.at(5).toInt(&ok);
        if (ok)
            s.depth = d;
    }
    return s;
}

QString FirebaseSettings::text(ProjectLink* project) const
{
    QString sealed = sealedPassword;
    if (!password.isEmpty())
        sealed = project ? project->CriptaRiga(password) : QString();
    QString t = apiKey + kSep + databaseUrl + kSep + root + kSep + email + kSep + sealed + kSep;
    if (depth)
        t += QString::number(*depth) + kSep;
    return t;
}
