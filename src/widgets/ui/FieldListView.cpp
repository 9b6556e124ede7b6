/*
 * Shows a TListBoxField as a Qt list, paints its rows, and turns drags, drops and the right-button
 * menu into calls on the model and its TImportManager. Current row and selection are held by both
 * view and model: syncFromModel copies them to the view, currentChanged and selectionChanged copy
 * them back, and m_syncing keeps one direction from setting off the other. A drag names its source
 * list, and that list carries out the drop. A menu entry is known by its position in the table
 * buildMenu picked, which menuCommand decodes by the same list type.
 */
#include "widgets/ui/FieldListView.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListDrag.h"
#include "platform/widgets/ReadableInk.h"
#include "platform/widgets/RowText.h"
#include "project/core/TImportManager.h"
#include "query/core/TQueryManagerQV.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxLookup.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/ui/ListIcons.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

namespace {

QString fieldMenuText(const char* id, const char* italian)
{
    return plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}

// One field as the lists paint it.
class FieldItemDelegate : public QStyledItemDelegate {
public:
    // Rows are read from the typed model by row number, not through index roles, so this must be
    // the same model the view shows.
    FieldItemDelegate(TListBoxField* model, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return { option.rect.width(), option.fontMetrics.height() + 4 };
    }

    void paint(
        QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& idx) const override
    {
        const TListBoxField::Item it = m_model->item(idx.row());
        const QRect r = option.rect;
        // The row with the focus is painted like a selected one, even when it is not part of the
        // selection.
        const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        const QPalette& pal = option.palette;
        p->save();
        const QColor background = selected ? pal.highlight().color() : pal.base().color();
        p->fillRect(r, background);
        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        // Centres the 12 pixel icons in the row: with a height of 20 they start 4 pixels below its
        // top.
        const int iconTop = r.top() + (r.height() - 12) / 2;
        if (it.mark != TListBoxField::NoMark)
            listicons::paintFieldMark(*p, it.mark, QRect(r.left() + 12, iconTop, 12, 12));
        // The field's number keeps its yellow hue, darkened enough to be read.
        p->setPen(plat::readableInk(QColor(Qt::yellow), background));
        p->drawText(QPoint(r.left() + 1, r.top() + QFontMetrics(bold).ascent() + 1),
            QString::number(it.number));
        const QColor text = selected ? pal.highlightedText().color() : pal.text().color();
        // The key starts 22 pixels in, while the mark's box runs from 12 to 24; painted later, the
        // key lies on top where the two meet.
        if (it.key)
            listicons::paintKey(*p, QRect(r.left() + 22, iconTop, 12, 12));
        p->setPen(text);
        const QFontMetrics bm(bold);
        const int baseline = r.top() + 1 + bm.ascent();
        // The texts stop short of the selection's mark.
        const int right = r.right() - 11;
        // The x that draw returns is where the next text starts from, so type label and value
        // follow the name instead of standing in fixed columns.
        int x = rowtext::draw(
            *p, bold, r.left() + 32, baseline, right, QStringLiteral("  ") + it.name);
        if (it.info) {
            QFont italic = option.font;
            italic.setItalic(true);
            // In the selection's hue, as dark (or light) as the row needs to read it.
            p->setPen(selected ? pal.highlightedText().color()
                               : plat::readableInk(pal.highlight().color(), background));
            x = rowtext::draw(*p, italic, x + 2, baseline, right, it.typeLabel);
            p->setPen(text);
            rowtext::draw(*p, option.font, x + 32, baseline, right, it.value);
        }
        // The mark is a 6 pixel square, centred in height, whose colour tells an origin list (red)
        // from the other lists (yellow).
        if (selected) {
            const int middle = r.top() + r.height() / 2;
            p->fillRect(QRect(r.right() - 9, middle - 3, 6, 6),
                m_model->GetTipoLista() == tlOrigine ? QColor(Qt::red) : QColor(Qt::yellow));
        }
        p->restore();
    }

private:
    TListBoxField* m_model;
};

} // namespace

