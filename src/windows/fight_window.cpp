// The fight window.
#include "windows/fight_window.h"

#include "assets/assets.h"
#include "assets/built_in.h"
#include "platform/controls.h"
#include "platform/pictures_at_scale.h"
#include "platform/sound.h"
#include "platform/surface_view.h"
#include "platform/virtual_keys.h"
#include "runtime/trace.h"
#include "windows/drag.h"
#include "windows/event_guard.h"
#include "windows/window_host.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

namespace dustmire {

namespace {

const QString infoText =
    QStringLiteral("Привет, сдесь будет информация о создателях и прочая болтовня... пока ее нет!");

constexpr std::array<QRect, 6> gunPlaces{{
    {20, 492, 57, 37},
    {96, 492, 53, 37},
    {168, 492, 53, 37},
    {244, 492, 57, 37},
    {328, 492, 65, 37},
    {420, 492, 69, 37},
}};

// The window's fonts, by their use.
QFont titleFont() {
    return gameFont(Face::SansSerif, 24);
}
QFont headingFont() {
    return gameFont(Face::SansSerif, 16);
}
QFont healthFont() {
    return gameFont(Face::SansSerif, 13);
}
QFont messageFont() {
    return gameFont(Face::Default, 11);
}
QFont captionFont() {
    return gameFont(Face::Comic, 24);
}

template <class Control> Control* named(Control* control, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

template <class Handler> void FightWindow::handle(Handler&& handler) {
    guarded(std::forward<Handler>(handler));
    if (!isGameStopped())
        mirror();
}

FightWindow::FightWindow(WindowHost& forms)
    : m_forms(forms), m_pictures{assets::builtIn(assets::BuiltIn::Arena),
                                 assets::builtIn(assets::BuiltIn::PlayerSheet)},
      m_fight(forms.game(), forms.random(), forms.sound(), forms, m_pictures), m_tmrAlien([this] {
          traceMark("tmrAlien");
          handle([this] { m_fight.tmrAlien_Timer(); });
      }),
      m_tmrMy([this] {
          traceMark("tmrMy");
          handle([this] { m_fight.tmrMy_Timer(); });
      }),
      m_tmrPopadan([this] {
          traceMark("tmrPopadan");
          handle([this] { m_fight.tmrPopadan_Timer(); });
      }) {
    // The opponent's sheet decodes on another thread while the controls are built, unless the
    // selection list has read it already.
    OpponentReading reading = forms.takeReadAhead();
    const QString& chosen = forms.game().opponentFile;
    m_fight.startReading(reading.isFor(chosen) ? std::move(reading)
                                               : OpponentReading::start(chosen));
    setUpForm(*this, {width, height});
    setObjectName(QStringLiteral("frmFight"));
    setWindowIcon(QIcon(QPixmap::fromImage(assets::builtIn(assets::BuiltIn::GameIcon))));
    buildControls();

    // Every key press reaches the fight's key handler before the control that has the focus:
    // the window system hands keys to the window first.
    winId();
    windowHandle()->installEventFilter(this);
    traceMark("fight-built");
}

FightWindow::~FightWindow() {
    if (QWindow* handle = windowHandle())
        handle->removeEventFilter(this);
}

void FightWindow::buildControls() {
    const QFont title = titleFont();
    const QFont heading = headingFont();

    // Labels, images and shapes from the bottom of the drawing order up: later siblings lie
    // over earlier ones.
    named(new ShapeControl(this, {4, 4, 717, 477}), "Shape1");
    named(new ShapeControl(this, {688, 4, 33, 33}), "Shape2");
    auto* imgClose = new ImageControl(this, {692, 8, 25, 25}, assets::BuiltIn::CloseCross);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->onClick([this] { guarded([this] { m_forms.endNow(); }); });
    for (int index = 0; index < 6; ++index) {
        auto* gun = new ImageControl(this, gunPlaces[index], assets::weapon(index));
        gun->setObjectName(QStringLiteral("imgGun%1").arg(index));
        gun->onClick([this, index] {
            handle([this, index] { m_fight.imgGun_Click(static_cast<int16>(index)); });
        });
        m_imgGun[index] = gun;
    }
    named(new ShapeControl(this, {552, 488, 161, 45}), "Shape3");
    auto* lblStart = new LabelControl(this, {560, 496, 145, 37}, QStringLiteral("СТАРТ"), title,
                                      LabelControl::Align::Centre);
    lblStart->setObjectName(QStringLiteral("lblStart"));
    lblStart->onClick([this] { handle([this] { m_fight.lblStart_Click(); }); });
    auto* image1 = new ImageControl(this, {12, 352, 329, 121}, assets::BuiltIn::ScreenPanel);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_lblMessage = new LabelControl(this, {36, 384, 237, 65}, QString(), messageFont(),
                                    LabelControl::Align::Left);
    m_lblMessage->setObjectName(QStringLiteral("lblMessage"));
    auto* label1 =
        new LabelControl(this, {364, 348, 333, 21}, QStringLiteral("Информация о оружии"), heading,
                         LabelControl::Align::Centre);
    label1->setObjectName(QStringLiteral("Label1"));
    named(new ShapeControl(this, {4, 484, 501, 53}), "Shape4");
    named(new ShapeControl(this, {102, 8, 537, 37}), "Shape5");
    m_label2 = new LabelControl(this, {98, 8, 545, 29}, QStringLiteral("Dustmire - ВОП!"),
                                captionFont(), LabelControl::Align::Centre);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->takeMouse();
    WindowDrag::attach(m_label2);
    named(new ShapeControl(this, {36, 56, 649, 293}), "Shape6");
    named(new ShapeControl(this, {4, 4, 45, 41}), "Shape7");
    auto* image2 = new ImageControl(this, {8, 8, 37, 33}, assets::BuiltIn::GameIcon);
    image2->setObjectName(QStringLiteral("Image2"));
    image2->onClick([this] { guarded([this] { Image2_Click(); }); });

    // The child windows lie over every label, image and shape.
    m_picArena =
        new SurfaceView(this, {42, 60, Fight::arenaWidth, Fight::arenaHeight}, m_fight.arena());
    m_picArena->setObjectName(QStringLiteral("PicArena"));
    // On a finer screen the ground and the soldier are shown as painted for its scale.
    m_picArena->showAtScale(
        {&m_fight.arenaBackground(), assets::BuiltIn::Arena, &m_fight.mySheet(),
         assets::BuiltIn::PlayerSheet, assets::playerCell, &assets::playerCellAt,
         [this]() -> std::optional<SurfaceView::FigurePlace> {
             const Fight::ShownFrame& frame = m_fight.myShownFrame();
             if (!frame.shown)
                 return std::nullopt;
             return SurfaceView::FigurePlace{{frame.x, frame.y}, frame.column, frame.row};
         }});
    m_picArena->onMouseMove(
        [this](float x, float y) { handle([this, x, y] { m_fight.PicArena_MouseMove(x, y); }); });
    m_lblHealth = new LabelControl(m_picArena, {0, 0, 81, 21}, QString(), healthFont(),
                                   LabelControl::Align::Left);
    m_lblHealth->setObjectName(QStringLiteral("lblHealth"));
    m_lblHealth->keepTextPainted(); // it follows the opponent at every step
    m_lblHealth->hide();

    m_txtInfoGun = new QPlainTextEdit(this);
    m_txtInfoGun->setObjectName(QStringLiteral("txtInfoGun"));
    m_txtInfoGun->setGeometry(352, 368, 357, 101);
    m_txtInfoGun->setReadOnly(true);
    m_txtInfoGun->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_txtInfoGun->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_txtInfoGun->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtInfoGun->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtInfoGun->setFont(messageFont());
    QPalette palette = m_txtInfoGun->palette();
    palette.setColor(QPalette::Base, QColor(64, 64, 64));
    palette.setColor(QPalette::Text, QColor(gameGreen));
    m_txtInfoGun->setPalette(palette);

    // The focus goes to the arena, the first control in tab order.
    setTabOrder(m_picArena, m_txtInfoGun);
    m_picArena->setFocus();
}

void FightWindow::paintEvent(QPaintEvent* event) {
    if (!m_painted) {
        m_painted = true;
        // The window's first picture is on its way to the screen once this paint and its flush
        // are done: the next turn of the event loop marks it.
        if (tracing())
            QTimer::singleShot(0, [] { traceMark("fight-painted"); });
        // Then what waited so as not to take the processor from the window's load: the opponent's
        // sheet, when the load left it in the making, is finished, and the fight's sound output
        // gets ready with the shot's sound decoded, long before the first shot.
        QTimer::singleShot(0, this, [this] {
            m_fight.letSheetFinish();
            m_forms.sound().prepare({Fight::shotSound()});
        });
    }
    QWidget::paintEvent(event);
}

void FightWindow::warmUpPictures() {
    // On a finer screen, the pictures for its scale too, after the 1x ones the window's rules
    // take at once, in the same task: the other worker stays free for the opponent's sheet.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    QThreadPool::globalInstance()->start([ratio] {
        assets::warmUpBuiltIns();
        if (!isUnitScale(ratio))
            assets::warmUpBuiltInsAt(ratio);
    });
}

std::vector<QFont> FightWindow::warmUpFonts() {
    std::vector<QFont> fonts{titleFont(), headingFont(), healthFont(), messageFont(),
                             captionFont()};
    for (const QFont& font : fonts) // matching the face and opening it happen on first use
        QFontMetrics(font).horizontalAdvance(QStringLiteral("Dustmire - ВОП! 0123456789"));
    return fonts;
}

void FightWindow::Form_Load() {
    m_fight.Form_Load();
    mirror();
    traceMark("fight-loaded");
}

void FightWindow::showModeless() {
    show();
    raise();
    activateWindow();
    traceMark("fight-shown");
}

void FightWindow::setTitle(const QString& title) {
    m_label2->setText(title);
}
QString FightWindow::title() const {
    return m_label2->text();
}

void FightWindow::Image2_Click() {
    GameState& game = m_forms.game();
    game.msgText = infoText;
    game.msgButton = QStringLiteral("OK");
    m_forms.showMessage();
}

void FightWindow::mirror() {
    const FightControls& shown = m_fight.controls();
    m_lblHealth->setText(shown.lblHealthText);
    m_lblHealth->move(shown.lblHealthLeft, shown.lblHealthTop);
    m_lblHealth->setVisible(shown.lblHealthVisible);
    m_lblMessage->setText(shown.lblMessageText);
    if (shown.txtInfoGunText != m_shownInfo) {
        m_shownInfo = shown.txtInfoGunText;
        m_txtInfoGun->setPlainText(m_shownInfo);
    }
    for (int index = 0; index < 6; ++index)
        m_imgGun[index]->setBorderStyle(shown.gunBorder[index]);
    m_picArena->setPointerStyle(shown.arenaPointer);

    std::array<QRect, Fight::maxDirty> dirty;
    const int count = m_fight.takeDirtyRects(dirty);
    for (int i = 0; i < count; ++i)
        m_picArena->surfaceChanged(dirty[i]);

    const FightState& state = m_fight.state();
    m_tmrAlien.setInterval(state.tmrAlien);
    m_tmrMy.setInterval(state.tmrMy);
    m_tmrPopadan.setInterval(state.tmrPopadan);
}

bool FightWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int16 code = virtualKeyCode(key->key());
        const int16 shift = shiftState(key->modifiers().toInt());
        handle([this, code, shift] { m_fight.Form_KeyDown(code, shift); });
    }
    return false; // the control with the focus gets the key as well
}

void FightWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    m_forms.closedBySystem(this);
}

} // namespace dustmire
