/*
 * Builds a small import project in memory for list tests: two endpoints with a dataset each, a
 * manager that holds the rules, and one field list per side. The fixture's constructor wires these
 * together; a test then gives each side its columns through originFields and destinationFields,
 * and selectOrigin plays the user's choice. Results are read back from the manager's rule map or
 * from the full rule list.
 */
#pragma once
// A project with both endpoints holding small in-memory tables, its full rule list, the two
// field lists linked to each other and a scripted user: what the list tests drive.

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/MemTable.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "widgets/core/TListBoxField.h"

#include <gtest/gtest.h>

#include <QObject>

class HeldSource : public DataSourceLink {
public:
    void setDataSet(plat::DataSet* d) override { m_d = d; }
    plat::DataSet* dataSet() const override { return m_d; }

private:
    plat::DataSet* m_d = nullptr;
};

inline QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// kind-1 texts: every piece followed by U+0005.
inline QString j(std::initializer_list<const char*> pieces)
{
    QString out;
    for (const char* p : pieces)
        out += QString::fromUtf8(p) + QChar(u'\x05');
    return out;
}

class ListsFixture : public ::testing::Test {
protected:
    ListsFixture()
    {
        org.SetTipoLista(tlOrigine);
        dest.SetTipoLista(tlDestinazione);
        org.SetActive(true);
        dest.SetActive(true);
        pm.SetImporter(&org, &dest, nullptr);
        pm.SetListBoxRegole(&rules);
        org.DataSource = &orgSource;
        dest.DataSource = &destSource;
        lo.SetTipoLista(tlOrigine);
        ld.SetTipoLista(tlDestinazione);
        for (TListBoxField* l : { &lo, &ld })
            l->ImportManager = &pm;
        lo.ListaCollgata = &ld;
        ld.ListaCollgata = &lo;
        lo.DataSource = &orgSource;
        ld.DataSource = &destSource;
        pm.ListBoxFieldOrg = &lo;
        pm.ListBoxFieldDest = &ld;
        org.TableName = q("T");
        dest.TableName = q("D");
    }

    ~ListsFixture() override
    {
        // The field lists are declared after pm and so are destroyed before it; clearing the
        // pointers here keeps the manager from holding addresses of dead lists.
        pm.ListBoxFieldOrg = nullptr;
        pm.ListBoxFieldDest = nullptr;
        org.SetActive(false);
        dest.SetActive(false);
    }

    // The origin's table: the endpoint's own dataset with these text fields.
    void originFields(const QStringList& names)
    {
        // The table is rebuilt before the source hands it on, and FitField comes last so that it
        // runs with the new fields in place.
        define(*org.DataSet, names);
        orgSource.setDataSet(org.DataSet);
        lo.FitField(true, false);
    }
    void destinationFields(const QStringList& names)
    {
        define(*dest.DataSet, names);
        destSource.setDataSet(dest.DataSet);
        ld.FitField(true, false);
    }
    static void define(plat::MemTable& t, const QStringList& names)
    {
        // Closed and emptied first, so a second call replaces the old fields instead of adding to
        // them.
        t.Close();
        t.FieldDefs().Clear();
        for (const QString& n : names)
            t.FieldDefs().Add(n, plat::FieldType::ftString, 30);
        t.CreateDataSet();
    }

    // Selects the named origin fields (the first becomes current) as the user does.
    void selectOrigin(const QStringList& names)
    {
        lo.ClearSelection();
        bool first = true;
        for (const QString& n : names) {
            // indexOf gives -1 for a name the list lacks, so pass names already loaded through
            // originFields.
            const int i = int(lo.items().indexOf(n));
            lo.SetSelected(i, true);
            if (first)
                lo.SetItemIndex(i);
            first = false;
        }
    }
    int row(const TListBoxField& l, const char* name) const
    {
        return int(l.items().indexOf(q(name)));
    }
    // The rule with the last key in the map; at least one rule must exist, since rbegin of an
    // empty map cannot be dereferenced.
    const tRegola& last() const { return pm.MapRegole.rbegin()->second; }

    plat::ScopedScriptedUi ui;
    // Declared before the importers that take its address, so it outlives them.
    QObject owner;
    HeldSource orgSource;
    HeldSource destSource;
    TImporter org { &owner };
    TImporter dest { &owner };
    RuleListModel rules;
    TImportManager pm;
    TListBoxField lo;
    TListBoxField ld;
};
