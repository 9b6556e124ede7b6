#pragma once
// The project the rule-window tests drive: an origin and a destination table on one database,
// both endpoints opened on them, the rule list and the main window's field lists shown, the
// phase run through the record loop. Each test file makes its own tables and opens the
// project on them; the windows it opens are its own to close (before this fixture's end).

#include "engine/RunBench.h"

#include "endpoints/core/DataSourceLink.h"
#include "platform/db/DataSet.h"
#include "project/core/RuleListModel.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/RuleListView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>

namespace rulewindows {

// What an endpoint's data source holds: the dataset its table opened as.
class HeldDataSet : public DataSourceLink {
public:
    void setDataSet(plat::DataSet* d) override { m_d = d; }
    plat::DataSet* dataSet() const override { return m_d; }

private:
    plat::DataSet* m_d = nullptr;
};

// Text typed into an edit as a user types it, over what it held.
inline void type(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

inline void type(QLineEdit* edit, const char* text)
{
    type(edit, QString::fromUtf8(text));
}

// An entry of a combo box chosen as a user chooses it (the activation included).
inline void pick(QComboBox* box, const char* text)
{
    const int i = box->findText(QString::fromUtf8(text), Qt::MatchExactly);
    ASSERT_GE(i, 0) << text;
    box->setCurrentIndex(i);
    emit box->activated(i);
}

class RuleWindowProject : public runtest::RunTest {
protected:
    ~RuleWindowProject() override
    {
        lists.reset();
        org.imp.DataSource = nullptr;
        dest.imp.DataSource = nullptr;
    }

    // Opens the origin on orgTable and the destination on destTable (the endpoints' kind by
    // its caption in the kind list), then shows the field lists and the rule list as the main
    // window has them.
    void openProject(const char* caption, const QString& database,
        const std::optional<testsupport::ServerSettings>& server)
    {
        org.database(caption, database, server, orgTable->name, -1);
        dest.database(caption, database, server, destTable->name, 0);
        bool mem = false;
        orgSource.setDataSet(org.imp.GetDB(mem));
        destSource.setDataSet(dest.imp.GetDB(mem));
        org.imp.DataSource = &orgSource;
        dest.imp.DataSource = &destSource;
        pm.SetListBoxRegole(&rules);
        lists = std::make_unique<ImportLists>(pm, rules);
        lists->ListFieldOrg()->FitField(true, false);
        lists->ListFieldDest()->FitField(true, false);
        host.resize(600, 400);
        rulesPanel = lists->rulesPanel(&host);
        rulesPanel->resize(600, 400);
        host.show();
        pm.DisableOptimize = true; // the record loop
    }

    TListBoxField& lo() { return *lists->ListFieldOrg(); }
    TListBoxField& ld() { return *lists->ListFieldDest(); }

    // The rule list's row of the rule with this number.
    int rowOf(int number)
    {
        for (int r = 0; r < lists->ListRegole()->rowCount(); ++r)
            if (lists->ListRegole()->RuleNumber(r) == number)
                return r;
        return -1;
    }
    void select(int number)
    {
        lists->ruleView()->setCurrentIndex(lists->ListRegole()->index(rowOf(number), 0));
    }
    // A double click on the rule's row, as the platform delivers one: a click, then the
    // second press.
    void doubleClick(int number)
    {
        RuleListView* view = lists->ruleView();
        const QRect at = view->visualRect(lists->ListRegole()->index(rowOf(number), 0));
        ASSERT_TRUE(at.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at.center());
    }
    void runPhase()
    {
        pm.Importa(false, false, nullptr);
        ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    }

    std::unique_ptr<runtest::ScratchTable> orgTable;
    std::unique_ptr<runtest::ScratchTable> destTable;
    HeldDataSet orgSource;
    HeldDataSet destSource;
    RuleListModel rules;
    std::unique_ptr<ImportLists> lists;
    QWidget host;
    QWidget* rulesPanel = nullptr;
};

} // namespace rulewindows
