// Draws an opponent's sheet as the fight cuts it. Pixels are written straight into the picture
// (bounded by its size, whatever the grid); only the text goes through QPainter.
#include "check/show_sheet.h"
#include "runtime/game_rules.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace dustmire {

namespace {

// The picture's ground, filled first and left wherever neither the sheet nor the grid reaches;
// dimmed() also blends halfway toward it, so parts of the sheet the fight never reads fade into
// it.
constexpr QRgb backdrop = 0xff202020;    // around the sheet
constexpr QRgb hatchGround = 0xff303030; // under the hatching of cells outside the sheet
constexpr QRgb textColour = 0xffeeeeee;
// Side of a checkerboard square in picture pixels, not sheet pixels, so the checker keeps its size
// whatever the zoom.
constexpr int checkerSquare = 8;
constexpr int margin = 8;
// Height of a text line; the header, the legend and the notes are laid out in steps of it (plus
// 3), and a zoomed cell must be at least this tall to carry a row label.
constexpr int lineHeight = 17;
constexpr int smallestMarkedCell = 8; // picture pixels a cell needs for its lines and marks

// Squares are aligned to the picture, e.g. (9, 0) gives 1 + 0, odd, so dark; (3, 3) gives 0, so
// light.
QRgb checker(int px, int py) {
    return ((px / checkerSquare + py / checkerSquare) % 2) != 0 ? checkerDark : checkerLight;
}

// Diagonal stripes two pixels wide every eight, running where px + py is constant; the picture's
// coordinates are never negative, so the remainder stays in 0 to 7.
bool hatched(int px, int py) {
    return (px + py) % 8 < 2;
}

// Averages each channel with the backdrop and forces full alpha through qRgb, e.g. 0xff40a040
// becomes 0xff306030.
QRgb dimmed(QRgb colour) {
    return qRgb((qRed(colour) + qRed(backdrop)) / 2, (qGreen(colour) + qGreen(backdrop)) / 2,
                (qBlue(colour) + qBlue(backdrop)) / 2);
}

// A sheet pixel as the picture shows it at picture place (px, py).
QRgb shown(QRgb pixel, int px, int py) {
    // Pure black in the colour channels is transparent whatever its alpha, the same test
    // reviewCell uses to skip undrawn pixels.
    if ((pixel & 0xffffff) == 0)
        return checker(px, py);
    // Near-black pixels are repainted in the mark colour so they stand out against the dark
    // checker.
    if (isNearBlack(pixel))
        return markColour;
    // Alpha is forced to full because the picture is Format_RGB32, whose unused byte must be 0xff.
    return pixel | 0xff000000;
}

// Writes straight into the scanlines of a 32-bit image held by reference, so the image must
// outlive the canvas; every method clips to the image, so callers may pass rectangles partly or
// wholly outside it.
class Canvas {
public:
    explicit Canvas(QImage& image) : m_image(image) {}
    void set(int x, int y, QRgb colour) {
        if (x >= 0 && y >= 0 && x < m_image.width() && y < m_image.height())
            reinterpret_cast<QRgb*>(m_image.scanLine(y))[x] = colour;
    }
    // QRect's right() and bottom() are inclusive, hence the + 1 for std::fill's end; an
    // intersection that is empty makes the loop run zero times.
    void fill(const QRect& rect, QRgb colour) {
        const QRect clipped = rect & m_image.rect();
        for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(m_image.scanLine(y));
            std::fill(row + clipped.left(), row + clipped.right() + 1, colour);
        }
    }
    // Both diagonals of the rectangle, `thickness` pixels wide.
    void cross(const QRect& rect, int thickness, QRgb colour) {
        // Stepping along the longer side moves at most one pixel per step on either axis, so the
        // lines have no gaps; e.g. a 20x10 box takes 20 steps with y = i / 2. An empty rectangle
        // gives no steps and draws nothing.
        const int steps = std::max(rect.width(), rect.height());
        for (int i = 0; i < steps; ++i) {
            // The products go through qint64 so large rectangles cannot overflow int before the
            // division.
            const int x = rect.left() + static_cast<int>(qint64(i) * rect.width() / steps);
            const int y = rect.top() + static_cast<int>(qint64(i) * rect.height() / steps);
            // Mirrors y about the rectangle's middle to give the other diagonal at the same x.
            const int y2 = rect.bottom() - (y - rect.top());
            // Thickness grows each line to the right; set() drops any pixel that falls off the
            // image.
            for (int t = 0; t < thickness; ++t) {
                set(x + t, y, colour);
                set(x + t, y2, colour);
            }
        }
    }
    // Same pattern as the hatching of grid cells outside the sheet in drawSheetPicture, so the
    // legend's swatch matches the picture.
    void hatch(const QRect& rect) {
        const QRect clipped = rect & m_image.rect();
        for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(m_image.scanLine(y));
            for (int x = clipped.left(); x <= clipped.right(); ++x)
                row[x] = hatched(x, y) ? markColour : hatchGround;
        }
    }

