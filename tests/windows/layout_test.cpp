// The three windows as laid out: sizes, places, drawing order, fonts, colours, frame and title.
#include "game_fixture.h"

#include "platform/controls.h"
#include "windows/fight_window.h"
#include "windows/message_window.h"
#include "windows/selection_window.h"

#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

namespace dustmire::testing {
namespace {

// A control's name and its expected geometry in its parent's coordinates.
struct Place {
    const char* name;
    QRect rect;
};

// Controls from the top of the drawing order to the bottom, as the game lays them out.
const Place selectionPlaces[] = {
    {"lstMonstr", {24, 56, 353, 184}}, {"Image1", {372, 8, 29, 29}}, {"Shape2", {364, 4, 41, 37}},
    {"Shape1", {4, 4, 401, 273}},      {"Label1", {8, 12, 349, 53}},
};

const Place fightPlaces[] = {
    {"txtInfoGun", {352, 368, 357, 101}}, {"PicArena", {42, 60, 641, 285}},
    {"Image2", {8, 8, 37, 33}},           {"Shape7", {4, 4, 45, 41}},
    {"Shape6", {36, 56, 649, 293}},       {"Label2", {98, 8, 545, 29}},
    {"Shape5", {102, 8, 537, 37}},        {"Shape4", {4, 484, 501, 53}},
    {"Label1", {364, 348, 333, 21}},      {"lblMessage", {36, 384, 237, 65}},
    {"Image1", {12, 352, 329, 121}},      {"lblStart", {560, 496, 145, 37}},
    {"Shape3", {552, 488, 161, 45}},      {"imgGun5", {420, 492, 69, 37}},
    {"imgGun4", {328, 492, 65, 37}},      {"imgGun3", {244, 492, 57, 37}},
    {"imgGun2", {168, 492, 53, 37}},      {"imgGun1", {96, 492, 53, 37}},
    {"imgGun0", {20, 492, 57, 37}},       {"imgClose", {692, 8, 25, 25}},
    {"Shape2", {688, 4, 33, 33}},         {"Shape1", {4, 4, 717, 477}},
};

const Place messagePlaces[] = {
    {"Label2", {100, 320, 77, 29}},
    {"Shape2", {100, 316, 77, 29}},
    {"Shape1", {8, 8, 261, 349}},
    {"Label1", {24, 24, 237, 285}},
};

// Checks places, and that each control lies over every control listed after it.
template <std::size_t N> void expectLayout(QWidget& window, QSize size, const Place (&places)[N]) {
    // Every window is frameless, has the title "Form1" and a black background.
    EXPECT_EQ(window.size(), size);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Form1"));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::black));
    const QObjectList stacking = window.children(); // later children are drawn over earlier ones
    // It starts past the last index, so the first listed control may be at any place in the
    // stacking.
    qsizetype above = stacking.size();
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        auto* control =
            window.findChild<QWidget*>(QString::fromLatin1(place.name), Qt::FindDirectChildrenOnly);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), place.rect);
        // Each listed control must have a lower index than the one before it. For the selection
        // window, lstMonstr must come after Image1 in children(), which in turn comes after
        // Shape2, and so on.
        const qsizetype at = stacking.indexOf(control);
        EXPECT_LT(at, above) << "drawn under the control listed before it";
        above = at;
    }
}

struct FontCase {
    const char* name;
    const char* family; // the face that stands in
    // Read from the requested font, while family and bold are read from the face actually
    // resolved.
    int pixelSize;
    bool bold;
};

template <std::size_t N> void expectFonts(QWidget& window, const FontCase (&cases)[N]) {
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* control = window.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr);
        // QFontInfo reports the font actually matched, so the family checked is the face that
        // stands in on this system.
        const QFontInfo shown(control->font());
        EXPECT_EQ(shown.family(), QString::fromLatin1(c.family));
        EXPECT_EQ(control->font().pixelSize(), c.pixelSize);
        EXPECT_EQ(shown.bold(), c.bold);
        // Labels also need green text and word wrap; other controls are checked for their font
        // only.
        if (auto* label = qobject_cast<QLabel*>(control)) {
            EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(gameGreen));
            EXPECT_TRUE(label->wordWrap());
        }
    }
}

