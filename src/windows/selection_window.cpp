// The opponent selection window.
#include "windows/selection_window.h"

#include "assets/built_in.h"
#include "platform/controls.h"
#include "runtime/game_rules.h"
#include "runtime/int16.h"
#include "runtime/run_time_error.h"
#include "runtime/trace.h"
#include "windows/drag.h"
#include "windows/event_guard.h"
#include "windows/fight_window.h"
#include "windows/window_host.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>

namespace dustmire {

namespace {

const QString titlePrefix = QStringLiteral("Dustmire - ВОП!    ");

} // namespace

SelectionWindow::SelectionWindow(WindowHost& forms) : m_forms(forms) {
    setUpForm(*this, {width, height});
    setObjectName(QStringLiteral("frmSetMonstr"));

    // Labels, images and shapes from the bottom of the drawing order up; the list, a child
    // window, lies over all of them.
    auto* label1 =
        new LabelControl(this, {8, 12, 349, 53}, QStringLiteral("Выбери себе противника!"),
                         gameFont(Face::SansSerif, 24), LabelControl::Align::Centre);
    label1->setObjectName(QStringLiteral("Label1"));
    auto* shape1 = new ShapeControl(this, {4, 4, 401, 273});
    shape1->setObjectName(QStringLiteral("Shape1"));
    auto* shape2 = new ShapeControl(this, {364, 4, 41, 37});
    shape2->setObjectName(QStringLiteral("Shape2"));
    auto* image1 =
        new ImageControl(this, {372, 8, 29, 29}, assets::builtIn(assets::BuiltIn::CloseCross));
    image1->setObjectName(QStringLiteral("Image1"));
    image1->onClick([this] { guarded([this] { m_forms.endNow(); }); });

    m_lstMonstr = new QListWidget(this);
    m_lstMonstr->setObjectName(QStringLiteral("lstMonstr"));
    m_lstMonstr->setGeometry(24, 56, 353, 184);
    m_lstMonstr->setFont(gameFont(Face::SansSerif, 16));
    m_lstMonstr->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of the same font; measuring only the first keeps a catalogue of
    // very long names quick to show.
    m_lstMonstr->setUniformItemSizes(true);
    m_lstMonstr->setSortingEnabled(false);
    QPalette palette = m_lstMonstr->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::Text, QColor(gameGreen));
    m_lstMonstr->setPalette(palette);
    // A choice is a change of the selected row, by the mouse or the keyboard. The current row
    // that the list sets by itself when it takes the focus selects nothing, so it is no choice.
    connect(m_lstMonstr, &QListWidget::itemSelectionChanged, this,
            [this] { guarded([this] { lstMonstr_Click(); }); });
    // As in any list box, only the left button picks a row.
    m_lstMonstr->viewport()->installEventFilter(this);
    // The first navigation key picks the row the list's caret rests on (see firstKey).
    m_lstMonstr->installEventFilter(this);
    // The pointer resting on a row starts reading that opponent, so that a click finds it read.
    m_lstMonstr->viewport()->setMouseTracking(true);

    label1->takeMouse();
    WindowDrag::attach(label1);
    m_lstMonstr->setFocus();
}

SelectionWindow::~SelectionWindow() {
    // The list empties itself while it is destroyed; that is no choice.
    disconnect(m_lstMonstr, nullptr, this, nullptr);
}

bool SelectionWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_lstMonstr && event->type() == QEvent::KeyPress)
        return firstKey(static_cast<QKeyEvent*>(event)->key());
    if (watched != m_lstMonstr->viewport())
        return false;
    if (event->type() == QEvent::MouseButtonPress && tracing()) {
        // The press as the window system stamped it, and when it reached the list.
        traceMarkAt("click", double(static_cast<QMouseEvent*>(event)->timestamp()));
        traceMark("click-handled");
    }
    if (event->type() == QEvent::MouseMove) {
        readAheadAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        warmUpFight();
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        return static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton;
    case QEvent::MouseMove:
        return (static_cast<QMouseEvent*>(event)->buttons() & ~Qt::LeftButton) != Qt::NoButton;
    default:
        return false;
    }
}

bool SelectionWindow::firstKey(int key) {
    // A list box of the game's platform keeps its caret on the first row while no row is
    // selected, and any navigation key first selects the caret row, whichever way it points.
    // Qt's list would move from there (Down picks row 1, End the last row) or do nothing (Up,
    // Home); the first selection is the choice, so it has to be the row the player sees marked.
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        break;
    default:
        return false;
    }
    if (!m_lstMonstr->selectedItems().isEmpty() || m_lstMonstr->count() == 0)
        return false;
    // Selecting the row is the list's change of selection, which chooses the opponent.
    m_lstMonstr->setCurrentRow(0);
    return true;
}

void SelectionWindow::readAheadAt(QPoint position) {
    const int row = m_lstMonstr->indexAt(position).row();
    const qsizetype k = qsizetype(row) + 1; // the row's entry, as a click picks it
    if (row >= 0 && k < qsizetype(m_opponentFiles.size()) && !m_opponentFiles.at(k).isEmpty())
        m_forms.readAhead(m_opponentFiles.at(k));
}

void SelectionWindow::Form_Load() {
    Catalogue catalogue = readCatalogue();
    m_lstMonstr->addItems(catalogue.names);
    m_opponentFiles = std::move(catalogue.opponentFiles);
}

void SelectionWindow::lstMonstr_Click() {
    const QList<QListWidgetItem*> selected = m_lstMonstr->selectedItems();
    if (selected.isEmpty())
        return; // a row can be left unselected only by the list itself; that is no choice
    const int row = m_lstMonstr->row(selected.front());
    const int16 k = add16(toInt16(row), 1);
    if (k < 0 || k > catalogueCapacity)
        throw RunTimeError(ErrorNumber::SubscriptRange);

    const QString& dataFile = m_opponentFiles.at(k);
    m_forms.game().opponentFile = dataFile;
    // The first reference to the fight window loads it, and its load handler reads the
    // opponent's data file before the title is set.
    const QString title = titlePrefix + m_lstMonstr->item(row)->text();
    try {
        m_forms.showFight(title);
    } catch (RunTimeError& error) {
        // A fault of the data file also names the catalogue record that gave its path.
        if (error.place().file == namedFile(dataFile))
            error.note(QStringLiteral("named in %1, record %2")
                           .arg(QLatin1String(catalogueFileName))
                           .arg(k));
        throw;
    }
    m_forms.unloadSelection();
}

void SelectionWindow::warmUpFight() {
    if (!m_warmedUp) {
        m_warmedUp = true;
        FightWindow::warmUpPictures();
        // The fonts take this thread: only once the pointer has slowed down over the list, so
        // that a click arriving with the pointer is handled at once.
        QTimer::singleShot(50, this, [this] { m_fightFonts = FightWindow::warmUpFonts(); });
    }
}

void SelectionWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    m_forms.closedBySystem(this);
}

} // namespace dustmire
