// The player sprite sheet: the soldier in four poses, five frames of the shot in each.
#include "assets/assets.h"
#include "assets/paint_kit.h"
#include "assets/soldier_figure.h"

#include <QPainter>

#include <cstring>

namespace dustmire::assets {

namespace {

constexpr int columns = 5;

constexpr SoldierPose rowPoses[] = {SoldierPose::RifleAcrossBody, SoldierPose::PistolArmOut,
                                    SoldierPose::BigPistolArmOut, SoldierPose::HeavyRifleLow};

// Column 0 at rest, 1 the shot with its flash, 2 to 4 the weapon settling back.
constexpr double columnRecoil[columns] = {0.0, 0.35, 1.0, 0.5, 0.15};

} // namespace

QSize playerCellAt(qreal ratio) {
    return sizeAt(playerCell, ratio);
}

QImage playerSheet(qreal ratio) {
    // Whole cells of the screen's pixels, so that a frame is cut from the sheet exactly.
    const QSize cell = playerCellAt(ratio);
    QImage sheet(cell.width() * columns, cell.height() * 4, QImage::Format_RGB32);
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(Qt::black);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < columns; ++column) {
            QImage layer = canvasAt(playerCell, ratio, QImage::Format_ARGB32_Premultiplied);
            {
                QPainter painter(&layer);
                painter.setRenderHint(QPainter::Antialiasing);
                paintSoldier(painter, {rowPoses[row], columnRecoil[column], column == 1});
            }
            const QImage sprite = spriteOnBlack(layer);
            for (int y = 0; y < cell.height(); ++y)
                std::memcpy(sheet.scanLine(row * cell.height() + y) + column * cell.width() * 4,
                            sprite.constScanLine(y), std::size_t(cell.width()) * 4);
        }
    return sheet;
}

} // namespace dustmire::assets
