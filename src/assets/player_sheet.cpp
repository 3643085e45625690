// The player sprite sheet: the soldier in four poses, five frames of the shot in each.
#include "assets/assets.h"
#include "assets/paint_kit.h"
#include "assets/soldier_figure.h"

namespace dustmire::assets {

namespace {

constexpr int frameWidth = 50;
constexpr int frameHeight = 61;
constexpr int columns = 5;

constexpr SoldierPose rowPoses[] = {SoldierPose::RifleAcrossBody, SoldierPose::PistolArmOut,
                                    SoldierPose::BigPistolArmOut, SoldierPose::HeavyRifleLow};

// Column 0 at rest, 1 the shot with its flash, 2 to 4 the weapon settling back.
constexpr double columnRecoil[columns] = {0.0, 0.35, 1.0, 0.5, 0.15};

} // namespace

QImage playerSheet() {
    QImage sheet(frameWidth * columns, frameHeight * 4, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter out(&sheet);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < columns; ++column) {
            QImage layer(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
            {
                QPainter painter(&layer);
                painter.setRenderHint(QPainter::Antialiasing);
                paintSoldier(painter, {rowPoses[row], columnRecoil[column], column == 1});
            }
            out.drawImage(column * frameWidth, row * frameHeight, spriteOnBlack(layer));
        }
    return sheet;
}

} // namespace dustmire::assets
