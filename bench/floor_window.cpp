// The floor of the game's start-up: a window of the selection window's size and borderless frame
// with the same title label and list in the same fonts, and nothing else. Any text brings
// fontconfig's set-up, so this, not a bare window, is what the game can reach.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QWidget>

namespace {

QFont sansSerif(int pixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Sans Serif")});
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Form1"));
    window.setFixedSize(413, 286);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, QColor(0x00ff00));
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, QColor(0x00ff00));
    window.setPalette(palette);
    window.setAutoFillBackground(true);

    QLabel title(QStringLiteral("Выбери себе противника!"), &window);
    title.setGeometry(8, 12, 349, 53);
    title.setFont(sansSerif(24));
    title.setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    QListWidget list(&window);
    list.setGeometry(24, 56, 353, 184);
    list.setFont(sansSerif(16));
    list.setFrameShape(QFrame::NoFrame);
    list.addItems(
        {QStringLiteral("Зубастик"), QStringLiteral("Чужой"), QStringLiteral("Мутант, ногоед")});
    list.setFocus();

    window.show();
    return QApplication::exec();
}
