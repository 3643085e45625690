// Every input kept in the fuzzing corpus, including past crashes, read again by both readers.
#include "packfiles/catalogue.h"
#include "packfiles/opponent_file.h"
#include "runtime/run_time_error.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace dustmire {
namespace {

// Reads every file of fuzz/corpus/<target>; the reader may only fail with one of `allowed`.
void readCorpus(const QString& target, const std::function<void(const QByteArray&)>& read,
                const std::set<ErrorNumber>& allowed) {
    const QDir folder(qEnvironmentVariable("DUSTMIRE_SOURCE_DIR") + "/fuzz/corpus/" + target);
    const QStringList files = folder.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << folder.path().toStdString();
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        try {
            read(file.readAll());
        } catch (const RunTimeError& error) {
            EXPECT_TRUE(allowed.count(error.number()) == 1) << error.what();
        }
    }
}

TEST(ReaderCorpus, CatalogueReaderFailsOnlyAsACatalogueMay) {
    readCorpus("catalogue", [](const QByteArray& bytes) { parseCatalogue(bytes, "Vop_main.ini"); },
               {ErrorNumber::PastEndOfFile, ErrorNumber::SubscriptRange});
}

TEST(ReaderCorpus, OpponentFileReaderFailsOnlyAsAnOpponentFileMay) {
    readCorpus("opponent_file",
               [](const QByteArray& bytes) { parseOpponentFile(bytes, "rat.txt"); },
               {ErrorNumber::PastEndOfFile, ErrorNumber::InvalidCall, ErrorNumber::TypeMismatch,
                ErrorNumber::Overflow});
}

} // namespace
} // namespace dustmire
