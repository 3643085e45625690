// dustmire-check --json: one JSON document that says what the plain report says, read back with
// a JSON parser.
#include "runtime/run_time_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dustmire;

namespace {

// Holds one run of the checker; a default Run (exit code -1, empty output) is what runChecker
// returns when the checker does not finish in time.
struct Run {
    int exitCode = -1;
    QByteArray output;
};

// Starts dustmire-check from the folder named by DUSTMIRE_BIN_DIR and waits up to 30000 ms for it.
Run runChecker(const QStringList& arguments) {
    QProcess checker;
    checker.start(qEnvironmentVariable("DUSTMIRE_BIN_DIR") + QStringLiteral("/dustmire-check"),
                  arguments);
    // On a timeout the default Run is returned, so the exit-code expectations fail instead of the
    // test waiting on a hung checker.
    if (!checker.waitForFinished(30000))
        return {};
    // Only standard output is kept; nothing the checker writes to standard error is compared.
    return {checker.exitCode(), checker.readAllStandardOutput()};
}

// Uses EXPECT rather than ASSERT, so a document that does not parse records a failure and yields
// an empty object; every later lookup then gives an undefined value, and the caller's checks fail
// one by one instead of the test stopping here.
QJsonObject parse(const QByteArray& output) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(output, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_TRUE(document.isObject());
    return document.object();
}

// A finding's line as the plain report prints it, made from the JSON fields alone.
QString plainLine(const QJsonObject& finding) {
    QString text = finding["file"].toString();
    if (finding["line"].toInt() > 0)
        text += QStringLiteral(":%1").arg(finding["line"].toInt());
    text += QStringLiteral(": ");
    if (finding["record"].toInt() > 0)
        text += QStringLiteral("record %1: ").arg(finding["record"].toInt());
    if (finding["item"].toInt() > 0)
        text += QStringLiteral("item %1: ").arg(finding["item"].toInt());
    return escapeControls(text + finding["message"].toString() + QStringLiteral(". Fix: ") +
                          finding["advice"].toString() + QLatin1Char('.'));
}

// Both outputs of the checker for `folder`: the JSON document and the plain lines agree.
QJsonObject checkBoth(const QString& folder, int expectedExit) {
    // The checker runs twice on the same folder, once for each output form, and both runs must end
    // with the same status.
    const Run json = runChecker({QStringLiteral("--json"), folder});
    const Run plain = runChecker({folder});
    EXPECT_EQ(json.exitCode, expectedExit);
    EXPECT_EQ(plain.exitCode, expectedExit);
    const QJsonObject root = parse(json.output);
    QStringList lines = QString::fromUtf8(plain.output).split(QLatin1Char('\n'));
    // The plain output ends with a newline, so splitting leaves empty strings at the end; they are
    // dropped before the lines are counted.
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    const QJsonArray findings = root["findings"].toArray();
    // The pack counts as sound exactly when the findings array is empty.
    EXPECT_EQ(root["sound"].toBool(), findings.isEmpty());
    // Every finding in the same order, then the plain report's closing line.
    EXPECT_EQ(lines.size(), findings.size() + 1) << plain.output.toStdString();
    // The loop is bounded by both sizes, so a count mismatch, already reported above, never
    // indexes past the end of either list.
    for (qsizetype i = 0; i < findings.size() && i < lines.size(); ++i)
        EXPECT_EQ(plainLine(findings[i].toObject()), lines[i]);
    // The root is returned so that callers can check the fields the plain report does not print.
    return root;
}

// The ASSERT here leaves only this helper when the file cannot be opened; the calling test carries
// on.
void write(const QDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(PackCheckerJson, TheBundledPackWithItsValuesAndTheFilesTheGameOpens) {
    const QString data = qEnvironmentVariable("DUSTMIRE_SOURCE_DIR") + QStringLiteral("/data");
    const QJsonObject root = checkBoth(data, 0);
    EXPECT_TRUE(root["sound"].toBool());
    EXPECT_EQ(root["pack"]["folder"].toString(), QFileInfo(data).canonicalFilePath());
    EXPECT_EQ(root["pack"]["catalogue"]["named"].toString(), QStringLiteral("Vop_main.ini"));
    EXPECT_TRUE(QFileInfo(root["pack"]["catalogue"]["file"].toString()).isFile());

    const QJsonArray opponents = root["opponents"].toArray();
    ASSERT_FALSE(opponents.isEmpty());
    for (qsizetype i = 0; i < opponents.size(); ++i) {
        const QJsonObject o = opponents[i].toObject();
        SCOPED_TRACE(o["name"].toString().toStdString());
        // Records are numbered from 1 in catalogue order: opponent i of the array is record i + 1.
        EXPECT_EQ(o["record"].toInt(), i + 1);
        EXPECT_FALSE(o["name"].toString().isEmpty());
        EXPECT_TRUE(QFileInfo(o["dataFile"]["file"].toString()).isFile());
        const QJsonObject values = o["values"].toObject();
        for (const char* key : {"Width", "Height", "Speed", "Frames", "Health"})
            EXPECT_GT(values[QLatin1String(key)].toInt(), 0) << key;
        EXPECT_EQ(values["Picture"].toString(), o["sheet"]["named"].toString());
        EXPECT_TRUE(QFileInfo(o["sheet"]["file"].toString()).isFile());
        // The sheet holds every frame of the walk.
        EXPECT_GE(o["sheet"]["width"].toInt(), values["Width"].toInt() * values["Frames"].toInt());
    }
    const QJsonArray sounds = root["sounds"].toArray();
    // Exactly two sounds are listed, in a fixed order, whether or not the pack holds them.
    ASSERT_EQ(sounds.size(), 2);
    EXPECT_EQ(sounds[0].toObject()["named"].toString(), QStringLiteral("Pli4.wav"));
    EXPECT_EQ(sounds[1].toObject()["named"].toString(), QStringLiteral("end.wav"));
    for (const auto& entry : sounds) {
        const QJsonObject sound = entry.toObject();
        EXPECT_TRUE(sound["playable"].toBool());
        EXPECT_GT(sound["durationMs"].toInt(), 0);
        EXPECT_TRUE(QFileInfo(sound["file"].toString()).isFile());
    }
}

TEST(PackCheckerJson, ABrokenPackWithEveryFindingAndTheGamesReport) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QDir dir(temp.path());
    write(dir, "VOP_MAIN.INI", "Rat,opp.txt\r\nGhost,ghost.txt\r\n");
    write(dir, "opp.txt",
          "Width    =20\r\nHeight   =tall\r\nSpeed    =0\r\nFrames   =2\r\nHealth   =30\r\n"
          "Picture  =sheet.png\r\n");
    write(dir, "sheet.png", "not a picture");
    write(dir, "Pli4.wav", "silence");

    // A pack with findings ends with status 1.
    const QJsonObject root = checkBoth(dir.path(), 1);
    EXPECT_FALSE(root["sound"].toBool());
    EXPECT_EQ(root["pack"]["catalogue"]["file"].toString(),
              QFileInfo(dir.filePath("VOP_MAIN.INI")).canonicalFilePath());

    const QJsonArray opponents = root["opponents"].toArray();
    ASSERT_EQ(opponents.size(), 2);
    const QJsonObject rat = opponents[0].toObject();
    EXPECT_EQ(rat["values"]["Width"].toInt(), 20);
    // The value "tall" could not be read, so Height is null, while a Speed of 0 is still a value
    // and reads back as 0.
    EXPECT_TRUE(rat["values"]["Height"].isNull()); // the item gave no value
    EXPECT_EQ(rat["values"]["Speed"].toInt(), 0);
    EXPECT_EQ(rat["sheet"]["named"].toString(), QStringLiteral("sheet.png"));
    // The sheet never loaded, so its object has no width key at all, rather than a width of 0.
    EXPECT_FALSE(rat["sheet"].toObject().contains(QStringLiteral("width"))); // never loaded
    // Ghost's data file could not be found, so the file path in its dataFile entry is null.
    EXPECT_TRUE(opponents[1].toObject()["dataFile"].toObject()["file"].isNull());

    const QJsonArray findings = root["findings"].toArray();
    // Returns the first finding with the given number and file. When none matches it records a
    // failure and returns an empty object, so the checks that follow fail softly.
    auto find = [&](int number, const QString& file) {
        for (const auto& entry : findings)
            if (const QJsonObject f = entry.toObject();
                f["number"].toInt() == number && f["file"].toString() == file)
                return f;
        ADD_FAILURE() << "no finding " << number << " in " << file.toStdString();
        return QJsonObject();
    };
    const QJsonObject height = find(13, QStringLiteral("opp.txt"));
    EXPECT_EQ(height["effect"].toString(), QStringLiteral("stops"));
    EXPECT_EQ(height["item"].toInt(), 2);
    EXPECT_EQ(height["line"].toInt(), 2);
    EXPECT_EQ(height["error"]["message"].toString(), QStringLiteral("Type mismatch"));
    EXPECT_EQ(height["error"]["file"].toString(), QStringLiteral("opp.txt"));
    EXPECT_EQ(height["error"]["detail"].toString(),
              QStringLiteral("\"tall\" is not a whole number"));

    // The finding sits under opp.txt at item 6, the Picture line, while its error names sheet.png
    // as the file that failed.
    const QJsonObject sheet = find(481, QStringLiteral("opp.txt"));
    EXPECT_EQ(sheet["error"]["file"].toString(), QStringLiteral("sheet.png"));
    EXPECT_EQ(sheet["item"].toInt(), 6);

    const QJsonObject ghost = find(53, QStringLiteral("Vop_main.ini"));
    EXPECT_EQ(ghost["record"].toInt(), 2);
    EXPECT_EQ(ghost["error"]["file"].toString(), QStringLiteral("ghost.txt"));

    // Findings numbered 0 carry no error object. A Speed of 0 is reported with the effect
    // plays-wrong rather than stops.
    const QJsonObject speed = find(0, QStringLiteral("opp.txt"));
    EXPECT_EQ(speed["effect"].toString(), QStringLiteral("plays-wrong"));
    EXPECT_EQ(speed["item"].toInt(), 3);
    EXPECT_FALSE(speed.contains(QStringLiteral("error")));

    // Both sound findings carry the effect beeps: the unreadable Pli4.wav is numbered 0, and the
    // missing end.wav is numbered 53.
    EXPECT_EQ(find(0, QStringLiteral("Pli4.wav"))["effect"].toString(), QStringLiteral("beeps"));
    const QJsonObject end = find(53, QStringLiteral("end.wav"));
    EXPECT_EQ(end["effect"].toString(), QStringLiteral("beeps"));
}

TEST(PackCheckerJson, AFolderThatCannotBeOpenedIsStillOneDocument) {
    QTemporaryDir temp;
    const QString missing = temp.path() + QStringLiteral("/nowhere");
    // checkBoth also requires the plain report to have exactly two lines here: the single finding
    // and the closing line.
    const QJsonObject root = checkBoth(missing, 1);
    ASSERT_EQ(root["findings"].toArray().size(), 1);
    EXPECT_TRUE(root["opponents"].toArray().isEmpty());
}
