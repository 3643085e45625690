// The screen panel behind the fight log: a dark glass screen in a riveted brass frame.
#include "assets/assets.h"
#include "assets/paint_kit.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace dustmire::assets {

namespace {

// The panel's size in game pixels, the 559 x 188 given in assets.h.
constexpr int panelWidth = 559;
constexpr int panelHeight = 188;

// Fine horizontal streaks of brushed metal, as a translucent layer.
QImage brushedStreaks(std::uint32_t seed, qreal ratio) {
    // The layer covers the whole panel at screen resolution. Each screen pixel is mapped back to
    // game coordinates by step = 1 / ratio, so the streaks land in the same place at any scale: at
    // ratio 2, px = 100 is x = 50.
    QImage layer = canvasAt({panelWidth, panelHeight}, ratio, QImage::Format_ARGB32_Premultiplied);
    const double step = 1.0 / ratio;
    for (int py = 0; py < layer.height(); ++py) {
        QRgb* line = reinterpret_cast<QRgb*>(layer.scanLine(py));
        const double y = py * step;
        for (int px = 0; px < layer.width(); ++px) {
            const double x = px * step;
            // With a cell of 1, scaling x by 0.04 and y by 1.3 makes a noise cell about 25 game
            // pixels wide and under one high, which gives the horizontal streaks.
            const double streak = valueNoise(x * 0.04, y * 1.3, 1.0, seed) - 0.5;
            // Speckle is hashed per screen pixel, not per game pixel, so the grain stays one
            // screen pixel fine at every scale.
            const double speck = latticeValue(px, py, seed + 7u) - 0.5;
            const double v = streak * 0.8 + speck * 0.35;
            // |v| is at most 0.5 x 0.8 + 0.5 x 0.35 = 0.575, so alpha stays at or below about 51
            // and the layer only tints the brass.
            const int alpha = int(std::abs(v) * 90);
            // Positive values add a pale highlight and negative ones a dark brown shade. Both are
            // premultiplied because the layer's format stores premultiplied pixels.
            line[px] = v > 0 ? qPremultiply(qRgba(255, 240, 200, alpha))
                             : qPremultiply(qRgba(40, 25, 0, alpha));
        }
    }
    return layer;
}

// First a translucent shadow, 0.8 larger and shifted down and right. Then the head, whose gradient
// centre sits up and to the left, so the rivet looks lit from the top left.
void paintRivet(QPainter& painter, const QPointF& at, double radius) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(50, 30, 5, 140));
    painter.drawEllipse(at + QPointF(0.8, 1.0), radius + 0.8, radius + 0.8);
    QRadialGradient head(at - QPointF(radius * 0.4, radius * 0.4), radius * 1.6);
    head.setColorAt(0.0, QColor(255, 244, 200));
    head.setColorAt(0.35, QColor(214, 170, 84));
    head.setColorAt(1.0, QColor(104, 70, 22));
    painter.setBrush(head);
    painter.drawEllipse(at, radius, radius);
}

// A vertical gradient between the given top and bottom: pale at the top edge, darker bands in the
// middle, darkest at the bottom edge.
QLinearGradient brassGradient(double top, double bottom) {
    QLinearGradient brass(0, top, 0, bottom);
    brass.setColorAt(0.0, QColor(240, 210, 130));
    brass.setColorAt(0.18, QColor(198, 152, 66));
    brass.setColorAt(0.5, QColor(160, 118, 44));
    brass.setColorAt(0.82, QColor(196, 150, 64));
    brass.setColorAt(1.0, QColor(110, 76, 26));
    return brass;
}

} // namespace

