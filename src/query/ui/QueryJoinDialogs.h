#pragma once
// The join and foreign-key windows asked for by name: "TJOIN_DLG" (the join type, see
// joindrop::AskJoin), "TTCFireign" (the foreign-key dialog, see joindrop::kForeignKeyDialog),
// "TLinkTable" (the join list of "manager") and "TListRuleSQL" (the rule list of "manager" in
// a window of its own).

#include <QStringList>

namespace plat {
class QtUi;
}

void registerQueryJoinDialogs(plat::QtUi& ui);
QStringList queryJoinDialogNames();
