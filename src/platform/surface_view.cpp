// A picture box on screen.
#include "platform/surface_view.h"

#include "platform/arena_at_scale.h"
#include "platform/pictures_at_scale.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dustmire {

namespace {

// The most lines of the screen's pixels copied in one go.
constexpr int copyBandLines = 64;

} // namespace

SurfaceView::SurfaceView(QWidget* parent, QRect place, const Surface& surface)
    : QWidget(parent), m_surface(surface) {
    setGeometry(place);
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel comes from the surface
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
}

void SurfaceView::onMouseMove(std::function<void(float, float)> handler) {
    m_onMouseMove = std::move(handler);
    setMouseTracking(static_cast<bool>(m_onMouseMove));
}

void SurfaceView::setPointerStyle(int style) {
    if (style == m_pointerStyle)
        return;
    m_pointerStyle = style;
    setCursor(style == 2 ? Qt::CrossCursor : Qt::ArrowCursor);
}

void SurfaceView::surfaceChanged(QRect rect) {
    rect = differingPixels(rect);
    if (!m_display.isNull() && m_atScale && m_atScale->figureAt) {
        // The figure painted for the scale differs from frame to frame also where its game
        // pixels do not: where it was and where it is are worked out anew when it changes.
        const std::optional<FigurePlace> figure = m_atScale->figureAt();
        if (figure != m_figureWorkedOut) {
            for (const std::optional<FigurePlace>& place : {m_figureWorkedOut, figure})
                if (place) {
                    m_changed += figureArea(*place);
                    update(figureArea(*place));
                }
            m_figureWorkedOut = figure;
        }
    }
    if (rect.isEmpty())
        return;
    if (!m_display.isNull())
        m_changed += rect;
    update(rect);
}

QRect SurfaceView::figureArea(const FigurePlace& place) const {
    // A pixel more each way than the cell: the cell for the scale is rounded up.
    return QRect(place.at, m_atScale->figureCell + QSize(1, 1));
}

