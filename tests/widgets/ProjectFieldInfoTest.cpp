// The field-to-field rule's words from a real project: the origin endpoint's dataset decides
// which pieces are fields (and which of them are text fields, shown trimmed).

#include "widgets/core/ProjectFieldInfo.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/MemTable.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"
#include "project/core/tRegola.h"

#include <gtest/gtest.h>

using namespace rules;

namespace projectfieldinfotest {

namespace {

const QString J = QString(QChar(u'\x05'));

QString copyText(const TImportManager& pm, const QString& origin, const QString& params)
{
    const ProjectFieldInfo info(pm);
    const TDrawRules draw(&info);
    const RuleText t = draw.draw(tRegola(RuleKind::CopyFields, origin, QStringLiteral("OUT"),
                                     params, plat::clWindowText, QStringLiteral("Tahoma"), true),
        RulePrefixes { QStringLiteral("[Org:T]."), QString() });
    return t.main.plain() + u'|' + t.second.plain();
}

TEST(ProjectFieldInfo, OriginFieldsOfTheProjectDecideTheCopyRuleText)
{
    plat::ScopedScriptedUi ui;
    QObject owner;
    TImporter org(&owner);
    org.SetName(QStringLiteral("ImporterOrg"));
    org.SetTipoLista(tlOrigine);
    org.SetActive(true);
    ASSERT_NE(nullptr, org.GetDataSet());
    org.GetDataSet()->FieldDefs().Add(QStringLiteral("NOME"), plat::FieldType::ftWideString, 40);
    org.GetDataSet()->FieldDefs().Add(QStringLiteral("ID"), plat::FieldType::ftInteger);
    org.GetDataSet()->CreateDataSet();
    TImportManager pm;
    pm.SetImporter(&org, nullptr, nullptr);

    const QString trim = QStringLiteral("0") + J + QStringLiteral("1") + J;
    // The text field is trimmed, the number field is not, the separator is copied.
    EXPECT_EQ(QStringLiteral("[Org:T].TRIM(NOME)/[Org:T].ID|OUT"),
        copyText(pm,
            QStringLiteral("NOME") + J + QStringLiteral("/") + J + QStringLiteral("ID") + J, trim));
    // A name that the dataset lacks is a separator text.
    EXPECT_EQ(QStringLiteral("[Org:T].ID-X|OUT"),
        copyText(pm, QStringLiteral("ID") + J + QStringLiteral("-X") + J, trim));
    EXPECT_EQ(QStringLiteral("[Org:T].TRIM(NOME)|OUT"), copyText(pm, QStringLiteral("NOME"), trim));
    org.SetActive(false);
}

TEST(ProjectFieldInfo, WithoutAnOriginEndpointTheCopyRuleHasNoWords)
{
    TImportManager pm;
    EXPECT_EQ(QStringLiteral("|"), copyText(pm, QStringLiteral("NOME"), QString()));
}

} // namespace

} // namespace projectfieldinfotest
