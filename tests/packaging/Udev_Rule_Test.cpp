// The package's udev rule and its AppStream metainfo name the same USB-serial
// adapters: software centres offer the program for exactly the adapters the
// rule opens to the user at the seat.

#include "File_Test_Support.h"

#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// "usb:v0403p6001d*" for each vendor and product the rule lets through.
QSet<QString> Rule_Adapters(const QString& rule)
{
    // Builds one modalias string per vendor and product pair. Duplicates collapse in the set.
    QSet<QString> adapters;
    // The vendor is exactly four hex digits. The product field may list several IDs separated by
    // "|", as in "6001|6010".
    static const QRegularExpression match(QString::fromLatin1(
        R"re(ATTRS\{idVendor\}=="([0-9a-fA-F]{4})", ATTRS\{idProduct\}=="([0-9a-fA-F|]+)")re"));
    for (const QString& line : rule.split(QLatin1Char('\n'))) {
        // A commented-out rule is skipped even though it holds a full match.
        if (line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        auto found = match.globalMatch(line);
        while (found.hasNext()) {
            const QRegularExpressionMatch m = found.next();
            for (const QString& product : m.captured(2).split(QLatin1Char('|')))
                adapters.insert(QStringLiteral("usb:v%1p%2d*").arg(m.captured(1).toUpper(), product.toUpper()));
        }
    }
    return adapters;
}

// Collects the text of every `<modalias>` element at any depth. `error` is emptied on success and
// holds the reader's message when the XML is malformed.
QSet<QString> Metainfo_Modaliases(const QByteArray& xml, QString& error)
{
    QSet<QString> aliases;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("modalias"))
            aliases.insert(reader.readElementText());
    }
    error = reader.hasError() ? reader.errorString() : QString();
    return aliases;
}

} // namespace

TEST(Udev_Rule, Adapters_Are_Read_From_The_Rule)
{
    const QString rule = QStringLiteral(
        "# ATTRS{idVendor}==\"ffff\", ATTRS{idProduct}==\"ffff\" in a comment\n"
        "ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001|6010\", GOTO=\"x\"\n"
        "ATTRS{idVendor}==\"1a86\", ATTRS{idProduct}==\"55d4\", GOTO=\"x\"\n");
    EXPECT_EQ(Rule_Adapters(rule),
              (QSet<QString>{"usb:v0403p6001d*", "usb:v0403p6010d*", "usb:v1A86p55D4d*"}));
}

TEST(Udev_Rule, Metainfo_Provides_Exactly_The_Adapters_Of_The_Rule)
{
    // The rule and the metainfo are read from the source tree, not the build tree.
    const QByteArray rule = Read_All(QUOREL_SOURCE_DIR "/packaging/70-quorelgas-serial.rules");
    const QByteArray metainfo = Read_All(QUOREL_SOURCE_DIR "/packaging/org.quorel.QuorelGAS.metainfo.xml");
    ASSERT_NE(rule, QByteArray("<missing>"));
    ASSERT_NE(metainfo, QByteArray("<missing>"));
    const QSet<QString> adapters = Rule_Adapters(QString::fromUtf8(rule));
    // A lower bound on the adapters stops a pattern that matches nothing from passing with two
    // empty sets.
    ASSERT_GE(adapters.size(), 5);
    QString error;
    const QSet<QString> aliases = Metainfo_Modaliases(metainfo, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Checking both directions makes the two sets equal, and each stray entry is reported by name.
    for (const QString& adapter : adapters)
        EXPECT_TRUE(aliases.contains(adapter)) << adapter.toStdString() << " not in the metainfo";
    for (const QString& alias : aliases)
        EXPECT_TRUE(adapters.contains(alias)) << alias.toStdString() << " not in the udev rule";
}
