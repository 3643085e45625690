// The game icon: a green cross-hair sight on black with the title "ВОП!" in red across it.
#include "assets/assets.h"
#include "assets/paint_kit.h"

#include <QPainter>
#include <QPainterPath>

namespace dustmire::assets {

namespace {

// The title drawn as strokes, so that it looks the same without any font installed.
QPainterPath titleLettering() {
    QPainterPath path;
    // В
    path.moveTo(3.5, 11.5);
    path.lineTo(3.5, 20.5);
    path.moveTo(3.5, 11.5);
    path.lineTo(6.0, 11.5);
    path.cubicTo(8.6, 11.5, 8.6, 15.8, 6.0, 15.8);
    path.lineTo(3.5, 15.8);
    path.moveTo(6.0, 15.8);
    path.cubicTo(9.2, 15.8, 9.2, 20.5, 6.0, 20.5);
    path.lineTo(3.5, 20.5);
    // О
    path.addEllipse(QRectF(10.6, 11.5, 5.6, 9.0));
    // П
    path.moveTo(19.0, 20.5);
    path.lineTo(19.0, 11.5);
    path.lineTo(24.2, 11.5);
    path.lineTo(24.2, 20.5);
    // !
    path.moveTo(27.4, 11.3);
    path.lineTo(27.4, 17.4);
    return path;
}

} // namespace

QImage gameIcon(qreal ratio) {
    QImage image = canvasAt({32, 32}, ratio, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QColor sight(40, 230, 70);
    painter.setPen(QPen(sight, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(16, 16), 13.2, 13.2);
    painter.setPen(QPen(sight, 1.2));
    for (const QLineF& tick : {QLineF(16, 0.5, 16, 7), QLineF(16, 25, 16, 31.5),
                               QLineF(0.5, 16, 7, 16), QLineF(25, 16, 31.5, 16)})
        painter.drawLine(tick);

    const QPainterPath title = titleLettering();
    painter.setPen(QPen(Qt::black, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(title);
    painter.drawEllipse(QPointF(27.4, 20.2), 1.8, 1.8);
    painter.setPen(QPen(QColor(235, 30, 25), 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(title);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(235, 30, 25));
    painter.drawEllipse(QPointF(27.4, 20.2), 1.0, 1.0);
    return image;
}

} // namespace dustmire::assets