FieldListView::FieldListView(TListBoxField* model, QWidget* parent)
    : QListView(parent)
    , m_model(model)
{
    // The model has to be set before the connections below: Qt calls slots in the order they were
    // connected, so on a reset the view first drops its own selection and syncFromModel then
    // restores it from the model.
    setModel(model);
    setItemDelegate(new FieldItemDelegate(model, this));
    // A row is as wide as the list: laid out again when the list is narrowed, so that the
    // texts that no longer fit are cut with an ellipsis.
    setResizeMode(QListView::Adjust);
    setSelectionMode(model->MultiSelect() ? QAbstractItemView::ExtendedSelection
                                          : QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setMouseTracking(true);
    // The model has no access to the keyboard, so the view lends it a function that reads the Ctrl
    // key at the moment of the call. dropEvent replaces it on the source list while a drop is
    // carried out.
    model->CtrlDown
        = [] { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; };
    connect(model, &TListBoxField::selectionSet, this, &FieldListView::syncFromModel);
    connect(model, &QAbstractItemModel::modelReset, this, &FieldListView::syncFromModel);
}

// Makes the view show the model's selection and current row. It runs on the model's signals and at
// the end of a drop, and drops out when the view itself is writing to the model.
void FieldListView::syncFromModel()
{
    if (m_syncing)
        return;
    m_syncing = true;
    // Set anew each time, since the model's MultiSelect may have changed since the last call.
    setSelectionMode(m_model->MultiSelect() ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
    // With multiple selection each row's own flag counts; otherwise the selection is just the
    // current row, or nothing when itemIndex is -1.
    QItemSelection sel;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->MultiSelect() ? m_model->selected(i) : i == m_model->itemIndex())
            sel.select(m_model->index(i), m_model->index(i));
    const int cur = m_model->itemIndex();
    // NoUpdate moves the current row without touching the selection, which the select call below
    // replaces as a whole.
    if (cur >= 0)
        selectionModel()->setCurrentIndex(m_model->index(cur), QItemSelectionModel::NoUpdate);
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    viewport()->update();
    m_syncing = false;
}

// Passes the view's current row on to the model, with -1 when there is none. The flag is set
// during the call so that a signal from the model does not come back through syncFromModel.
void FieldListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    if (!m_syncing) {
        m_syncing = true;
        m_model->SetItemIndex(current.isValid() ? current.row() : -1);
        m_syncing = false;
    }
}

void FieldListView::selectionChanged(
    const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    if (m_syncing)
        return;
    m_syncing = true;
    // Only the rows whose state changed are passed on; the model keeps its flags for the others.
    for (const QModelIndex& i : deselected.indexes())
        m_model->SetSelected(i.row(), false);
    for (const QModelIndex& i : selected.indexes())
        m_model->SetSelected(i.row(), true);
    m_syncing = false;
}

// Starts a drag for the current field; without one there is nothing to carry. Any list type other
// than origin and destination travels as a lookup list.
void FieldListView::startDrag(Qt::DropActions)
{
    if (m_model->itemIndex() < 0)
        return;
    const listdrag::Role role = m_model->GetTipoLista() == tlOrigine ? listdrag::Role::Origin
        : m_model->GetTipoLista() == tlDestinazione                  ? listdrag::Role::Destination
                                                                     : listdrag::Role::Lookup;
    auto* drag = new QDrag(this);
    // The model goes along as the source, which lets the receiving view recognise its linked list
    // or itself by comparing pointers.
    drag->setMimeData(listdrag::make(role, m_model));
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void FieldListView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the kind of load is tested here; whether it suits this particular list is settled in
    // dragMoveEvent.
    if (listdrag::read(event->mimeData()) != listdrag::Role::None)
        event->acceptProposedAction();
    else
        event->ignore();
}

