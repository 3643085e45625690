// Writing sprite sheets as Windows bitmaps by hand, and as PNG through Qt.
#include "picture_files.h"
#include "little_endian.h"

#include <QBuffer>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace dustmire::pack {

namespace {

// BITMAPFILEHEADER and BITMAPINFOHEADER for an uncompressed bottom-up bitmap.
QByteArray headers(int width, int height, int bitsPerPixel, int paletteSize, int rowBytes) {
    // The pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per
    // palette entry. For 8-bit that is 14 + 40 + 1024 = 1078.
    const std::uint32_t pixelOffset = 14 + 40 + 4 * std::uint32_t(paletteSize);
    const std::uint32_t imageSize = std::uint32_t(rowBytes) * std::uint32_t(height);
    QByteArray out;
    out.append("BM");
    put32(out, pixelOffset + imageSize);
    // The two reserved 16-bit fields are written as one zero.
    put32(out, 0);
    put32(out, pixelOffset);
    put32(out, 40);
    put32(out, std::uint32_t(width));
    // A positive height means the rows are stored bottom-up, which is why both writers start at
    // the last scan line.
    put32(out, std::uint32_t(height));
    // The plane count is 1.
    put16(out, 1);
    put16(out, bitsPerPixel);
    put32(out, 0); // no compression
    put32(out, imageSize);
    // 2835 is pixels per metre.
    put32(out, 2835); // 72 dots per inch
    put32(out, 2835);
    // With 0 important colours, all of them count.
    put32(out, std::uint32_t(paletteSize));
    put32(out, 0);
    return out;
}

int paddedRow(int bytes) {
    // Rows are rounded up to a multiple of 4 bytes. Width 7 at 8-bit gives 8; 168 bytes stays 168.
    return (bytes + 3) & ~3;
}

QRgb opaque(QRgb p) {
    // Dropping the alpha byte means only RGB is compared. Pure black then equals 0.
    return p & 0x00ffffffu;
}

int distance2(QRgb a, QRgb b) {
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    // Green counts most, then red, then blue. The largest value, 7·255², still fits an int.
    return 2 * dr * dr + 4 * dg * dg + db * db;
}

} // namespace

QByteArray bitmap24(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int rowBytes = paddedRow(image.width() * 3);
    QByteArray out = headers(image.width(), image.height(), 24, 0, rowBytes);
    for (int y = image.height() - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Each pixel is stored in blue, green, red order.
            out.append(char(qBlue(line[x])));
            out.append(char(qGreen(line[x])));
            out.append(char(qRed(line[x])));
        }
        out.append(QByteArray(rowBytes - image.width() * 3, '\0'));
    }
    return out;
}

QByteArray bitmap8(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);

    // The palette: black first, then the most common colours at 5 bits a channel, taken as the
    // average of the pixels in each such bin. Ties go to the lower bin, so the choice is fixed.
    struct Bin {
        long long r = 0, g = 0, b = 0;
        int count = 0;
    };
    std::map<int, Bin> bins;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = opaque(line[x]);
            // Black gets no bin, so no palette entry but 0 can hold it.
            if (p == 0)
                continue;
            // The bin key packs 5 bits per channel. For (200, 100, 50) it is 25<<10 | 12<<5 | 6 =
            // 25990.
            Bin& bin = bins[((qRed(p) >> 3) << 10) | ((qGreen(p) >> 3) << 5) | (qBlue(p) >> 3)];
            bin.r += qRed(p);
            bin.g += qGreen(p);
            bin.b += qBlue(p);
            ++bin.count;
        }
    }
    std::vector<std::pair<int, int>> ranked; // (count, key)
    for (const auto& [key, bin] : bins)
        ranked.push_back({bin.count, key});
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        // The most common bins come first, and equal counts go by lower key.
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<QRgb> palette{qRgb(0, 0, 0)};
    for (const auto& [count, key] : ranked) {
        if (palette.size() == 256)
            break;
        const Bin& bin = bins[key];
        QRgb colour = qRgb(int(bin.r / bin.count), int(bin.g / bin.count), int(bin.b / bin.count));
        // A bin near black can average to 0. For example, (1,0,0) and (0,0,1) give (0,0,0), so it
        // is nudged to (1,1,1) to keep entry 0 for pure black alone.
        if (opaque(colour) == 0)
            colour = qRgb(1, 1, 1);
        palette.push_back(colour);
    }

    // Each pixel takes the nearest colour of the palette other than black.
    std::map<QRgb, int> nearest;
    // Non-black pixels search from entry 1 and never map to 0. Results are cached per colour.
    auto indexOf = [&](QRgb p) {
        if (p == 0)
            return 0;
        const auto found = nearest.find(p);
        if (found != nearest.end())
            return found->second;
        int best = 1;
        // The strict < keeps the lower index when two entries are equally near.
        for (int i = 2; i < int(palette.size()); ++i)
            if (distance2(p, palette[std::size_t(i)]) < distance2(p, palette[std::size_t(best)]))
                best = i;
        nearest[p] = best;
        return best;
    };

    const int rowBytes = paddedRow(image.width());
    QByteArray out = headers(image.width(), image.height(), 8, 256, rowBytes);
    for (int i = 0; i < 256; ++i) {
        // Unused entries up to 256 are filled with black.
        const QRgb c = i < int(palette.size()) ? palette[std::size_t(i)] : qRgb(0, 0, 0);
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append('\0');
    }
    for (int y = image.height() - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out.append(char(indexOf(opaque(line[x]))));
        out.append(QByteArray(rowBytes - image.width(), '\0'));
    }
    return out;
}

QByteArray png(const QImage& picture) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // Converting to RGB32 first means the PNG has no alpha channel.
    picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG");
    return out;
}

} // namespace dustmire::pack