QRect SurfaceView::differingPixels(QRect rect) {
    const QImage& image = m_surface.image();
    rect &= image.rect();
    if (rect.isEmpty() || image.depth() != 32)
        return rect;
    if (m_told.size() != image.size() || m_told.format() != image.format()) {
        m_told = image.copy();
        return rect;
    }
    int left = rect.right() + 1;
    int right = rect.left() - 1;
    int top = -1;
    int bottom = -1;
    const std::size_t rowBytes = std::size_t(rect.width()) * sizeof(QRgb);
    // The rows are walked by their strides from the first: Qt's scanLine() checks and detaches
    // at every call, which would cost more than comparing these few pixels.
    const qsizetype nowStride = image.bytesPerLine();
    const qsizetype toldStride = m_told.bytesPerLine();
    const uchar* nowRow = image.constBits() + rect.top() * nowStride + rect.left() * 4;
    uchar* toldRow = m_told.bits() + rect.top() * toldStride + rect.left() * 4;
    for (int y = rect.top(); y <= rect.bottom(); ++y, nowRow += nowStride, toldRow += toldStride) {
        const auto* now = reinterpret_cast<const QRgb*>(nowRow);
        auto* told = reinterpret_cast<QRgb*>(toldRow);
        if (std::memcmp(now, told, rowBytes) == 0)
            continue;
        int first = 0;
        while (now[first] == told[first])
            ++first;
        int last = rect.width() - 1;
        while (now[last] == told[last])
            --last;
        left = std::min(left, rect.left() + first);
        right = std::max(right, rect.left() + last);
        if (top < 0)
            top = y;
        bottom = y;
        std::memcpy(told + first, now + first, std::size_t(last + 1 - first) * sizeof(QRgb));
    }
    if (top < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void SurfaceView::showAtScale(AtScale look) {
    m_atScale = std::move(look);
    m_display = QImage();
    m_changed = QRegion();
    update();
}

bool SurfaceView::paintAtScale(QPainter& painter, const QRegion& region) {
    const qreal ratio = devicePixelRatioF();
    if (!m_atScale || isUnitScale(ratio)) {
        m_display = QImage();
        m_changed = QRegion();
        return false;
    }
    const QImage plainAtScale = builtInFor(*this, m_atScale->plainPicture);
    if (isUnitScale(plainAtScale.devicePixelRatio()))
        return false; // painted on a worker meanwhile: this view is repainted when it is ready
    const QImage sheetAtScale = builtInFor(*this, m_atScale->figureSheetPicture);
    const bool sheetReady = !isUnitScale(sheetAtScale.devicePixelRatio());

    // The whole picture is worked out anew when the scale or a picture for it changes (a
    // window moved to another screen, the figure's sheet ready), else only what is repainted
    // and has changed since.
    QRegion toCompose = region & m_changed;
    m_changed -= toCompose;
    const QSize size(int(std::ceil(m_surface.width() * ratio)),
                     int(std::ceil(m_surface.height() * ratio)));
    if (m_display.size() != size || m_display.devicePixelRatio() != ratio ||
        m_displayPlainKey != plainAtScale.cacheKey() ||
        m_displaySheetKey != (sheetReady ? sheetAtScale.cacheKey() : 0)) {
        m_display = QImage(size, QImage::Format_RGB32);
        m_display.setDevicePixelRatio(ratio);
        m_displayPlainKey = plainAtScale.cacheKey();
        m_displaySheetKey = sheetReady ? sheetAtScale.cacheKey() : 0;
        toCompose = QRegion(m_surface.image().rect());
        m_changed = QRegion();
        if (m_atScale->figureAt)
            m_figureWorkedOut = m_atScale->figureAt();
    }
    FigureAtScale figure;
    const FigureAtScale* shownFigure = nullptr;
    if (sheetReady && m_atScale->figureAt && m_atScale->figureSheet != nullptr) {
        if (const std::optional<FigurePlace> place = m_atScale->figureAt()) {
            const QSize cell = m_atScale->figureCell;
            const QSize cellAtScale = m_atScale->figureCellAt(ratio);
            figure.at = place->at;
            figure.sheet = &m_atScale->figureSheet->image();
            figure.cell =
                QRect(QPoint(place->column * cell.width(), place->row * cell.height()), cell);
            figure.sheetAtScale = &sheetAtScale;
            figure.cellAtScale = QRect(
                QPoint(place->column * cellAtScale.width(), place->row * cellAtScale.height()),
                cellAtScale);
            if (sheetAtScale.rect().contains(figure.cellAtScale) &&
                figure.sheet->rect().contains(figure.cell))
                shownFigure = &figure;
        }
    }
    for (const QRect& rect : toCompose)
        composeArenaAtScale(m_display, rect, ratio, m_surface.image(), m_atScale->plain->image(),
                            plainAtScale, shownFigure);
    const int whole = int(std::lround(ratio));
    if (std::abs(ratio - whole) < 1e-9) {
        // A whole scale: each rectangle is a plain copy of the screen's pixels, in bands short
        // enough that Qt copies them on this thread: from about a hundred lines on it hands a
        // copy to worker threads, whose waking costs more than these few kilobytes.
        const int band = std::max(1, copyBandLines / whole);
        for (const QRect& rect : region)
            for (int top = rect.top(); top <= rect.bottom(); top += band) {
                const QRect part(rect.left(), top, rect.width(),
                                 std::min(band, rect.bottom() + 1 - top));
                painter.drawImage(part.topLeft(), m_display,
                                  QRect(part.topLeft() * whole, part.size() * whole));
            }
    } else {
        painter.setClipRegion(region);
        painter.drawImage(QPoint(0, 0), m_display);
    }
    return true;
}

void SurfaceView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (paintAtScale(painter, event->region()))
        return;
    const QImage& image = m_surface.image();
    for (const QRect& rect : event->region()) {
        const QRect inside = rect & image.rect();
        if (inside != rect)
            painter.fillRect(rect, Qt::black); // beyond a surface smaller than the box
        if (!inside.isEmpty())
            painter.drawImage(inside.topLeft(), image, inside);
    }
}

void SurfaceView::mouseMoveEvent(QMouseEvent* event) {
    if (m_onMouseMove) {
        const QPointF at = event->position();
        m_onMouseMove(static_cast<float>(at.x()), static_cast<float>(at.y()));
    }
}

void SurfaceView::keyPressEvent(QKeyEvent* event) {
    // The window's key handler has had the key already; the picture box uses none itself.
    event->accept();
}

} // namespace dustmire
