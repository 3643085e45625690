// The floor of a running fight's processor time: a window of the fight window's size with an
// arena of the same size whose 64 x 80 figure steps left at every tick of the given interval,
// and a small picture (the health figure) that follows it, repainting only what changed. Any
// Qt program showing that movement pays this much; the game's CPU time is given against it.
// Usage: dustmire-tick-floor-window INTERVAL_MS
#include "platform/x11_pictures.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace {

class Arena : public QWidget {
public:
    explicit Arena(QWidget* parent) : QWidget(parent) {
        setGeometry(42, 60, 641, 285);
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_ground = QImage(641, 285, QImage::Format_RGB32);
        for (int y = 0; y < 285; ++y)
            for (int x = 0; x < 641; ++x)
                m_ground.setPixel(x, y, qRgb(120 + (x * 7 + y * 13) % 40, 90, 60));
        m_label = new QWidget(this);
        m_label->setGeometry(0, 0, 81, 21);
        m_label->setAttribute(Qt::WA_TranslucentBackground);
        m_text = QPixmap(QSize(81, 21) * devicePixelRatioF());
        m_text.setDevicePixelRatio(devicePixelRatioF());
        m_text.fill(Qt::transparent);
        QPainter(&m_text).fillRect(2, 4, 30, 12, Qt::green);
        m_label->installEventFilter(this);
    }

    void step() {
        const QRect before = figure();
        m_x = m_x < -64 ? 650 : m_x - 3;
        update(before | figure());
        m_label->move(m_x, 90);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        for (const QRect& rect : event->region())
            painter.drawImage(rect.topLeft(), m_ground, rect);
        painter.fillRect(figure(), QColor(200, 40, 40));
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_label && event->type() == QEvent::Paint) {
            QPainter(m_label).drawPixmap(0, 0, m_text);
            return true;
        }
        return false;
    }

private:
    QRect figure() const { return QRect(m_x, 110, 64, 80); }

    QImage m_ground;
    QWidget* m_label;
    QPixmap m_text;
    int m_x = 650;
};

} // namespace

int main(int argc, char** argv) {
    dustmire::sendPicturesOverTheConnection(); // as the game sends them
    QApplication app(argc, argv);
    const int interval = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 25;
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Floor"));
    window.setFixedSize(725, 541);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::black);
    window.setPalette(palette);
    auto* arena = new Arena(&window);
    window.show();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, arena, [arena] { arena->step(); });
    timer.start(interval);
    return QApplication::exec();
}