void FieldListView::dragMoveEvent(QDragMoveEvent* event)
{
    QObject* source = nullptr;
    const listdrag::Role role = listdrag::read(event->mimeData(), &source);
    // Fields of the linked list, a destination field of this destination list, lookup
    // fields onto a destination list, rules.
    const bool fromLinked = source == m_model->ListaCollgata;
    // Rows can be dropped within their own list only on the destination side; an origin list
    // refuses its own fields.
    const bool own = source == m_model && m_model->GetTipoLista() == tlDestinazione;
    const bool lookup = role == listdrag::Role::Lookup && m_model->GetTipoLista() == tlDestinazione;
    const bool rule = role == listdrag::Role::Rule;
    if ((role != listdrag::Role::None) && (fromLinked || own || lookup || rule))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Hands the drop to the list it came from, according to the role. The pairing tests of
// dragMoveEvent are not repeated, because Qt delivers a drop only where the last move was
// accepted.
void FieldListView::dropEvent(QDropEvent* event)
{
    QObject* source = nullptr;
    const listdrag::Role role = listdrag::read(event->mimeData(), &source);
    const QModelIndex at = indexAt(event->position().toPoint());
    // A drop on the empty space below the rows is passed on as row -1.
    const int row = at.isValid() ? at.row() : -1;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Accepted before the work starts, because that work may open a dialog; the roles this list
    // does not take withdraw it again with ignore.
    event->acceptProposedAction();
    switch (role) {
    case listdrag::Role::Origin:
    case listdrag::Role::Destination:
        if (auto* from = qobject_cast<TListBoxField*>(source)) {
            // Ctrl held at the drop, or when the rule's texts are built after a dialog.
            auto keep = from->CtrlDown;
            from->CtrlDown = [mods] {
                return (mods & Qt::ControlModifier)
                    || (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
            };
            from->DropOn(*m_model, row);
            from->CtrlDown = keep;
        }
        break;
    case listdrag::Role::Lookup:
        if (auto* from = qobject_cast<TListBoxLookup*>(source))
            from->DropOn(*m_model, row);
        break;
    case listdrag::Role::Rule:
        if (auto* from = qobject_cast<TListBoxRegole*>(source))
            from->DropOnFieldList(*m_model, row);
        break;
    case listdrag::Role::None:
    case listdrag::Role::TableField:
        event->ignore();
        break;
    }
    // The drop may have changed the model's selection or current row, so the view is brought into
    // line afterwards.
    syncFromModel();
}

void FieldListView::mousePressEvent(QMouseEvent* event)
{
    // The right button does not reach QListView, so it leaves the current row alone: the menu acts
    // on the field that was current before the click, not on the one under the mouse.
    if (event->button() == Qt::RightButton) {
        if (QMenu* menu = buildMenu())
            menu->popup(event->globalPosition().toPoint());
        return;
    }
    QListView::mousePressEvent(event);
}

void FieldListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_model->itemIndex() < 0)
        return;
    // The manager looks up the field before the signal goes out, so receivers of
    // fieldDoubleClicked run after FindField.
    if (TImportManager* pm = m_model->ImportManager)
        pm->FindField(m_model->currentItem(), m_model->GetTipoLista() == tlOrigine);
    emit m_model->fieldDoubleClicked(m_model->currentItem());
    QListView::mouseDoubleClickEvent(event);
}

// Builds the menu anew for each right click and returns null, with no menu shown, when the list
// has no dataset or no manager. The menu is kept in m_menu because popup returns at once and the
// menu must outlive the call.
QMenu* FieldListView::buildMenu()
{
    delete m_menu;
    m_menu = nullptr;
    TImportManager* pm = m_model->ImportManager;
    if (!m_model->dataSet() || !pm)
        return nullptr;
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("FieldMenu"));
    struct Entry {
        const char* id;
        const char* italian;
    };
    // The position in the table is the command's tag, and separators count too: "Mostra tabella"
    // is tag 7 here because two separators stand before it. Inserting or moving an entry means
    // renumbering the cases in menuCommand.
    static const Entry origin[] = {
        { "IDS_MLB1", "Mostra/Nascondi info campi" },
        { "IDS_MLB2", "Filtro collegati.." },
        { "IDS_MLB7", "Accetta record se.." },
        { "IDS_MLB8", "-" },
        { "IDS_MLB9", "Aggiungi colonna" },
        { "IDS_MLB10", "Sostituisci,Pulisci,Estrai,Termina campo origine.." },
        { "IDS_MLB8", "-" },
        { "IDS_MLB11", "Mostra tabella" },
        { "IDS_MLB12", "Demo campo" },
        { "IDS_MLB20", "Mostra tutti i valori del Campo" },
        { "IDS_MLB21", "Visualizza/Nascondi campo" },
    };
    // The same tag can mean another command here: 4 adds a column on an origin list but opens the
    // replace dialog on a destination list.
    static const Entry destination[] = {
        { "IDS_MLB1", "Mostra/Nascondi info campi" },
        { "IDS_MLB2", "Filtro collegati.." },
        { "IDS_MLB3", "Imposta valore" },
        { "IDS_MLB9", "Aggiungi colonna" },
        { "IDS_MLB13", "Sostituisci,Pulisci,Estrai,Termina campo destinazione.." },
        { "IDS_MLB14", "Regole avanzate.." },
        { "IDS_MLB15", "AutoInc.." },
        { "IDS_MLB16", "Lookup.." },
        { "IDS_MLB17", "Estrai.." },
        { "IDS_MLB18", "Salva record se.." },
        { "IDS_MLB19", "Inserisci nome tabella origine" },
        { "IDS_MLB21", "Visualizza/Nascondi campo" },
    };
    const bool isOrigin = m_model->GetTipoLista() == tlOrigine;
    const Entry* entries = isOrigin ? origin : destination;
    const int n = isOrigin ? int(std::size(origin)) : int(std::size(destination));
    for (int tag = 0; tag < n; ++tag) {
        const QString caption = fieldMenuText(entries[tag].id, entries[tag].italian);
        // The translated caption is what is compared, so a translation of IDS_MLB8 has to stay "-"
        // to give a separator.
        if (caption == QLatin1String("-")) {
            m_menu->addSeparator()->setData(tag);
            continue;
        }
        QAction* a = m_menu->addAction(caption);
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] { menuCommand(tag); });
    }
    return m_menu;
}

