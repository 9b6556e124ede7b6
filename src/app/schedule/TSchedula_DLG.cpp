/*
 * Edits the list of scheduled projects in a memory table, shown as a grid with three pages of
 * controls for the current entry. Moving in the grid moves the table's cursor, whose AfterScroll
 * fills the pages; a change in a control goes back into the current row through StoreSchedule.
 * m_filling and signal blockers keep the two directions from answering each other. The first show
 * loads the user's schedule file, and closing writes the table back. Until then additions,
 * removals and edits live only in memory.
 */
#include "app/schedule/TSchedula_DLG.h"

#include "platform/db/DataSetModel.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Paths.h"
#include "platform/sys/SettingsStore.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "schedule/core/ScheduleFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

using plat::Lang;

namespace {

// The texts are read as UTF-8 because some hold accented letters, as in "Metà mese"; the ids are
// plain ASCII.
QString tr2(const char* id, const char* italian)
{
    return Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}

QTimeEdit* hourPicker(QWidget* parent)
{
    auto* picker = new QTimeEdit(parent);
    // The minutes are a fixed "00" in the format, so only the hour can be edited; StoreSchedule
    // reads nothing but the hour.
    picker->setDisplayFormat(QStringLiteral("HH:00"));
    picker->setTime(QTime(0, 0));
    return picker;
}

QListWidget* checkList(const QStringList& names, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setGridSize(QSize(130, 22));
    list->setUniformItemSizes(true);
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, list);
        // The items are ticked and unticked by the user but not renamed: the editable flag is left
        // out.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

// "1;" for every ticked item, "0;" for the others, in list order.
QString tokensOf(const QListWidget* list)
{
    // With the first and third of seven items ticked the result is "1;0;1;0;0;0;0;". The position
    // alone says which item is meant.
    QString out;
    for (int i = 0; i < list->count(); ++i)
        out += list->item(i)->checkState() == Qt::Checked ? QStringLiteral("1;")
                                                          : QStringLiteral("0;");
    return out;
}

// Ticks the items whose token is 1; a missing token leaves its item unticked.
void tickFrom(QListWidget* list, const QString& tokens)
{
    // Skipping empty parts drops the piece after the closing ";", but an empty token in the middle
    // shifts the rest: "1;;1" ticks the first two items. A token that is not a number counts as 0.
    const QStringList parts = tokens.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 0; i < list->count(); ++i) {
        const bool on = i < parts.size() && parts.at(i).trimmed().toInt() == 1;
        list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

// An hour outside 0 to 23 leaves the picker as it was. This covers -1, the mark for every hour,
// for which there is no time to show.
void setHour(QTimeEdit* picker, int hour)
{
    if (hour >= 0 && hour <= 23)
        picker->setTime(QTime(hour, 0));
}

} // namespace

TSchedula_DLG::TSchedula_DLG(QWidget* parent)
    : QDialog(parent)
    , ClientDataSet1(std::make_unique<plat::MemTable>())
{
    setWindowTitle(tr2("IDS_SCHDLG1", "Schedulatore"));
    // Creates the fields, so it has to come before the loop that labels them and before the model
    // that shows them.
    ScheduleFile::createList(*ClientDataSet1);
    for (plat::Field* f : ClientDataSet1->Fields()) {
        const QString name = f->FieldName();
        // Only the project name and its path become grid columns; the remaining fields are edited
        // through the pages.
        f->setVisible(name == QLatin1String("Progetto") || name == QLatin1String("File"));
        // The grid's headers are words of the interface; the schedule file keeps the names.
        if (name == QLatin1String("Progetto"))
            f->setDisplayLabel(tr2("TSchedula_DLG_ColProject", "Progetto"));
        else if (name == QLatin1String("File"))
            f->setDisplayLabel(tr2("TSchedula_DLG_ColFile", "File"));
    }

    DataSource1 = new plat::DataSetModel(ClientDataSet1.get(), this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setModel(DataSource1);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setColumnWidth(0, 234);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    buildPages();

    Button3 = new QPushButton(tr2("IDS_SCHDLG2", "Aggiungi progetto"), this);
    Button5 = new QPushButton(tr2("IDS_SCHDLG3", "Aggiungi attivo"), this);
    Button4 = new QPushButton(tr2("IDS_SCHDLG4", "Rimuovi progetto"), this);
    Button2 = new QPushButton(tr2("IDS_SCHDLG5", "Salva modifiche"), this);
    Button1 = new QPushButton(tr2("IDS_SCHDLG6", "Chiudi"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addWidget(Button5);
    buttons->addWidget(Button4);
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    setFixedSize(640, 560);

    connect(Button3, &QPushButton::clicked, this, &TSchedula_DLG::Button3Click);
    connect(Button5, &QPushButton::clicked, this, &TSchedula_DLG::Button5Click);
    connect(Button4, &QPushButton::clicked, this, &TSchedula_DLG::Button4Click);
    connect(Button2, &QPushButton::clicked, this, &TSchedula_DLG::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    // Installed once the pages exist, because the handler writes straight into their controls.
    ClientDataSet1->AfterScroll = [this](plat::DataSet&) { ClientDataSet1AfterScroll(); };
    // The selection model comes into being with setModel, so this connection has to follow it.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            // m_filling is set while syncGridToCursor selects a row; without this check that
            // selection would move the table's cursor in turn.
            if (m_filling || !current.isValid() || ClientDataSet1->IsEmpty())
                return;
            // Grid rows count from 0 and record numbers from 1: row 2 is record 3. A row that is
            // already current is not visited again.
            if (current.row() + 1 != ClientDataSet1->RecNo())
                ClientDataSet1->setRecNo(current.row() + 1);
        });
    connect(DataSource1, &plat::DataSetModel::currentRowChanged, this,
        [this](int) { syncGridToCursor(); });
}

// The table is a member and goes before the child objects that QDialog deletes later, so the model
// must let go of it here. The scroll handler is removed first, so that it cannot run on a dialog
// being torn down.
TSchedula_DLG::~TSchedula_DLG()
{
    ClientDataSet1->AfterScroll = nullptr;
    DataSource1->setDataSet(nullptr);
}

void TSchedula_DLG::buildPages()
{
    PageControl1 = new QTabWidget(this);
    const QString hoursLabel = tr2("IDS_SCHDLG7", "Esegui schedulazione ore:");
    const QString everyHour = tr2("IDS_SCHDLG8", "Ogni ora");

    auto* daily = new QWidget;
    CheckBox1 = new QCheckBox(everyHour, daily);
    DateTimePicker1 = hourPicker(daily);
    auto* dailyLayout = new QGridLayout(daily);
    dailyLayout->addWidget(CheckBox1, 0, 0, 1, 2);
    dailyLayout->addWidget(new QLabel(hoursLabel, daily), 1, 0);
    dailyLayout->addWidget(DateTimePicker1, 1, 1);
    dailyLayout->setRowStretch(2, 1);
    dailyLayout->setColumnStretch(2, 1);

    auto* weekly = new QWidget;
    CheckBox2 = new QCheckBox(everyHour, weekly);
    DateTimePicker2 = hourPicker(weekly);
    // The day order is part of the saved data: DayWeek holds one token per position, Sunday first.
    // Reordering these names would change the meaning of existing schedules.
    LDay = checkList({ tr2("IDS_SCHDAY1", "Domenica"), tr2("IDS_SCHDAY2", "Lunedi"),
                         tr2("IDS_SCHDAY3", "Martedi"), tr2("IDS_SCHDAY4", "Mercoledi"),
                         tr2("IDS_SCHDAY5", "Giovedi"), tr2("IDS_SCHDAY6", "Venerdi"),
                         tr2("IDS_SCHDAY7", "Sabato") },
        weekly);
    auto* weeklyLayout = new QGridLayout(weekly);
    weeklyLayout->addWidget(CheckBox2, 0, 0, 1, 2);
    weeklyLayout->addWidget(new QLabel(hoursLabel, weekly), 1, 0);
    weeklyLayout->addWidget(DateTimePicker2, 1, 1);
    weeklyLayout->addWidget(new QLabel(tr2("IDS_SCHDLG9", "Seleziona giorni"), weekly), 2, 0);
    weeklyLayout->addWidget(LDay, 3, 0, 1, 3);
    weeklyLayout->setColumnStretch(2, 1);

    auto* monthly = new QWidget;
    DateTimePicker3 = hourPicker(monthly);
    CheckBox3 = new QCheckBox(everyHour, monthly);
    const QStringList months { tr2("IDS_SCHMON1", "Gennaio"), tr2("IDS_SCHMON2", "Febbraio"),
        tr2("IDS_SCHMON3", "Marzo"), tr2("IDS_SCHMON4", "Aprile"), tr2("IDS_SCHMON5", "Maggio"),
        tr2("IDS_SCHMON6", "Giugno"), tr2("IDS_SCHMON7", "Luglio"), tr2("IDS_SCHMON8", "Agosto"),
        tr2("IDS_SCHMON9", "Settembre"), tr2("IDS_SCHMON10", "Ottobre"),
        tr2("IDS_SCHMON11", "Novembre"), tr2("IDS_SCHMON12", "Dicembre") };
    // As with the days, the position is what gets stored: the first token of Mount is January, the
    // twelfth December.
    Mount = checkList(months, monthly);
    auto* options = new QGroupBox(tr2("IDS_SCHDLG10", "Opzioni Giorno"), monthly);
    auto* optionsLayout = new QGridLayout(options);
    RadioGroup1 = new QButtonGroup(this);
    const QStringList optionNames { tr2("IDS_SCHOPT1", "Inizio mese"),
        tr2("IDS_SCHOPT2", "Fine mese"), tr2("IDS_SCHOPT3", "Metà mese"),
        tr2("IDS_SCHOPT4", "Ogni sabato"), tr2("IDS_SCHOPT5", "Ogni domenica") };
    for (int i = 0; i < optionNames.size(); ++i) {
        auto* radio = new QRadioButton(optionNames.at(i), options);
        // The index becomes the button's id, which is the value saved in MountOp; new options
        // therefore belong at the end.
        RadioGroup1->addButton(radio, i);
        // Four options to a row: index 3 lands in row 0, column 3, and index 4 in row 1, column 0.
        optionsLayout->addWidget(radio, i / 4, i % 4);
    }
    // Gives the group a choice from the start; otherwise checkedId would be -1 until the user
    // picks one.
    RadioGroup1->button(0)->setChecked(true);
    auto* monthlyLayout = new QGridLayout(monthly);
    monthlyLayout->addWidget(new QLabel(hoursLabel, monthly), 0, 0);
    monthlyLayout->addWidget(DateTimePicker3, 0, 1);
    monthlyLayout->addWidget(CheckBox3, 0, 2);
    monthlyLayout->addWidget(Mount, 1, 0, 1, 4);
    monthlyLayout->addWidget(options, 2, 0, 1, 4);
    monthlyLayout->setColumnStretch(3, 1);

    // The tab index is saved as Tipo and compared with the Page values, so the tabs must be added
    // in the order of that enumeration.
    PageControl1->addTab(daily, tr2("IDS_SCHDLG11", "Giornaliera"));
    PageControl1->addTab(weekly, tr2("IDS_SCHDLG12", "Settimanale"));
    PageControl1->addTab(monthly, tr2("IDS_SCHDLG13", "Mensile"));

    // Connected last, so that setting the initial values above stores nothing. The box and radio
    // signals come from clicks alone, while timeChanged and itemChanged also follow changes made
    // by code, which is why filling the pages has to silence them.
    for (QCheckBox* box : { CheckBox1, CheckBox2, CheckBox3 })
        connect(box, &QCheckBox::clicked, this, &TSchedula_DLG::CheckBox1Click);
    for (QTimeEdit* picker : { DateTimePicker1, DateTimePicker2, DateTimePicker3 })
        connect(picker, &QTimeEdit::timeChanged, this, &TSchedula_DLG::DateTimePicker1Change);
    connect(LDay, &QListWidget::itemChanged, this, &TSchedula_DLG::LDayClick);
    connect(Mount, &QListWidget::itemChanged, this, &TSchedula_DLG::MountClick);
    connect(RadioGroup1, &QButtonGroup::idClicked, this, &TSchedula_DLG::RadioGroup1Click);
}

QCheckBox* TSchedula_DLG::everyHourBox(Page page) const
{
    return page == Giornaliera ? CheckBox1 : page == Settimanale ? CheckBox2 : CheckBox3;
}

QTimeEdit* TSchedula_DLG::timePicker(Page page) const
{
    return page == Giornaliera ? DateTimePicker1
        : page == Settimanale  ? DateTimePicker2
                               : DateTimePicker3;
}

void TSchedula_DLG::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loads the file on the first show only: a later show event, as after minimising, must not
    // replace unsaved edits with the file's content.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

// Prepares the user's folder, then loads the schedule file, or creates it from the empty table
// when there is none. An error in either step is shown and the dialog stays usable.
void TSchedula_DLG::FormShow()
{
    plat::Ui& ui = plat::Ui::instance();
    try {
        plat::SettingsStore store;
        ScheduleFile::ensureUserDir(store);
    } catch (const plat::Error& e) {
        ui.error(e.message());
    }
    m_fileName = ScheduleFile::userScheduleFile();
    m_loadFailed = false;
    try {
        if (QFileInfo::exists(m_fileName))
            ScheduleFile::load(m_fileName, *ClientDataSet1);
        else
            ScheduleFile::save(*ClientDataSet1, m_fileName);
    } catch (const plat::Error& e) {
        // Set only when a file is there that could not be used; FormClose then copies it before
        // writing over it. With no file there is nothing to keep.
        m_loadFailed = QFileInfo::exists(m_fileName);
        ui.error(e.message());
    }
    if (!ClientDataSet1->IsEmpty()) {
        ClientDataSet1->First();
        // Called directly, so the pages are filled whether or not First has to move the cursor.
        ClientDataSet1AfterScroll();
    }
}

// Fills the page that belongs to the current entry and brings it to the front; the controls of the
// other two pages keep their values.
void TSchedula_DLG::ClientDataSet1AfterScroll()
{
    plat::MemTable& ds = *ClientDataSet1;
    // A row being inserted is still blank. Leaving the controls alone lets addEntry give the new
    // entry the settings on show: with the weekly page at 06:00 in front, the added project starts
    // as weekly at 6.
    if (ds.IsEmpty() || ds.State() == plat::dsInsert)
        return;
    m_filling = true;
    // The blockers work until the function returns and put each control's earlier signal state
    // back.
    const QSignalBlocker b1(CheckBox1), b2(CheckBox2), b3(CheckBox3), b4(DateTimePicker1),
        b5(DateTimePicker2), b6(DateTimePicker3), b7(LDay), b8(Mount), b9(RadioGroup1);
    // A missing or null field reads as 0, so an entry without Ora shows midnight and not "every
    // hour", which is -1.
    const auto intOf = [&](const char* name) {
        const plat::Field* f = ds.FindField(QString::fromLatin1(name));
        return f && !f->IsNull() ? f->AsInteger() : 0;
    };
    const int tipo = intOf("Tipo");
    const int ora = intOf("Ora");
    if (tipo >= Giornaliera && tipo <= Mensile)
        PageControl1->setCurrentIndex(tipo);
    switch (tipo) {
    case Giornaliera:
        // Ora carries both settings: -1 ticks the box and hides the picker, while 7 unticks it and
        // shows 07:00.
        CheckBox1->setChecked(ora == -1);
        setHour(DateTimePicker1, ora);
        DateTimePicker1->setVisible(ora != -1);
        break;
    case Settimanale:
        CheckBox2->setChecked(ora == -1);
        setHour(DateTimePicker2, ora);
        DateTimePicker2->setVisible(ora != -1);
        tickFrom(LDay, ds.FieldByName(QStringLiteral("DayWeek"))->AsString());
        break;
    case Mensile: {
        // A monthly entry keeps its hour even when it runs every hour: the flag is read from
        // OgniOra alone, and the picker stays visible.
        setHour(DateTimePicker3, ora);
        tickFrom(Mount, ds.FieldByName(QStringLiteral("Mount"))->AsString());
        // An id without a button leaves the earlier option checked.
        if (QAbstractButton* option = RadioGroup1->button(intOf("MountOp")))
            option->setChecked(true);
        const plat::Field* every = ds.FieldByName(QStringLiteral("OgniOra"));
        CheckBox3->setChecked(!every->IsNull() && every->AsBoolean());
        break;
    }
    // An unknown Tipo changes neither the page in front nor the controls.
    default:
        break;
    }
    m_filling = false;
    syncGridToCursor();
}

void TSchedula_DLG::syncGridToCursor()
{
    const int row = ClientDataSet1->currentPos();
    // Stops when the table gives no valid position or the grid is already on the row.
    if (row < 0 || DBGrid1->currentIndex().row() == row)
        return;
    // The old value is put back rather than cleared, so a call made while the pages are being
    // filled does not lift the guard too early.
    const bool filling = m_filling;
    m_filling = true;
    DBGrid1->setCurrentIndex(DataSource1->index(row, 0));
    m_filling = filling;
}

// Copies the page in front into the current row and leaves the row in edit or insert state;
// posting is up to the caller. Tipo follows the visible tab, so with another tab in front the next
// store changes the entry's type. Fields that page does not use keep their old values.
void TSchedula_DLG::StoreSchedule()
{
    plat::MemTable& ds = *ClientDataSet1;
    // A row already being edited or inserted is written as it is. Otherwise Edit opens the current
    // row, which an empty table does not have.
    if (ds.State() != plat::dsEdit && ds.State() != plat::dsInsert) {
        if (ds.IsEmpty())
            return;
        ds.Edit();
    }
    const int page = PageControl1->currentIndex();
    ds.FieldByName(QStringLiteral("Tipo"))->setAsInteger(page);
    switch (page) {
    case Giornaliera:
        // Every hour is stored twice, as Ora -1 and as OgniOra true; a picker at 18:00 gives Ora
        // 18 and OgniOra false.
        ds.FieldByName(QStringLiteral("Ora"))
            ->setAsInteger(CheckBox1->isChecked() ? -1 : DateTimePicker1->time().hour());
        ds.FieldByName(QStringLiteral("OgniOra"))->setAsBoolean(CheckBox1->isChecked());
        break;
    case Settimanale:
        ds.FieldByName(QStringLiteral("Ora"))
            ->setAsInteger(CheckBox2->isChecked() ? -1 : DateTimePicker2->time().hour());
        ds.FieldByName(QStringLiteral("DayWeek"))->setAsString(tokensOf(LDay));
        ds.FieldByName(QStringLiteral("OgniOra"))->setAsBoolean(CheckBox2->isChecked());
        break;
    case Mensile:
        ds.FieldByName(QStringLiteral("Ora"))->setAsInteger(DateTimePicker3->time().hour());
        ds.FieldByName(QStringLiteral("Mount"))->setAsString(tokensOf(Mount));
        // checkedId is -1 when no option is checked; qMax turns that into 0, the first option.
        ds.FieldByName(QStringLiteral("MountOp"))->setAsInteger(qMax(0, RadioGroup1->checkedId()));
        ds.FieldByName(QStringLiteral("OgniOra"))->setAsBoolean(CheckBox3->isChecked());
        break;
    default:
        break;
    }
}

// Serves all three boxes. Only the daily and weekly pickers are hidden, since the monthly hour is
// stored even with its box ticked.
void TSchedula_DLG::CheckBox1Click()
{
    DateTimePicker1->setVisible(!CheckBox1->isChecked());
    DateTimePicker2->setVisible(!CheckBox2->isChecked());
    if (!m_filling)
        StoreSchedule();
}

// The guard keeps values that come from the table from being written back as if the user had typed
// them; the handlers below need it for the same reason.
void TSchedula_DLG::DateTimePicker1Change()
{
    if (!m_filling)
        StoreSchedule();
}

void TSchedula_DLG::LDayClick()
{
    if (!m_filling)
        StoreSchedule();
}

void TSchedula_DLG::MountClick()
{
    if (!m_filling)
        StoreSchedule();
}

void TSchedula_DLG::RadioGroup1Click()
{
    if (!m_filling)
        StoreSchedule();
}

// Adds a project as a new entry with the schedule now on the pages. An empty path, one that is too
// long and one already listed are each reported and change nothing.
void TSchedula_DLG::addEntry(const QString& path)
{
    plat::Ui& ui = plat::Ui::instance();
    if (path.isEmpty()) {
        ui.inform(tr2("IDS_SCHDLG14", "Nessun progetto aperto da aggiungere"));
        return;
    }
    // The service runs the path it reads back: a path cut to the field's size would name
    // another file, so it is refused rather than shortened.
    if (path.size() > ScheduleFile::kFileSize) {
        // The path is filled in last, so that a "%1" inside it is not taken for a placeholder.
        ui.warn(tr2("IDS_SCHDLG15",
            "Il percorso del progetto è troppo lungo per lo schedulatore (al massimo %1 "
            "caratteri): %2")
                    .arg(ScheduleFile::kFileSize)
                    .arg(path));
        return;
    }
    plat::MemTable& ds = *ClientDataSet1;
    // StoreSchedule may have left a row in edit state; it is settled before the table is searched
    // and a row appended.
    ds.CheckBrowseMode();
    // The full path is compared, not the name: x.tsp in two different folders makes two entries
    // with the same project name.
    if (!ds.Lookup(QStringLiteral("File"), path, QStringLiteral("File")).isNull()) {
        ui.inform(tr2("IDS_SCHDLG16", "Progetto già schedulato"));
        return;
    }
    ds.Append();
    ds.FieldByName(QStringLiteral("Progetto"))->setAsString(plat::ExtractFileName(path));
    ds.FieldByName(QStringLiteral("File"))->setAsString(path);
    // The row is in insert state here, so the schedule goes into it and no other row is opened for
    // editing.
    StoreSchedule();
    ds.Post();
    syncGridToCursor();
}

void TSchedula_DLG::Button3Click()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Open;
    request.title = tr2("IDS_SCHDLG17", "Aggiungi progetto allo schedulatore");
    request.filter = QStringLiteral("File progetto Calpurna|*.tsp|*.TSP");
    request.defaultExt = QStringLiteral("tsp");
    const QString path = plat::Ui::instance().chooseFile(request);
    // A cancelled choice ends here; addEntry would report the empty path as no project being open.
    if (path.isEmpty())
        return;
    addEntry(path);
}

void TSchedula_DLG::Button5Click()
{
    // Empty when the opener passed no active project, which addEntry reports to the user.
    addEntry(ProgettoAttivo);
}

void TSchedula_DLG::Button4Click()
{
    plat::MemTable& ds = *ClientDataSet1;
    if (ds.IsEmpty())
        return;
    if (plat::Ui::instance().confirm(tr2("IDS_SCHDLG18", "Elimina progetto"), plat::Ui::Answer::No,
            tr2("IDS_SCHDLG19", "Conferma"))
        != plat::Ui::Answer::Yes)
        return;
    // Takes the row out of the table only; the schedule file follows when the dialog closes.
    ds.Delete();
}

// Posts the page's values to the table and keeps the dialog open; the file is written by
// FormClose.
void TSchedula_DLG::Button2Click()
{
    plat::MemTable& ds = *ClientDataSet1;
    if (ds.IsEmpty() && ds.State() != plat::dsInsert)
        return;
    StoreSchedule();
    ds.Post();
}

// Stores the last changes and writes the file. False means that an error was shown and the dialog
// must stay open, so the entries are not lost.
bool TSchedula_DLG::FormClose()
{
    plat::MemTable& ds = *ClientDataSet1;
    try {
        ds.CheckBrowseMode();
        // Opens the row again to take what the page in front shows, hence the second
        // CheckBrowseMode: nothing may be pending when the table is saved.
        StoreSchedule();
        ds.CheckBrowseMode();
        if (m_fileName.isEmpty())
            m_fileName = ScheduleFile::userScheduleFile();
        if (m_loadFailed) {
            // The file could not be read when the dialog opened: it is kept beside the new one.
            const QString copy = m_fileName + QStringLiteral(".bak");
            // QFile::copy does not overwrite, so an earlier copy has to go first.
            QFile::remove(copy);
            QFile::copy(m_fileName, copy);
            // Cleared before the save: if that fails and the user closes again, the copy just made
            // is not replaced.
            m_loadFailed = false;
        }
        ScheduleFile::save(ds, m_fileName);
        return true;
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
}

// Accepting, Esc and the window's close button all come through here, so each of them saves the
// schedule; none of them discards the edits.
void TSchedula_DLG::done(int result)
{
    if (!FormClose())
        return;
    QDialog::done(result);
}