// Layers are painted back to front: frame, streaks, bevel, lip, glass, rivets and the top clip
// last. Later steps cover earlier ones, so the order matters.
QImage screenPanel(qreal ratio) {
    QImage image = canvasAt({panelWidth, panelHeight}, ratio, QImage::Format_RGB32);
    // Anything left outside the frame stays black.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The frame, with brushed streaks and a bevel.
    const QRectF outer(1.5, 7.5, panelWidth - 3.0, panelHeight - 9.0);
    QPainterPath frame;
    // outer runs from x 1.5 to 557.5 and y 7.5 to 186.5. The 7.5 gap at the top leaves room for
    // the clip, which starts at 0.5.
    frame.addRoundedRect(outer, 16, 16);
    painter.setPen(QPen(QColor(70, 46, 12), 1.5));
    painter.setBrush(brassGradient(outer.top(), outer.bottom()));
    painter.drawPath(frame);
    // The clip is saved and restored so that only the streak layer is limited to the frame's
    // rounded outline.
    painter.save();
    painter.setClipPath(frame);
    // The layer has the panel's full size and the same device pixel ratio, so drawn at 0, 0 it
    // lines up pixel for pixel.
    painter.drawImage(0, 0, brushedStreaks(77u, ratio));
    painter.restore();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 235, 170, 150), 1.2));
    // Inset by 2 with a corner radius of 14 (16 - 2), so the highlight follows the outer curve.
    painter.drawRoundedRect(outer.adjusted(2, 2, -2, -2), 14, 14);

    // A sunken lip around the glass.
    const QRectF lip = outer.adjusted(15, 14, -15, -14);
    // The lip is dark at the top and light at the bottom, the reverse of the frame's top light,
    // which makes it read as sunken. It spans x 16.5 to 542.5 and y 21.5 to 172.5.
    QLinearGradient lipShade(0, lip.top(), 0, lip.bottom());
    lipShade.setColorAt(0.0, QColor(90, 60, 18));
    lipShade.setColorAt(1.0, QColor(236, 200, 120));
    painter.setPen(Qt::NoPen);
    painter.setBrush(lipShade);
    painter.drawRoundedRect(lip, 12, 12);

    // The glass: dark grey, a little lighter in the middle, with a soft reflection.
    const QRectF glass = lip.adjusted(3, 3, -3, -3);
    QPainterPath glassPath;
    glassPath.addRoundedRect(glass, 10, 10);
    // The glass is 520 x 145 centred at (279.5, 97). The glow's radius of 312 reaches past the
    // corners, so no edge is left outside the gradient.
    QRadialGradient glow(glass.center(), glass.width() * 0.6);
    glow.setColorAt(0.0, QColor(62, 68, 70));
    glow.setColorAt(0.7, QColor(40, 44, 46));
    glow.setColorAt(1.0, QColor(22, 24, 26));
    painter.setBrush(glow);
    painter.drawPath(glassPath);
    painter.save();
    painter.setClipPath(glassPath);
    // A shadow 14 game pixels deep under the lip's top edge, fading from alpha 150 to clear.
    QLinearGradient shadowTop(0, glass.top(), 0, glass.top() + 14);
    shadowTop.setColorAt(0.0, QColor(0, 0, 0, 150));
    shadowTop.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.setBrush(shadowTop);
    // The pen is still NoPen from the lip, and the glass clip rounds this rectangle's corners.
    painter.drawRect(glass);
    // A slanted strip, 55% to 78% of the width at the top and 36% to 50% at the bottom, painted
    // with a faint white that fades downward.
    QPainterPath sheen;
    sheen.moveTo(glass.left() + glass.width() * 0.55, glass.top());
    sheen.lineTo(glass.left() + glass.width() * 0.78, glass.top());
    sheen.lineTo(glass.left() + glass.width() * 0.50, glass.bottom());
    sheen.lineTo(glass.left() + glass.width() * 0.36, glass.bottom());
    sheen.closeSubpath();
    QLinearGradient sheenShade(glass.topLeft(), glass.bottomLeft());
    sheenShade.setColorAt(0.0, QColor(255, 255, 255, 28));
    sheenShade.setColorAt(1.0, QColor(255, 255, 255, 4));
    painter.setBrush(sheenShade);
    painter.drawPath(sheen);
    painter.restore();

    // Rivets along the middle of the frame.
    const double inset = 7.5;
    // rivetLine spans x 9 to 550 and y 15 to 179, halfway between the frame's outer edge and the
    // lip.
    const QRectF rivetLine = outer.adjusted(inset, inset, -inset, -inset);
    for (int i = 0; i <= 12; ++i) {
        // Thirteen rivets spaced 42.75 apart, from x = 23 (i = 0) to x = 536 (i = 12).
        const double x = rivetLine.left() + 14 + (rivetLine.width() - 28) * i / 12.0;
        // Top-row rivets within 30 of the centre (279.5) would sit under the clip. Only i = 6, at
        // x = 279.5, is skipped; i = 5, at 236.75, is kept.
        if (std::abs(x - panelWidth / 2.0) > 30)
            paintRivet(painter, {x, rivetLine.top()}, 2.6);
        paintRivet(painter, {x, rivetLine.bottom()}, 2.6);
    }
    // Three rivets on each side at quarter heights: y = 56, 97 and 138.
    for (int i = 1; i <= 3; ++i) {
        const double y = rivetLine.top() + rivetLine.height() * i / 4.0;
        paintRivet(painter, {rivetLine.left(), y}, 2.6);
        paintRivet(painter, {rivetLine.right(), y}, 2.6);
    }

    // The clip at the top centre that holds the screen.
    const QRectF clip(panelWidth / 2.0 - 22, 0.5, 44, 20);
    // The clip spans x 257.5 to 301.5 and y 0.5 to 20.5, so it overlaps the frame's top edge at
    // 7.5 and is drawn over it.
    painter.setPen(QPen(QColor(70, 46, 12), 1.2));
    painter.setBrush(brassGradient(clip.top(), clip.bottom()));
    painter.drawRoundedRect(clip, 5, 5);
    painter.setBrush(QColor(60, 40, 10));
    painter.setPen(Qt::NoPen);
    // A dark slot 4 high, inset 8 from each side of the clip.
    painter.drawRoundedRect(QRectF(clip.left() + 8, clip.top() + 4, clip.width() - 16, 4), 2, 2);
    // Two small rivets, 7 in from the clip's sides and 5 up from its bottom, at (264.5, 15.5) and
    // (294.5, 15.5).
    paintRivet(painter, {clip.left() + 7, clip.bottom() - 5}, 2.2);
    paintRivet(painter, {clip.right() - 7, clip.bottom() - 5}, 2.2);
    return image;
}

} // namespace dustmire::assets