private:
    QImage& m_image;
};

// Row r covers the health from health - r * healthPerWound down through the next healthPerWound -
// 1 values; e.g. health 30 and 12 per wound give row 1 "health 18 to 7". A row at or past
// rowsInSheet is labelled with the row shown instead.
QString rowLabel(const OpponentData& data, const SheetGrid& grid, int row) {
    if (row >= grid.rowsInSheet)
        return QStringLiteral("row %1 missing: shows row %2").arg(row).arg(grid.rowsInSheet - 1);
    const int high = data.health - healthPerWound * row;
    const int low = high - (healthPerWound - 1);
    // Both %1 in the wound text take the same row number.
    QString text =
        row == 0 ? QStringLiteral("row 0, unhurt: health %1 to %2").arg(high).arg(low)
                 : QStringLiteral("row %1, wound %1: health %2 to %3").arg(row).arg(high).arg(low);
    // The sheet's last row gets "and below", since it also stands for every row below it.
    if (row == grid.rowsInSheet - 1)
        text += QStringLiteral(" and below");
    return text;
}

// The swatch chooses how drawSwatch paints the sample beside the text; the order of the legend
// array is the order of its lines.
struct LegendItem {
    enum Swatch { Grid, Checker, NearBlack, Touch, Outside, Empty, Unused } swatch;
    QString text;
};

// drawSheetPicture puts entry i on legend line i + 1, below the heading, and counts these entries
// into legendLines.
const LegendItem legend[] = {
    {LegendItem::Grid,
     QStringLiteral("the fight's grid: a column per frame (played left to right "
                    "as it walks, backwards when hit), a row per 12 health lost")},
    {LegendItem::Checker, QStringLiteral("transparent: pure black (0, 0, 0)")},
    {LegendItem::NearBlack,
     QStringLiteral("near-black pixel (no channel above %1): drawn, it shows as a dark fringe; "
                    "make it pure black or lighter")
         .arg(nearBlackSteps)},
    {LegendItem::Touch, QStringLiteral("the figure touches the cell's edge: it is cut off there "
                                       "in the fight; leave a transparent border")},
    {LegendItem::Outside, QStringLiteral("read by the fight but outside the sheet: a frame shows "
                                         "what the one before left, a row the last row")},
    {LegendItem::Empty, QStringLiteral("empty cell the fight draws: the opponent vanishes for "
                                       "that frame")},
    {LegendItem::Unused, QStringLiteral("part of the sheet the fight never reads")},
};

// Each sample imitates how the picture itself marks the case: a grid cross, the checker, two
// mark-coloured dots, an edge bar, the hatch, an empty-cell cross and a dimmed green.
void drawSwatch(Canvas& canvas, LegendItem::Swatch swatch, const QRect& box) {
    switch (swatch) {
    case LegendItem::Grid:
        canvas.fill(box, backdrop);
        canvas.fill(QRect(box.left(), box.center().y(), box.width(), 1), gridColour);
        canvas.fill(QRect(box.center().x(), box.top(), 1, box.height()), gridColour);
        break;
    case LegendItem::Checker:
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                canvas.set(x, y, checker(x, y));
        break;
    case LegendItem::NearBlack:
        canvas.fill(box, checkerLight);
        canvas.fill(QRect(box.left() + 4, box.top() + 3, 4, 4), markColour);
        canvas.fill(QRect(box.left() + 12, box.top() + 7, 4, 4), markColour);
        break;
    case LegendItem::Touch:
        canvas.fill(box, checkerLight);
        canvas.fill(QRect(box.left(), box.top(), 3, box.height()), markColour);
        break;
    case LegendItem::Outside:
        canvas.hatch(box);
        break;
    case LegendItem::Empty:
        canvas.fill(box, checkerLight);
        canvas.cross(box, 2, markColour);
        break;
    case LegendItem::Unused:
        canvas.fill(box, dimmed(0xff40a040));
        break;
    }
}

