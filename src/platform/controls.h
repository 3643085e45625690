// The window controls the game's forms are made of: shapes, images with a border style, labels.
#pragma once

#include "assets/built_in.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

namespace dustmire {

// The game green of every text and frame line.
inline constexpr QRgb gameGreen = qRgb(0, 255, 0);

// The faces the windows set. The game was drawn with "MS Sans Serif" and "Comic Sans MS"; the
// nearest faces Debian ships stand in for them: DejaVu Sans Condensed (as narrow as MS Sans
// Serif) and Comic Neue.
enum class Face {
    SansSerif, // "MS Sans Serif", bold
    Comic,     // "Comic Sans MS", bold
    Default,   // the default user-interface font: regular, about 8 points
};

// A font in pixels (96 dpi points: 9.75 pt is 13 px, 12 pt 16 px, 18 pt 24 px), so the layout
// is the same whatever the screen's dpi.
QFont gameFont(Face face, int pixelSize);

// Makes a top-level window one of the game's forms: no system frame, black, the system title
// "Form1", a fixed drawing area, centred on the screen.
void setUpForm(QWidget& form, QSize drawingArea);

// A 1-pixel hollow rectangle in the game green; decoration only, it lets the mouse through.
class ShapeControl : public QWidget {
public:
    ShapeControl(QWidget* parent, QRect place);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A picture stretched to exactly its box, with border style 0 (none) or 1 (fixed single line).
// Clicks with the left button, as the game's pictures take them.
class ImageControl : public QWidget {
public:
    ImageControl(QWidget* parent, QRect place, QImage picture);
    // A built-in picture, shown as painted for the scale of the screen the control is on.
    ImageControl(QWidget* parent, QRect place, assets::BuiltIn picture);

    void setBorderStyle(int style);
    int borderStyle() const { return m_borderStyle; }
    void onClick(std::function<void()> handler) { m_onClick = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    std::optional<assets::BuiltIn> m_builtIn;
    int m_borderStyle = 0;
    bool m_pressed = false;
    std::function<void()> m_onClick;
};

// A label: text with no background of its own, wrapped at word boundaries inside its width,
// at the top of its box, centred or left-aligned. It takes clicks (left button); a label that
// neither takes clicks nor serves as a drag surface lets the mouse through.
class LabelControl : public QLabel {
public:
    enum class Align { Left, Centre };
    LabelControl(QWidget* parent, QRect place, const QString& text, const QFont& font, Align align);

    void onClick(std::function<void()> handler);
    // Makes the label receive the mouse (for a drag surface watching its presses).
    void takeMouse();
    // Keeps the label's drawn text as a picture at the screen's scale and shows that picture
    // until the text, the size or the scale changes: a label that moves often lays its text out
    // once per value instead of at every move.
    void keepTextPainted();
    // How often the kept picture has been drawn anew (for tests).
    int textPaintings() const { return m_textPaintings; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
    std::function<void()> m_onClick;
    bool m_keepTextPainted = false;
    QPixmap m_textPicture; // the text as drawn, transparent around it
    QString m_textPictured;
    int m_textPaintings = 0;
};

} // namespace dustmire
