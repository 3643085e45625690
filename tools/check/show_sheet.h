// A picture of an opponent's sprite sheet as the fight cuts it: the sheet enlarged, its
// transparent black as a checkerboard, the grid of frames and wound rows drawn over it and the
// cells a modder should look at marked, with a legend.
#pragma once

#include "packfiles/opponent_file.h"
#include "pixels/surface.h"

#include <QImage>
#include <QRect>
#include <QString>

namespace dustmire {

// A pixel that is drawn (not pure black) but so dark that it shows as a dark fringe around the
// figure: every channel at most this many steps above black.
constexpr int nearBlackSteps = 16;
bool isNearBlack(QRgb pixel);

// What the review found in one cell the fight reads.
struct CellReview {
    bool outside = false; // some of the cell lies outside the sheet
    bool missing = false; // the whole row lies below the sheet: the fight shows the last row
    bool empty = false;   // the part inside the sheet has no drawn pixel
    bool touchesLeft = false, touchesRight = false, touchesTop = false, touchesBottom = false;
    int nearBlack = 0; // near-black pixels in the cell
    bool touches() const { return touchesLeft || touchesRight || touchesTop || touchesBottom; }
};

// How the fight cuts the sheet of an opponent whose values are valid (sizes and frames above 0,
// no overflow in the fight).
struct SheetGrid {
    int cellWidth = 0;
    int cellHeight = 0;
    int columns = 0;     // Frames: the walking frames, left to right
    int rowsNeeded = 0;  // wound rows the fight reaches down to health 0 (one per 12 health)
    int rowsInSheet = 0; // rows the sheet holds, a row held in part counted
    int rows() const { return rowsNeeded > rowsInSheet ? rowsNeeded : rowsInSheet; }
};
SheetGrid sheetGrid(const OpponentData& data, const Surface& sheet);

// Reviews the cell in `column` and `row` of the grid.
CellReview reviewCell(const Surface& sheet, const SheetGrid& grid, int column, int row);

// Totals over every cell the picture shows.
struct SheetMarks {
    int touching = 0;
    int outside = 0;
    int missingRows = 0;
    int empty = 0;
    int nearBlackPixels = 0;
    int nearBlackCells = 0;
    bool clipped = false; // the grid goes on beyond the picture
    bool any() const { return touching + outside + missingRows + empty + nearBlackPixels > 0; }
};

// Where the enlarged sheet lies in the picture: sheet pixel (x, y) covers the zoom x zoom square
// at origin + (x, y) * zoom; the grid line before column c is the picture column
// origin.x + c * cellWidth * zoom (and so for rows).
struct SheetLayout {
    QPoint origin;
    int zoom = 1;
    QSize shown; // the part of the sheet and grid shown, in sheet pixels
};

struct SheetPicture {
    QImage image;
    SheetLayout layout;
    SheetMarks marks;
};

// The widest a sheet is drawn at least, and the most pixels a picture may take.
constexpr int sheetPictureMinWidth = 512;
constexpr qint64 sheetPictureMostPixels = qint64(4096) * 4096;

// Draws the picture. `title` and `subtitle` head it (the opponent's name and files).
SheetPicture drawSheetPicture(const OpponentData& data, const Surface& sheet, const QString& title,
                              const QString& subtitle);

// One line for the checker's output, e.g. "2 cells touch their edge, 1 empty cell".
QString describeMarks(const SheetMarks& marks);

// The colours of the picture, for the legend and the tests.
constexpr QRgb gridColour = 0xffffd200;
constexpr QRgb markColour = 0xffff00ff;
constexpr QRgb checkerLight = 0xff6e6e6e;
constexpr QRgb checkerDark = 0xff505050;

} // namespace dustmire