// Pixel size rather than point size, so the text's height in the picture does not depend on the
// screen it was made on.
QFont labelFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    return font;
}

} // namespace

// The (r | g | b) test excludes pure black, which is transparent, and alpha is ignored; e.g. (10,
// 16, 0) is near black, (0, 17, 0) is not.
bool isNearBlack(QRgb pixel) {
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    return (r | g | b) != 0 && r <= nearBlackSteps && g <= nearBlackSteps && b <= nearBlackSteps;
}

SheetGrid sheetGrid(const OpponentData& data, const Surface& sheet) {
    SheetGrid grid;
    // Sizes and frames are clamped to at least 1, so the divisions here and in drawSheetPicture
    // never divide by zero.
    grid.cellWidth = std::max<int>(data.width, 1);
    grid.cellHeight = std::max<int>(data.height, 1);
    grid.columns = std::max<int>(data.frames, 1);
    // One row per healthPerWound plus the unhurt row, e.g. health 30 with 12 per wound gives 30 /
    // 12 + 1 = 3 rows; no health needs only row 0.
    grid.rowsNeeded = data.health > 0 ? data.health / healthPerWound + 1 : 1;
    // Rounds up, so a row the sheet holds only in part counts, e.g. height 100 with 48-pixel cells
    // gives 3.
    grid.rowsInSheet = (sheet.height() + grid.cellHeight - 1) / grid.cellHeight;
    return grid;
}

CellReview reviewCell(const Surface& sheet, const SheetGrid& grid, int column, int row) {
    CellReview review;
    // Cell edges in qint64 so column * cellWidth cannot overflow for large grids.
    const qint64 left = qint64(column) * grid.cellWidth;
    const qint64 top = qint64(row) * grid.cellHeight;
    const qint64 right = left + grid.cellWidth;  // one past
    const qint64 bottom = top + grid.cellHeight; // one past
    review.missing = top >= sheet.height();
    review.outside = right > sheet.width() || bottom > sheet.height();
    // A cell wholly below or right of the sheet returns here with empty still false; only cells
    // with some part inside are scanned.
    if (review.missing || left >= sheet.width())
        return review;
    // The scan is clipped to the sheet, but the touch tests below compare with the full cell's
    // edges, so a cell cut off by the sheet's right or bottom edge can never touch that side.
    const int endX = static_cast<int>(std::min<qint64>(right, sheet.width()));
    const int endY = static_cast<int>(std::min<qint64>(bottom, sheet.height()));
    bool drawn = false;
    for (int y = static_cast<int>(top); y < endY; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(sheet.image().constScanLine(y));
        for (int x = static_cast<int>(left); x < endX; ++x) {
            const QRgb pixel = line[x];
            // Pure black is skipped as transparent; near-black pixels still count as drawn.
            if ((pixel & 0xffffff) == 0)
                continue;
            drawn = true;
            if (isNearBlack(pixel))
                ++review.nearBlack;
            review.touchesLeft |= x == left;
            review.touchesRight |= x == right - 1;
            review.touchesTop |= y == top;
            review.touchesBottom |= y == bottom - 1;
        }
    }
    review.empty = !drawn;
    return review;
}

