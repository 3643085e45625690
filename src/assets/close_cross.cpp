// The close cross: a thick bright green X with a bevelled edge, on black.
#include "assets/assets.h"
#include "assets/paint_kit.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace dustmire::assets {

QImage closeCross(qreal ratio) {
    QImage image = canvasAt({100, 100}, ratio, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath cross;
    cross.moveTo(20, 20);
    cross.lineTo(80, 80);
    cross.moveTo(80, 20);
    cross.lineTo(20, 80);

    // A dark rim, the bright body, then a soft shine down the middle of each bar.
    painter.setPen(QPen(QColor(0, 70, 10), 28, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(cross);
    QLinearGradient body(0, 0, 100, 100);
    body.setColorAt(0.0, QColor(150, 255, 120));
    body.setColorAt(0.45, QColor(40, 235, 40));
    body.setColorAt(1.0, QColor(0, 150, 20));
    painter.setPen(QPen(QBrush(body), 22, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(cross);
    painter.setPen(QPen(QColor(190, 255, 170, 70), 12, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(cross);
    painter.setPen(QPen(QColor(235, 255, 225, 110), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(cross);
    return image;
}

} // namespace dustmire::assets
