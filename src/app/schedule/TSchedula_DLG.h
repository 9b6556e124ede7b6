#pragma once
// TSchedula_DLG ("Schedulatore"): the schedule editor. The user lists the projects that the
// scheduler service runs and says when, on three pages whose index is the entry's Tipo:
// daily, weekly (chosen weekdays) and monthly (chosen months and a day option), at an hour or
// every hour. Every change on a page is stored at once into the current entry; closing the
// dialog always saves the list to this user's schedule file (ScheduleFile).
//
// Opened through the Ui port as the dialog "TSchedula_DLG" with the input "ProgettoAttivo",
// the project open in the main window. Messages and the file question go through plat::Ui.

#include <QDialog>
#include <QString>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimeEdit;

namespace plat {
class DataSetModel;
class MemTable;
}

class TSchedula_DLG : public QDialog {
    Q_OBJECT

public:
    enum Page { Giornaliera = 0, Settimanale = 1, Mensile = 2 };

    explicit TSchedula_DLG(QWidget* parent = nullptr);
    ~TSchedula_DLG() override;

    // The project open in the main window; set before the dialog is shown.
    QString ProgettoAttivo;

    plat::MemTable& List() const { return *ClientDataSet1; }
    const QString& scheduleFileName() const { return m_fileName; }

    QTableView* Grid() const { return DBGrid1; }
    QTabWidget* Pages() const { return PageControl1; }
    // The "Ogni ora" box and the time picker of a page.
    QCheckBox* everyHourBox(Page page) const;
    QTimeEdit* timePicker(Page page) const;
    QListWidget* Days() const { return LDay; }
    QListWidget* Months() const { return Mount; }
    QButtonGroup* DayOption() const { return RadioGroup1; }
    QPushButton* AddButton() const { return Button3; }
    QPushButton* AddActiveButton() const { return Button5; }
    QPushButton* RemoveButton() const { return Button4; }
    QPushButton* SaveButton() const { return Button2; }
    QPushButton* CloseButton() const { return Button1; }

    // Stores the active page into the current entry, which is left in edit mode. Nothing
    // when the list has no entry.
    void StoreSchedule();
    // "Aggiungi progetto": asks for a project file and adds it.
    void Button3Click();
    // "Aggiungi attivo": adds ProgettoAttivo.
    void Button5Click();
    // "Rimuovi progetto": after confirmation removes the current entry.
    void Button4Click();
    // "Salva modifiche": stores the active page into the current entry and posts it.
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
    // Every way of closing ends here: the list is saved first (FormClose). When the save
    // fails the error is shown and the dialog stays open, so that nothing is lost.
    void done(int result) override;

private:
    void buildPages();
    void FormShow();
    bool FormClose();
    void ClientDataSet1AfterScroll();
    void CheckBox1Click();
    void DateTimePicker1Change();
    void LDayClick();
    void MountClick();
    void RadioGroup1Click();
    void addEntry(const QString& path);
    void syncGridToCursor();

    std::unique_ptr<plat::MemTable> ClientDataSet1;
    plat::DataSetModel* DataSource1 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QTimeEdit* DateTimePicker1 = nullptr;
    QTimeEdit* DateTimePicker2 = nullptr;
    QTimeEdit* DateTimePicker3 = nullptr;
    QListWidget* LDay = nullptr;
    QListWidget* Mount = nullptr;
    QButtonGroup* RadioGroup1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;

    QString m_fileName;
    bool m_shown = false;
    bool m_filling = false; // the controls are being filled from an entry
    bool m_loadFailed = false; // the file could not be read: keep a copy before replacing it
};
