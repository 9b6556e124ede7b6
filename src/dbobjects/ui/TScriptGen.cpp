/*
 * Expands a template once per record of the dataset and shows the joined lines for copying or
 * saving. The opener sets DataSet, and Syntax where the default rules do not fit, before
 * Button1Click runs; that method reads the template from Memo2, collects the lines and puts them
 * into Memo3. The clipboard and save methods read only Memo3, so they use the result as it stands,
 * including edits made there.
 */
#include "dbobjects/ui/TScriptGen.h"

#include "dbobjects/core/RecordScript.h"
#include "platform/db/ControlsOff.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

TScriptGen::TScriptGen(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ScriptGen"));
    setWindowTitle(plat::txt("TScriptGen_Caption", "ScriptGen"));
    auto* label = new QLabel(plat::txt("TScriptGen_Label1", "Sintassi #NOMECAMPO#"), this);
    Memo2 = new TSynMemoSQL(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    // The sample shows that quotes belong to the template: a text field is written between quotes,
    // a number without them. For a record with ID 7 the last condition becomes WHERE ID = 7.
    Memo2->setText(QStringLiteral("<SCRIPT>\nUPDATE <PREFISSO>ANAGRAFICA<ANNO>\n"
                                  "SET DESCRIZIONE = '#DESCRIZIONE#'\nWHERE ID = #ID#\n</SCRIPT>"));
    Memo3 = new TSynMemoSQL(this);
    Memo3->setObjectName(QStringLiteral("Memo3"));
    Button1 = new QPushButton(plat::txt("TScriptGen_Button1", "Avvia"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(plat::txt("TScriptGen_Button2", "Annulla"), this);
    Button3 = new QPushButton(plat::txt("TScriptGen_Button3", "Salva"), this);
    // Appears with the first press of Avvia and then stays.
    Button3->setVisible(false);
    SpeedButton1 = new QPushButton(QStringLiteral("C"), this);
    SpeedButton1->setToolTip(plat::txt("TScriptGen_SpeedButton1", "Copy in Clipboard"));
    SpeedButton1->setFixedWidth(32);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(14);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(Memo2);
    split->addWidget(Memo3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(ProgressBar1, 1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(720, 520);

    connect(Button1, &QPushButton::clicked, this, &TScriptGen::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &TScriptGen::Button3Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TScriptGen::SpeedButton1Click);
}

void TScriptGen::Button1Click()
{
    Memo3->clear();
    if (!DataSet || !DataSet->Active()) {
        Button3->setVisible(true);
        return;
    }
    Button1->setEnabled(false);
    // The guard restores the bar and the buttons on every way out from here on, also when an
    // exception other than plat::Error passes through.
    struct AtEnd {
        TScriptGen* d;
        ~AtEnd()
        {
            d->ProgressBar1->setValue(0);
            d->Button1->setEnabled(true);
            d->Button3->setVisible(true);
        }
    } atEnd { this };
    // Carriage returns are dropped first, so "a\r\nb" gives the two lines "a" and "b" with no
    // stray character at the end of the first.
    const QStringList templ = Memo2->text().remove(u'\r').split(u'\n');
    // Declared outside the try block so that the handler can still show the lines written before
    // the failure.
    QStringList out;
    try {
        // Lives only for the try block, so it has ended before the result or the error is shown.
        plat::ControlsOff off(DataSet);
        ProgressBar1->setMaximum(DataSet->RecordCount());
        ProgressBar1->setValue(0);
        QElapsedTimer paint;
        paint.start();
        dbobjects::expandRecordScript(templ, *DataSet, Syntax, out, [this, &paint](int record) {
            ProgressBar1->setValue(record);
            // A generation of 2 seconds handles events at most 20 times, however many records
            // there are. User input is left out, so the dialog cannot be closed or the template
            // edited halfway through.
            if (paint.elapsed() >= 100) {
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                paint.restart();
            }
        });
    } catch (const plat::Error& e) {
        // What was written up to the failing record stays to be seen.
        Memo3->setText(out.join(u'\n'));
        plat::Ui::instance().error(e.message());
        return;
    }
    Memo3->setText(out.join(u'\n'));
}

void TScriptGen::SpeedButton1Click()
{
    plat::Ui::instance().setClipboardText(Memo3->text());
}

void TScriptGen::Button3Click()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    request.filter = QStringLiteral("Text file|*.txt");
    request.defaultExt = QStringLiteral("txt");
    const QString file = plat::Ui::instance().chooseFile(request);
    if (file.isEmpty())
        return;
    QFile f(file);
    // The tests run in order and stop at the first failure. The flush is part of the check because
    // write() may only fill a buffer, and a full disk can show up only then. An empty result
    // writes 0 bytes, which is not an error.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write(plat::encodeText(Memo3->text())) < 0 || !f.flush()) {
        // The dialog stays open with its result, so nothing is lost.
        plat::Ui::instance().error(plat::FileError(file, f.errorString()).message());
        return;
    }
    f.close();
    // A saved file ends the dialog with the same result code as Annulla, since the opener has
    // nothing to take from it.
    reject();
}
