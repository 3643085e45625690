// A drawing surface (a picture box's persistent image) and the two copies every fight step uses.
#pragma once

#include <QImage>

namespace dustmire {

// Wraps a QImage in Format_RGB32. Coordinates in pixels, origin top-left, y downwards.
class Surface {
public:
    Surface() = default;
    Surface(int width, int height, QRgb fill = 0xff000000);
    // Takes the picture as it is, converted to RGB32.
    explicit Surface(const QImage& picture);

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    QSize size() const { return m_image.size(); }
    bool isNull() const { return m_image.isNull(); }
    const QImage& image() const { return m_image; }
    QImage& image() { return m_image; }
    QRgb pixel(int x, int y) const { return m_image.pixel(x, y); }

private:
    QImage m_image;
};

// Copies w x h pixels from (sx, sy) of src to (dx, dy) of dst. Only pixels inside both surfaces
// are copied; every other destination pixel keeps its value. Zero or negative sizes copy nothing.
// Both copies also work within one surface, as if from a snapshot. Neither allocates, except
// that a destination still sharing its image with a copied Surface gets its own first (Qt's
// copy on write) and a masked copy within one surface takes the frame out first.
void copyRect(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy);

// The same rectangle and clipping, but source pixels whose red, green and blue are all 0 leave
// the destination unchanged; the others replace it, with their alpha byte set opaque. The source's
// alpha byte plays no part.
void drawMasked(Surface& dst, int dx, int dy, int w, int h, const Surface& src, int sx, int sy);

} // namespace dustmire