// Opens the replace dialog for the current field. Manager and list are passed as QObject pointers
// under names, so this view needs no knowledge of the dialog's class.
void FieldListView::openReplace(TImportManager& pm)
{
    if (m_model->itemIndex() < 0)
        return;
    plat::Ui::instance().runDialog(QStringLiteral("TReplace_Dlg"),
        { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(&pm) },
            { QStringLiteral("list"), QVariant::fromValue<QObject*>(m_model) } });
}

void FieldListView::showValues(const QString& field)
{
    plat::DataSet* ds = m_model->dataSet();
    if (!ds || !ds->Active() || field.isEmpty())
        return;
    // This runs inside a slot, and Qt does not support exceptions leaving one, so a plat::Error is
    // shown to the user here.
    try {
        TQueryManagerQV::ShowValori(*ds, field);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

// Carries out a menu entry by its tag. Tags 0 and 1 mean the same on both sides and are dealt with
// first, then the record condition whose tag differs by side, and last one switch for each side.
void FieldListView::menuCommand(int tag)
{
    TImportManager* pm = m_model->ImportManager;
    if (!pm)
        return;
    const bool isOrigin = m_model->GetTipoLista() == tlOrigine;
    // The endpoint on this list's side may be null, so the commands that need it test it first and
    // otherwise do nothing.
    TImporter* side = isOrigin ? pm->GetImporterOrg() : pm->GetImporterDest();
    const QString field = m_model->currentItem();
    if (tag == 0) {
        m_model->MostraCampi = !m_model->MostraCampi;
        m_model->Invalidate();
        viewport()->update();
        return;
    }
    if (tag == 1) {
        m_model->FiltroNonCollegati(!m_model->GetFiltroNonCollegati());
        return;
    }
    // "Accetta record se.." on an origin field, "Salva record se.." on a destination field.
    if ((isOrigin && tag == 2) || (!isOrigin && tag == 9)) {
        // Without a current field the command ends here with no dialog; it never falls through to
        // the switches.
        if (!field.isEmpty())
            plat::Ui::instance().runDialog(QStringLiteral("TAcccettaRecordDlg"),
                { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(pm) },
                    { QStringLiteral("destination"), !isOrigin },
                    { QStringLiteral("field"), field } });
        return;
    }
    if (isOrigin) {
        switch (tag) {
        case 4:
            if (side)
                side->AddColonne(nullptr);
            break;
        case 5:
            openReplace(*pm);
            break;
        case 7:
            if (side)
                side->ShowTable(field);
            break;
        case 8:
            // The field becomes the rule's origin text, and the two remaining texts are a single
            // blank each.
            pm->AddRegolaAvanzata(kindNumber(RuleKind::Demo), field, QStringLiteral(" "),
                QStringLiteral(" "), plat::clWhite, 0);
            break;
        case 9:
            showValues(field);
            break;
        case 10:
            if (side)
                side->ShowHideFields();
            break;
        default:
            break;
        }
        return;
    }
    switch (tag) {
    case 2:
        m_model->ValFisso();
        break;
    case 3:
        if (side)
            side->AddColonne(nullptr);
        break;
    case 4:
        openReplace(*pm);
        break;
    case 5:
        pm->AddRegolaAvanz(-1, QPoint(0, 0));
        break;
    case 6:
        // This entry and the next two share one call and differ in its first argument: 1 for
        // "AutoInc..", 4 for "Lookup..", 3 for "Estrai..". The point is the list's top left corner
        // in screen coordinates.
        pm->AddRegolaAvanz(1, mapToGlobal(QPoint(0, 0)));
        break;
    case 7:
        pm->AddRegolaAvanz(4, mapToGlobal(QPoint(0, 0)));
        break;
    case 8:
        pm->AddRegolaAvanz(3, mapToGlobal(QPoint(0, 0)));
        break;
    case 10:
        pm->AddRegolaNomeTabella(QStringLiteral(" "));
        break;
    case 11:
        if (side)
            side->ShowHideFields();
        break;
    default:
        break;
    }
}