SheetPicture drawSheetPicture(const OpponentData& data, const Surface& sheet, const QString& title,
                              const QString& subtitle) {
    // Sheet sizes are clamped to 1 for the zoom's division and the bounds on the part shown.
    const SheetGrid grid = sheetGrid(data, sheet);
    const qint64 gridWidth = qint64(grid.columns) * grid.cellWidth;
    const qint64 gridHeight = qint64(grid.rows()) * grid.cellHeight;
    const int sheetWidth = std::max(sheet.width(), 1);
    const int sheetHeight = std::max(sheet.height(), 1);

    // The part shown: the sheet, and the grid beyond it as far as a picture of bounded size goes.
    constexpr qint64 farthest = 4096;
    // Shows at least the whole sheet, and grid beyond it only up to 4096 pixels, e.g. a 300-wide
    // sheet on a 10000-wide grid shows 4096, a 5000-wide sheet on a 6000-wide grid shows 5000.
    qint64 shownWidth =
        std::min(std::max<qint64>(sheetWidth, gridWidth), std::max<qint64>(sheetWidth, farthest));
    qint64 shownHeight = std::min(std::max<qint64>(sheetHeight, gridHeight),
                                  std::max<qint64>(sheetHeight, farthest));
    // Over the pixel budget the height shrinks first, then the width, neither below the sheet's
    // own size, so an oversized sheet can stay over budget.
    if (shownWidth * shownHeight > sheetPictureMostPixels)
        shownHeight = std::max<qint64>(sheetHeight, sheetPictureMostPixels / shownWidth);
    if (shownWidth * shownHeight > sheetPictureMostPixels)
        shownWidth = std::max<qint64>(sheetWidth, sheetPictureMostPixels / shownHeight);

    SheetPicture picture;
    picture.marks.clipped = shownWidth < gridWidth || shownHeight < gridHeight;
    // The smallest whole zoom that makes the sheet at least sheetPictureMinWidth wide, e.g. 100
    // pixels gives 6; it drops while the zoomed area with its closing grid line exceeds the
    // budget, down to 1.
    int zoom = std::max(1, (sheetPictureMinWidth + sheetWidth - 1) / sheetWidth);
    while (zoom > 1 && (shownWidth * zoom + 1) * (shownHeight * zoom + 1) > sheetPictureMostPixels)
        --zoom;
    const int cellW = grid.cellWidth * zoom;
    const int cellH = grid.cellHeight * zoom;

    // Labels: a row's beside it where the row is tall enough to hold a line.
    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    // Row labels appear only when a zoomed cell is a text line tall.
    const bool rowLabels = cellH >= lineHeight;
    // Rounded up, so a cell shown only in part still gets its lines, labels and marks, capped at
    // the grid's own counts.
    const int shownRows = static_cast<int>(
        std::min<qint64>(grid.rows(), (shownHeight + grid.cellHeight - 1) / grid.cellHeight));
    const int shownColumns = static_cast<int>(
        std::min<qint64>(grid.columns, (shownWidth + grid.cellWidth - 1) / grid.cellWidth));
    int labelWidth = 0;
    if (rowLabels)
        for (int row = 0; row < shownRows; ++row)
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(rowLabel(data, grid, row)));
    // The area starts past the row labels' column when there is one.
    const int left = margin + (rowLabels ? labelWidth + margin : 0);
    // Room for the title, the subtitle and the column labels, three lines, plus a small gap.
    const int top = margin + 3 * lineHeight + 4;
    // The + 1 leaves a picture column and row for the closing grid line at the far edge.
    const int areaWidth = static_cast<int>(shownWidth) * zoom + 1;
    const int areaHeight = static_cast<int>(shownHeight) * zoom + 1;
    constexpr int legendWidth = 760;
    const int legendTop = top + areaHeight + margin;
    // Legend entries plus the heading, the "Found" line and at most two notes.
    const int legendLines = static_cast<int>(std::size(legend)) + 4; // heading, found, 2 notes
    // At least legendWidth, so the legend's text fits beside a narrow sheet.
    const int width = std::max(left + areaWidth + margin, legendWidth);
    const int height = legendTop + legendLines * (lineHeight + 3) + margin;

    // Format_RGB32 is what Canvas and the scanline writes below expect, 32 bits per pixel.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(backdrop);
    Canvas canvas(image);
    // The layout lets callers map sheet pixels and grid lines to picture places, as described in
    // SheetLayout.
    picture.layout = {QPoint(left, top), zoom,
                      QSize(static_cast<int>(shownWidth), static_cast<int>(shownHeight))};

    // The sheet, the grid's cells beyond it, and what of the sheet the fight never reads.
    for (int py = top; py < top + areaHeight - 1; ++py) {
        // Each picture pixel maps back to a sheet pixel by integer division, so every sheet pixel
        // becomes a zoom x zoom square.
        const int sy = (py - top) / zoom;
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(py));
        // Rows below the sheet have no source; there only the grid's hatching can be drawn.
        const QRgb* source = sy < sheet.height()
                                 ? reinterpret_cast<const QRgb*>(sheet.image().constScanLine(sy))
                                 : nullptr;
        for (int px = left; px < left + areaWidth - 1; ++px) {
            const int sx = (px - left) / zoom;
            const bool inGrid = sx < gridWidth && sy < gridHeight;
            if (source != nullptr && sx < sheet.width()) {
                const QRgb colour = shown(source[sx], px, py);
                // Sheet pixels outside the grid are dimmed: the fight never reads them. Places
                // outside both keep the backdrop.
                line[px] = inGrid ? colour : dimmed(colour);
            } else if (inGrid) {
                line[px] = hatched(px, py) ? markColour : hatchGround;
            }
        }
    }

    // The grid.
    const int gridRight = left + static_cast<int>(std::min(gridWidth, shownWidth)) * zoom;
    const int gridBottom = top + static_cast<int>(std::min(gridHeight, shownHeight)) * zoom;
    // Cells too small to hold a line and a mark get a line every few cells, and the grid's
    // outline; their marks are counted, not drawn.
    const int columnStep = (smallestMarkedCell + cellW - 1) / cellW;
    const int rowStep = (smallestMarkedCell + cellH - 1) / cellH;
    const bool drawMarks = columnStep == 1 && rowStep == 1;
    for (int column = 0; column <= shownColumns; ++column) {
        const qint64 x = left + qint64(column) * cellW;
        // Skips a line that would fall past the area, as the closing line of a column shown only
        // in part does; the line at shownColumns is kept even off the step.
        if (x <= left + areaWidth - 1 && (column % columnStep == 0 || column == shownColumns))
            canvas.fill(QRect(static_cast<int>(x), top, 1, gridBottom - top + 1), gridColour);
    }
    for (int row = 0; row <= shownRows; ++row) {
        const qint64 y = top + qint64(row) * cellH;
        if (y <= top + areaHeight - 1 && (row % rowStep == 0 || row == shownRows))
            canvas.fill(QRect(left, static_cast<int>(y), gridRight - left + 1, 1), gridColour);
    }

    // The marks of every cell the fight reads.
    SheetMarks& marks = picture.marks;
    // Counts cover only the cells shown, which is why describeMarks adds "in the part shown" when
    // clipped.
    for (int row = 0; row < shownRows; ++row) {
        for (int column = 0; column < shownColumns; ++column) {
            const CellReview review = reviewCell(sheet, grid, column, row);
            const QRect cell(left + column * cellW, top + row * cellH, cellW, cellH);
            if (review.missing) {
                // A missing row is counted once, at its first column; its cells add to no other
                // total.
                if (column == 0)
                    ++marks.missingRows;
                continue;
            }
            marks.outside += review.outside ? 1 : 0;
            marks.nearBlackPixels += review.nearBlack;
            marks.nearBlackCells += review.nearBlack > 0 ? 1 : 0;
            if (review.empty) {
                ++marks.empty;
                if (drawMarks)
                    canvas.cross(cell.adjusted(2, 2, -2, -2), 2, markColour);
            }
            // Touching cells are counted even when marks are too small to draw; the continue skips
            // only the drawing.
            if (review.touches()) {
                ++marks.touching;
                if (!drawMarks)
                    continue;
                if (review.touchesLeft)
                    canvas.fill(QRect(cell.left() - 1, cell.top(), 3, cellH + 1), markColour);
                if (review.touchesRight)
                    canvas.fill(QRect(cell.right(), cell.top(), 3, cellH + 1), markColour);
                if (review.touchesTop)
                    canvas.fill(QRect(cell.left(), cell.top() - 1, cellW + 1, 3), markColour);
                if (review.touchesBottom)
                    canvas.fill(QRect(cell.left(), cell.bottom(), cellW + 1, 3), markColour);
            }
        }
    }

    // The legend's swatches, before the text goes over the picture.
    for (int i = 0; i < static_cast<int>(std::size(legend)); ++i)
        drawSwatch(canvas, legend[i].swatch,
                   QRect(margin, legendTop + (i + 1) * (lineHeight + 3) + 1, 20, lineHeight - 3));

    // Only text goes through QPainter; all pixel work is done before it opens.
    QPainter painter(&image);
    painter.setPen(QColor::fromRgb(textColour));
    QFont bold = font;
    bold.setBold(true);
    bold.setPixelSize(14);
    painter.setFont(bold);
    painter.drawText(QPoint(margin, margin + metrics.ascent() + 2), title);
    painter.setFont(font);
    painter.drawText(QPoint(margin, margin + lineHeight + metrics.ascent() + 2), subtitle);
    // Column labels: the frame each column is, as wide as the column lets it say.
    for (int column = 0; column < shownColumns; ++column) {
        const QString longText = QStringLiteral("frame %1").arg(column);
        const QString shortText = QString::number(column);
        // "frame N" when it fits with 4 pixels to spare, else just the number; columns too narrow
        // even for that get no label.
        const QString& text =
            metrics.horizontalAdvance(longText) + 4 <= cellW ? longText : shortText;
        if (metrics.horizontalAdvance(text) + 2 > cellW)
            continue;
        painter.drawText(QPoint(left + column * cellW + 3, top - 5), text);
    }
    if (rowLabels)
        for (int row = 0; row < shownRows; ++row)
            painter.drawText(QPoint(margin, top + row * cellH + (cellH + metrics.ascent()) / 2),
                             rowLabel(data, grid, row));
    const int textLeft = margin + 28;
    painter.drawText(QPoint(margin, legendTop + metrics.ascent()),
                     QStringLiteral("Shown %1x. What the marks mean:").arg(zoom));
    for (int i = 0; i < static_cast<int>(std::size(legend)); ++i)
        painter.drawText(
            QPoint(textLeft, legendTop + (i + 1) * (lineHeight + 3) + metrics.ascent()),
            legend[i].text);
    // The "Found" line sits just after the last legend entry; the notes follow it within the two
    // spare lines legendLines allows.
    const int summaryTop = legendTop + (static_cast<int>(std::size(legend)) + 1) * (lineHeight + 3);
    painter.drawText(QPoint(margin, summaryTop + metrics.ascent()),
                     QStringLiteral("Found: ") + describeMarks(marks) + QLatin1Char('.'));
    QStringList notes;
    if (marks.clipped)
        notes << QStringLiteral("The grid goes on beyond this picture (%1 columns, %2 rows); only "
                                "what fits is shown.")
                     .arg(grid.columns)
                     .arg(grid.rows());
    if (!drawMarks)
        notes << QStringLiteral("The cells are too small to mark: a line every %1 columns and %2 "
                                "rows.")
                     .arg(columnStep)
                     .arg(rowStep);
    for (int i = 0; i < notes.size(); ++i)
        painter.drawText(QPoint(margin, summaryTop + (i + 1) * (lineHeight + 3) + metrics.ascent()),
                         notes[i]);
    // The painter must end before the image it paints on is moved into the result.
    painter.end();
    picture.image = std::move(image);
    return picture;
}

