// A label that keeps its drawn text: laid out once per text, the same pixels as a plain label.
#include "platform/controls.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace dustmire {
namespace {

// The largest difference of one colour channel between two pictures of the same size.
int largestDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

struct TwoLabels {
    QWidget form;
    LabelControl* plain;
    LabelControl* kept;
    TwoLabels() {
        setUpForm(form, {200, 60});
        const QFont font = gameFont(Face::SansSerif, 13);
        plain = new LabelControl(&form, {0, 0, 81, 21}, QStringLiteral("150"), font,
                                 LabelControl::Align::Left);
        kept = new LabelControl(&form, {100, 0, 81, 21}, QStringLiteral("150"), font,
                                LabelControl::Align::Left);
        kept->keepTextPainted();
    }
    QImage shown(QWidget* label) { return form.grab(label->geometry()).toImage(); }
};

QImage black(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

TEST(KeptLabel, LaysItsTextOutOncePerValueHoweverOftenItMoves) {
    TwoLabels labels;
    labels.form.show();
    labels.shown(labels.kept);
    const int first = labels.kept->textPaintings();
    EXPECT_EQ(first, 1);
    for (int step = 0; step < 20; ++step) {
        labels.kept->move(100, step);
        labels.shown(labels.kept);
    }
    EXPECT_EQ(labels.kept->textPaintings(), first);
    labels.kept->setText(QStringLiteral("149"));
    labels.shown(labels.kept);
    EXPECT_EQ(labels.kept->textPaintings(), first + 1);
}

TEST(KeptLabel, ShowsWhatAPlainLabelShows) {
    const char* texts[] = {"150", "7", "Выберите оружие и начните бой", ""};
    TwoLabels labels;
    labels.form.show();
    for (const char* text : texts) {
        labels.plain->setText(QString::fromUtf8(text));
        labels.kept->setText(QString::fromUtf8(text));
        const QImage plain = labels.shown(labels.plain);
        const QImage kept = labels.shown(labels.kept);
        ASSERT_EQ(plain.size(), kept.size());
        EXPECT_EQ(largestDifference(kept, black(kept.size())) > 0, *text != 0)
            << "a text shows, an empty label none: " << text;
        // Text drawn straight onto black and text drawn onto a clear picture laid on black may
        // round an edge pixel apart; the letters are the same.
        EXPECT_LE(largestDifference(plain, kept), 2) << text;
    }
    // A change of font is drawn anew.
    labels.plain->setFont(gameFont(Face::Comic, 24));
    labels.kept->setFont(gameFont(Face::Comic, 24));
    EXPECT_LE(largestDifference(labels.shown(labels.plain), labels.shown(labels.kept)), 2);
}

} // namespace
} // namespace dustmire
