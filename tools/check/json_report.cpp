// The checker's report as one JSON document.
#include "check/json_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace dustmire {

namespace {

// Each file appears as the name the pack wrote and the file it resolved to. packFile leaves
// resolved empty when the name could not be resolved, and that empty path becomes JSON null, so a
// reader can tell a name with no file from one that has a file.
QJsonObject fileObject(const PackFile& file) {
    return {{QStringLiteral("named"), file.named},
            {QStringLiteral("file"), file.resolved.isEmpty() ? QJsonValue() : file.resolved}};
}

// A value the data file gave, or null when its item gave none.
QJsonValue number(bool read, int value) {
    // The read flag decides, not the value: an item the scan never reached gives null, whatever
    // number its field in OpponentData holds.
    return read ? QJsonValue(value) : QJsonValue();
}

// read[0] to read[5] follow the data file's item order (width, height, speed, frames, health,
// picture), the same order as the checker's item names.
QJsonObject opponentObject(const CheckedOpponent& o) {
    const OpponentData& v = o.values;
    const QJsonObject values{
        {QStringLiteral("Width"), number(o.read[0], v.width)},
        {QStringLiteral("Height"), number(o.read[1], v.height)},
        {QStringLiteral("Speed"), number(o.read[2], v.speed)},
        {QStringLiteral("Frames"), number(o.read[3], v.frames)},
        {QStringLiteral("Health"), number(o.read[4], v.health)},
        {QStringLiteral("Picture"), o.read[5] ? QJsonValue(v.picturePath) : QJsonValue()},
    };
    // The measured width and height are added only when the picture loaded. checkSheet sets
    // sheetSize after loadPicture succeeds, so a sheet that failed to load shows only its names.
    QJsonObject sheet = fileObject(o.sheet);
    if (o.sheetSize.isValid()) {
        sheet.insert(QStringLiteral("width"), o.sheetSize.width());
        sheet.insert(QStringLiteral("height"), o.sheetSize.height());
    }
    // A data file that names no picture gives a null sheet rather than an object with an empty
    // name.
    return {{QStringLiteral("record"), o.record},
            {QStringLiteral("name"), o.name},
            {QStringLiteral("dataFile"), fileObject(o.dataFile)},
            {QStringLiteral("values"), values},
            {QStringLiteral("sheet"), o.sheet.named.isEmpty() ? QJsonValue() : sheet}};
}

// PlaysWrong, and any value outside the three named ones, falls through to the last return, so
// every path gives a string.
QString effectName(Effect effect) {
    switch (effect) {
    case Effect::Stops:
        return QStringLiteral("stops");
    case Effect::Beeps:
        return QStringLiteral("beeps");
    case Effect::PlaysWrong:
        break;
    }
    return QStringLiteral("plays-wrong");
}

// Zeros are kept as they stand here, while formatFinding leaves out a record, item or line that is
// 0.
QJsonObject placeObject(const ErrorPlace& place) {
    return {{QStringLiteral("file"), place.file},
            {QStringLiteral("record"), place.record},
            {QStringLiteral("item"), place.item},
            {QStringLiteral("line"), place.line}};
}

// The checker's place comes first. The game's own error nests under "error" with its own place,
// number, message and detail, so the two places can differ: for a missing data file the finding
// points at the catalogue record, and the error points at the data file.
QJsonObject findingObject(const CheckFinding& f) {
    QJsonObject object = placeObject(f.at);
    object.insert(QStringLiteral("effect"), effectName(f.effect));
    object.insert(QStringLiteral("number"), f.number());
    object.insert(QStringLiteral("message"), f.message);
    object.insert(QStringLiteral("advice"), f.advice);
    if (f.error) {
        QJsonObject error = placeObject(f.error->place);
        error.insert(QStringLiteral("number"), static_cast<int>(f.error->number));
        error.insert(QStringLiteral("message"), errorMessage(f.error->number));
        error.insert(QStringLiteral("detail"), f.error->detail);
        object.insert(QStringLiteral("error"), error);
    }
    return object;
}

} // namespace

// Opponents appear in record order, sounds in the order checked and findings in the order added.
// "sound" carries the verdict that main also uses for its exit status.
QByteArray packReportJson(const PackReport& report) {
    QJsonArray opponents;
    for (const CheckedOpponent& opponent : report.opponents)
        opponents.append(opponentObject(opponent));
    QJsonArray sounds;
    for (const CheckedSound& sound : report.sounds) {
        QJsonObject object = fileObject(sound.file);
        object.insert(QStringLiteral("playable"), sound.playable);
        // durationMs is written only for a playable sound; an unplayable one carries just its file
        // and false.
        if (sound.playable)
            object.insert(QStringLiteral("durationMs"), sound.durationMs);
        sounds.append(object);
    }
    QJsonArray findings;
    for (const CheckFinding& finding : report.findings)
        findings.append(findingObject(finding));
    const QJsonObject pack{{QStringLiteral("folder"), report.folder},
                           {QStringLiteral("catalogue"), fileObject(report.catalogue)}};
    const QJsonObject root{{QStringLiteral("pack"), pack},
                           {QStringLiteral("sound"), report.sound()},
                           {QStringLiteral("opponents"), opponents},
                           {QStringLiteral("sounds"), sounds},
                           {QStringLiteral("findings"), findings}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace dustmire