QString describeMarks(const SheetMarks& marks) {
    // any() leaves out nearBlackCells, nonzero only with near-black pixels, and clipped, which is
    // only a note.
    if (!marks.any())
        return QStringLiteral("no marks, every cell the fight reads is clean");
    QStringList parts;
    // Adds "n one" or "n many" only when n is above 0, so zero totals vanish, e.g. 2 touching and
    // 1 empty give "2 cells touch their edge, 1 empty cell".
    const auto count = [&](int n, const char* one, const char* many) {
        if (n > 0)
            parts << QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    count(marks.touching, "cell touches its edge", "cells touch their edge");
    count(marks.outside, "cell lies outside the sheet", "cells lie outside the sheet");
    count(marks.missingRows, "wound row is missing", "wound rows are missing");
    count(marks.empty, "empty cell", "empty cells");
    if (marks.nearBlackPixels > 0)
        parts << QStringLiteral("%1 near-black pixel%2 in %3 cell%4")
                     .arg(marks.nearBlackPixels)
                     .arg(marks.nearBlackPixels == 1 ? "" : "s")
                     .arg(marks.nearBlackCells)
                     .arg(marks.nearBlackCells == 1 ? "" : "s");
    QString text = parts.join(QStringLiteral(", "));
    if (marks.clipped)
        text += QStringLiteral(" in the part shown");
    return text;
}

} // namespace dustmire
