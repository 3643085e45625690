// A bare Qt window of the selection window's size: what any Qt program pays to show a window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Form1"));
    window.setFixedSize(413, 286);
    window.show();
    return QApplication::exec();
}
