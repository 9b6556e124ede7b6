#pragma once
// A project host whose manager has its phase and rule lists, as the main window gives them:
// without them the manager cannot make or open a phase.

#include "endpoints/core/ChoiceListModel.h"
#include "engine/core/ImportHost.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

namespace testsupport {

// The lists are members, so they go before the host's manager, as they would in a window.
struct ListedHost : ImportHost {
    ChoiceListModel phases;
    RuleListModel rules;
    ListedHost()
    {
        manager().SetComboImportazioni(&phases);
        manager().SetListBoxRegole(&rules);
    }
};

} // namespace testsupport
