// A long headless fight with random keys, shots, clicks and starts keeps every invariant.
#include "assets/assets.h"
#include "fight/fight.h"
#include "memory_usage.h"
#include "runtime/cp1251.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace dustmire;

namespace {

class SilentSound : public Sound {
public:
    void play(const QString&) override { ++plays; }
    long plays = 0;
};

// Counts calls to showMessage instead of showing anything.
class CountingMessages : public Messages {
public:
    void showMessage() override { ++shown; }
    long shown = 0;
};

// True when every arena pixel outside the two rectangles equals the background.
bool outsideEqualsBackground(const Fight& fight, const QRect& a, const QRect& b) {
    // The background is indexed with the arena's width and height, so the two images must be at
    // least the same size.
    const QImage& arena = fight.arena().image();
    const QImage& background = fight.arenaBackground().image();
    for (int y = 0; y < arena.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(arena.constScanLine(y));
        const QRgb* base = reinterpret_cast<const QRgb*>(background.constScanLine(y));
        for (int x = 0; x < arena.width(); ++x)
            if (line[x] != base[x] && !a.contains(x, y) && !b.contains(x, y))
                return false;
    }
    return true;
}

} // namespace

TEST(Soak, TwoHundredThousandTicksKeepEveryInvariant) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        QFile data(QStringLiteral("opp.txt"));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write(encodeCp1251(QStringLiteral("Width    =64\r\nHeight   =80\r\nSpeed    =60\r\n"
                                               "Frames   =4\r\nHealth   =150\r\n"
                                               "Picture  =sheet.png\r\n")));
    }
    // Four frame columns of 64 by 80 pixels match Width, Height and Frames in opp.txt.
    QImage sheet(64 * 4, 80 * 13, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if ((x % 64) > 8 && (x % 64) < 56 && (y % 80) > 4)
                sheet.setPixel(x, y, qRgb(100 + (x / 64) * 30, 40 + (y / 80) * 10, 60));
    ASSERT_TRUE(sheet.save(QStringLiteral("sheet.png")));

    GameState game;
    game.opponentFile = QStringLiteral("opp.txt");
    // Fixed seeds for the fight and for the event stream make a failure repeat at the same step on
    // every run.
    SeededRandom random(2024);
    SilentSound sound;
    CountingMessages messages;
    Fight fight(game, random, sound, messages, {assets::arenaBackground(), assets::playerSheet()});
    fight.Form_Load();
    QDir::setCurrent(saved);

    std::mt19937 events(7);
    std::array<QRect, Fight::maxDirty> dirty;
    long baseline = 0;
    const int16 keys[] = {38, 40, 32, 37, 39, 65};
    for (int step = 0; step < 200000; ++step) {
        const FightState& s = fight.state();
        // The thresholds are cumulative, and a branch whose timer is off falls through to the next
        // one. For example, a roll of 30 with tmrAlien at 0 fires tmrPopadan if it is running, or
        // tmrMy after that, or else a gun click.
        const int roll = static_cast<int>(events() % 100);
        if (s.alienX != 0 && s.alienX <= 110)
            fight.lblStart_Click(); // keeps the opponent clear of the player's patch
        else if (roll < 45 && s.tmrAlien > 0)
            fight.tmrAlien_Timer();
        else if (roll < 55 && s.tmrPopadan > 0)
            fight.tmrPopadan_Timer();
        else if (roll < 65 && s.tmrMy > 0)
            fight.tmrMy_Timer();
        else if (roll < 70)
            fight.imgGun_Click(static_cast<int16>(events() % 6));
        else if (roll < 72)
            fight.lblStart_Click();
        else if (roll < 74)
            fight.PicArena_MouseMove(static_cast<float>(events() % 641),
                                     static_cast<float>(events() % 285));
        else {
            // Keep the figure on the arena most of the time by steering it back.
            int16 key = keys[events() % 6];
            if (s.myY < 0)
                key = 40;
            else if (s.myY > 200)
                key = 38;
            fight.Form_KeyDown(key, 0);
        }
        // The dirty rectangles are drained every step, as a drawing loop would drain them.
        fight.takeDirtyRects(dirty);

        // Each timer is either off or at its one running interval; the opponent's interval is the
        // Speed value taken from the data.
        ASSERT_TRUE(s.tmrAlien == 0 || s.tmrAlien == game.alienSpeed) << step;
        ASSERT_TRUE(s.tmrMy == 0 || s.tmrMy == 100) << step;
        ASSERT_TRUE(s.tmrPopadan == 0 || s.tmrPopadan == 50) << step;
        ASSERT_TRUE(s.hitTick >= 0 && s.hitTick <= 4) << step;
        ASSERT_TRUE(s.myFrameCol >= 0 && s.myFrameCol <= 4) << step;
        ASSERT_TRUE(s.alienFrame >= 0 && s.alienFrame < game.alienFrames) << step;
        // Bounds the message label's length across the whole run.
        ASSERT_LE(fight.controls().lblMessageText.size(), 150 + 40) << step;
        if (step % 2000 == 0) {
            // Every 2000 steps the arena must match its background everywhere except around the
            // two figures. The opponent's box is its size plus 25 pixels each way.
            const QRect player(s.myX, s.myY, 75, 86);
            const QRect alien(s.alienX, s.alienY, game.alienW + 25, game.alienH + 25);
            ASSERT_TRUE(outsideEqualsBackground(fight, player, alien)) << "step " << step;
        }
        if (step == 20000)
            baseline = residentKilobytes();
    }
#ifndef DUSTMIRE_SANITIZED
    // AddressSanitizer holds freed memory back in quarantine, so the figure means something only
    // in the shipped build.
    EXPECT_LT(residentKilobytes() - baseline, 1024) << "memory grew during the fight";
#else
    (void)baseline;
#endif
    EXPECT_GT(sound.plays, 0);
}
