// The window controls of the game: shapes, images with a border style, labels, the form frame.
#include "platform/controls.h"

#include "platform/pictures_at_scale.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>

namespace dustmire {

namespace {

// A one-pixel green line just inside the box; on a high-dpi screen it scales with the window.
void drawFrame(QPainter& painter, const QRect& box) {
    // The 1.0 pen centred half a pixel in from each edge covers exactly the box's outermost ring
    // of pixels instead of straddling two.
    painter.setPen(QPen(QColor(gameGreen), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace

// Builds the game's font for a face: each family list is tried in order, so a missing font falls
// back to the next.
QFont gameFont(Face face, int pixelSize) {
    QFont font;
    switch (face) {
    case Face::SansSerif:
        // The condensed face is as narrow as the original, so headings fit on their line.
        font.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans"),
                          QStringLiteral("Sans Serif")});
        font.setBold(true);
        break;
    case Face::Comic:
        font.setFamilies({QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
        font.setBold(true);
        break;
    case Face::Default:
        font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
        font.setBold(false);
        break;
    }
    // A pixel size keeps the text the same number of pixels high whatever the screen's
    // point-to-pixel setting.
    font.setPixelSize(pixelSize);
    font.setItalic(false);
    font.setUnderline(false);
    return font;
}

// Makes the form a frameless, black, fixed-size window with green text, centred on the primary
// screen's available area; with no primary screen it keeps its position.
void setUpForm(QWidget& form, QSize drawingArea) {
    form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    form.setWindowTitle(QStringLiteral("Form1"));
    form.setAutoFillBackground(true);
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, QColor(gameGreen));
    form.setPalette(palette);
    form.setFixedSize(drawingArea);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Integer halves of the spare room; a drawing area wider or taller than the screen gives a
        // negative offset, moving the form's corner off that edge.
        form.move(area.x() + (area.width() - drawingArea.width()) / 2,
                  area.y() + (area.height() - drawingArea.height()) / 2);
    }
}

ShapeControl::ShapeControl(QWidget* parent, QRect place) : QWidget(parent) {
    setGeometry(place);
    // Lets clicks pass to whatever lies under the frame.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(painter, rect());
}

ImageControl::ImageControl(QWidget* parent, QRect place, QImage picture)
    : QWidget(parent), m_picture(std::move(picture)) {
    setGeometry(place);
}

ImageControl::ImageControl(QWidget* parent, QRect place, assets::BuiltIn picture)
    : QWidget(parent), m_builtIn(picture) {
    setGeometry(place);
}

void ImageControl::setBorderStyle(int style) {
    // An unchanged style skips the repaint.
    if (style == m_borderStyle)
        return;
    m_borderStyle = style;
    update();
}

void ImageControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Smooths the picture when the box's size differs from the picture's.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect box = rect();
    const QImage picture = m_builtIn ? builtInFor(*this, *m_builtIn) : m_picture;
    // Style 0 draws no border; any other value draws the one-pixel frame.
    if (m_borderStyle == 0) {
        painter.drawImage(box, picture);
        return;
    }
    // A fixed single border takes one pixel on each side; the picture fills what is inside.
    painter.drawImage(box.adjusted(1, 1, -1, -1), picture);
    drawFrame(painter, box);
}

void ImageControl::mousePressEvent(QMouseEvent* event) {
    // A press of any other button clears the pending left press, so it cannot complete a click.
    m_pressed = event->button() == Qt::LeftButton;
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press and a left release, with the release inside the control.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click && m_onClick)
        m_onClick();
}

LabelControl::LabelControl(QWidget* parent, QRect place, const QString& text, const QFont& font,
                           Align align)
    : QLabel(text, parent) {
    setGeometry(place);
    setFont(font);
    setWordWrap(true);
    setAlignment(Qt::AlignTop | (align == Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft));
    setContentsMargins(0, 0, 0, 0);
    setMargin(0);
    setIndent(0);
    setTextFormat(Qt::PlainText);
    // With no filled background the parent shows around the text.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(gameGreen));
    setPalette(palette);
    // Clicks pass through until takeMouse or onClick is called.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LabelControl::takeMouse() {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void LabelControl::onClick(std::function<void()> handler) {
    m_onClick = std::move(handler);
    takeMouse();
}

void LabelControl::keepTextPainted() {
    m_keepTextPainted = true;
    // Dropping the picture makes the next paint draw the text afresh.
    m_textPicture = QPixmap();
}

void LabelControl::paintEvent(QPaintEvent* event) {
    if (!m_keepTextPainted) {
        QLabel::paintEvent(event);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // The picture is redrawn only when the text, the device pixel ratio or the label's size has
    // changed since it was made.
    if (m_textPicture.isNull() || m_textPictured != text() ||
        m_textPicture.devicePixelRatio() != ratio ||
        m_textPicture.deviceIndependentSize().toSize() != size()) {
        // The text drawn as the label draws plain text, into a picture of the label's size.
        m_textPicture = QPixmap(size() * ratio);
        m_textPicture.setDevicePixelRatio(ratio);
        m_textPicture.fill(Qt::transparent);
        QPainter painter(&m_textPicture);
        painter.setFont(font());
        // visualAlignment mirrors left and right in a right-to-left layout.
        const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) |
                          (wordWrap() ? int(Qt::TextWordWrap) : 0);
        style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), text(),
                              foregroundRole());
        m_textPictured = text();
        // Counts how often the text has been drawn into a picture.
        ++m_textPaintings;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_textPicture);
}

void LabelControl::changeEvent(QEvent* event) {
    // A new font, palette or style draws the text differently.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange || event->type() == QEvent::EnabledChange)
        m_textPicture = QPixmap();
    // The base class still gets every change, after the picture is dropped.
    QLabel::changeEvent(event);
}

void LabelControl::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    // Accepting keeps the press from reaching the parent.
    event->accept();
}

void LabelControl::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click && m_onClick)
        m_onClick();
    event->accept();
}

} // namespace dustmire
