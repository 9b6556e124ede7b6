#pragma once
// The window's controls behind the small interfaces the project talks to: a push button as
// a CommandButton (start, stop), a combo box as a ChoiceList (the phase selector), a label
// as a StatusSink and a progress bar as a ProgressSink.

#include "endpoints/core/ChoiceList.h"
#include "endpoints/core/ProgressSink.h"
#include "endpoints/core/StatusSink.h"
#include "project/core/CommandButton.h"

#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

class ButtonBinding : public CommandButton {
public:
    explicit ButtonBinding(QPushButton* button);
    QString caption() const override;
    void setCaption(const QString& text) override;
    void setEnabled(bool enabled) override;
    void setVisible(bool visible) override;
    void setOnClick(ClickEvent handler) override;

    // Told of every caption the project gives the button.
    std::function<void(const QString&)> OnCaption;

private:
    QPushButton* m_button;
    ClickEvent m_handler;
};

class ComboBinding : public ChoiceList {
public:
    explicit ComboBinding(QComboBox* combo);
    QStringList items() const override;
    int count() const override;
    void clear() override;
    void addItem(const QString& text) override;
    int currentIndex() const override;
    void setCurrentIndex(int index) override;
    QString currentText() const override;
    void setDropDownList(bool listOnly) override;
    void setVisible(bool visible) override;
    void setOnChange(ChangeEvent handler) override;

private:
    QComboBox* m_combo;
    ChangeEvent m_handler;
};

class LabelBinding : public StatusSink {
public:
    explicit LabelBinding(QLabel* label);
    void setText(const QString& text) override;
    QString text() const override;

private:
    QLabel* m_label;
};

class ProgressBinding : public ProgressSink {
public:
    explicit ProgressBinding(QProgressBar* bar);
    void setRange(int minimum, int maximum) override;
    void setPosition(int position) override;
    void setVisible(bool visible) override;

private:
    QProgressBar* m_bar;
};
