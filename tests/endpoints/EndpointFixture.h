#pragma once
// An endpoint with an owner, a component name and a kind chooser, as a window sets one up;
// deactivated at the end so that nothing it made outlives the test.

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"

#include <QObject>
#include <gtest/gtest.h>

struct EndpointFixture {
    explicit EndpointFixture(const char* name = "ImporterOrg", TTipoLista side = tlOrigine)
        : imp(&owner)
    {
        imp.SetName(QString::fromLatin1(name));
        imp.SetTipoLista(side);
        imp.SetOrgDriver(&kinds);
    }
    ~EndpointFixture() { imp.SetActive(false); }

    // Chooses a kind as the user does in the kind list; the caption becomes TipoDriver as
    // the selection dialog stores it.
    void chooseKind(const char* caption)
    {
        ASSERT_TRUE(kinds.choose(QString::fromUtf8(caption))) << caption;
        imp.TipoDriver = QString::fromUtf8(caption);
    }

    QObject owner;
    ChoiceListModel kinds;
    TImporter imp;
};
