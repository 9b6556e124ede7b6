#pragma once
// The query rule list: every rule of the model as one line in map order (rulelines), the tag
// before the first colon in bold. A click highlights the rule's two table windows, a double
// click opens the rule's editor, the Delete key deletes the rule (in the integrity diagram the
// model asks before it drops the constraint). The model rebuilds it through RuleLineList.

#include "query/core/RuleLineList.h"

#include <QListWidget>

class TListRuleSQL : public QListWidget, public RuleLineList {
    Q_OBJECT

public:
    explicit TListRuleSQL(QWidget* parent = nullptr);

    void UpdateRules(TQueryManagerQV& manager) override;
    void Clear() override { clear(); }
    int ItemIndex() const override { return currentRow(); }
    void SetItemIndex(int index) override { setCurrentRow(index); }
    TQueryManagerQV* manager() const { return m_model; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TQueryManagerQV* m_model = nullptr;
};