class LayoutTest : public GameTest {};

TEST_F(LayoutTest, TheSelectionWindowIsLaidOutAsTheGameDrawsIt) {
    SelectionWindow& window = forms.frmSetMonstr();
    expectLayout(window, {413, 286}, selectionPlaces);
    const FontCase fonts[] = {
        {"Label1", "DejaVu Sans Condensed", 24, true},
        {"lstMonstr", "DejaVu Sans Condensed", 16, true},
    };
    expectFonts(window, fonts);
    // The list draws green text on a black base.
    EXPECT_EQ(window.lstMonstr()->palette().color(QPalette::Text), QColor(gameGreen));
    EXPECT_EQ(window.lstMonstr()->palette().color(QPalette::Base), QColor(Qt::black));
}

TEST_F(LayoutTest, TheFightWindowIsLaidOutAsTheGameDrawsIt) {
    forms.game().opponentFile = QStringLiteral("alien1.txt");
    FightWindow& window = forms.frmFight();
    expectLayout(window, {725, 541}, fightPlaces);
    const FontCase fonts[] = {
        {"Label2", "Comic Neue", 24, true},
        {"lblStart", "DejaVu Sans Condensed", 24, true},
        {"Label1", "DejaVu Sans Condensed", 16, true},
        {"lblHealth", "DejaVu Sans Condensed", 13, true},
        {"lblMessage", "DejaVu Sans", 11, false},
        {"txtInfoGun", "DejaVu Sans", 11, false},
    };
    expectFonts(window, fonts);
    EXPECT_FALSE(window.windowIcon().isNull());

    auto* health = window.findChild<QWidget*>(QStringLiteral("lblHealth"));
    // The health figure is a child of the arena, so its geometry is in arena coordinates, and it
    // stays hidden until the fight starts.
    EXPECT_EQ(health->parentWidget()->objectName(), QStringLiteral("PicArena"));
    EXPECT_EQ(health->geometry(), QRect(0, 0, 81, 21));
    EXPECT_FALSE(health->isVisibleTo(&window));

    auto* info = window.findChild<QPlainTextEdit*>(QStringLiteral("txtInfoGun"));
    EXPECT_TRUE(info->isReadOnly());
    // The description wraps at the box's width and always shows its vertical scroll bar, on a dark
    // grey base.
    EXPECT_EQ(info->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(info->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(info->palette().color(QPalette::Base), QColor(64, 64, 64));
    EXPECT_EQ(info->palette().color(QPalette::Text), QColor(gameGreen));
}

TEST_F(LayoutTest, TheMessageWindowIsLaidOutAsTheGameDrawsIt) {
    MessageWindow& window = forms.frmMessage();
    expectLayout(window, {274, 366}, messagePlaces);
    const FontCase fonts[] = {
        {"Label1", "DejaVu Sans Condensed", 13, true},
        {"Label2", "DejaVu Sans Condensed", 16, true},
    };
    expectFonts(window, fonts);
}

TEST_F(LayoutTest, ShapesDrawAOnePixelGreenFrameAndLetTheBackgroundShowThrough) {
    MessageWindow& window = forms.frmMessage();
    // grab() renders the window without it having to be shown.
    const QImage shot = window.grab().toImage();
    EXPECT_EQ(shot.pixel(8, 8), gameGreen);       // Shape1's corner
    EXPECT_EQ(shot.pixel(268, 200), gameGreen);   // its right edge, at 8 + 261 - 1
    EXPECT_EQ(shot.pixel(9, 200), qRgb(0, 0, 0)); // hollow, on the black window
    EXPECT_EQ(shot.pixel(4, 4), qRgb(0, 0, 0));
}

} // namespace
} // namespace dustmire::testing
