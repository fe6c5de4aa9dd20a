/*
 * Checks the include layering of the source tree. It reads every header and source file under src
 * and records, for each top-level folder, which other folders its quoted includes name. The checks
 * are that no folder except app includes app, that core includes no other folder, and that no
 * chain of folder includes leads back to where it started.
 */
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Folder -> folders its sources include, read from the source tree.
std::map<QString, std::set<QString>> Folder_Includes()
{
    const QString src = QStringLiteral(QUOREL_SOURCE_DIR "/src");
    // Only quoted includes that begin with a lower-case folder and a slash are matched;
    // angle-bracket includes and plain file names are not.
    const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([a-z]+)/"),
                                     QRegularExpression::MultilineOption);
    std::map<QString, std::set<QString>> edges;
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The folder is the first path part below src, so src/link/a/b.cpp counts as link.
        const QString folder = path.mid(src.size() + 1).section(QChar('/'), 0, 0);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        auto matches = include.globalMatch(QString::fromUtf8(file.readAll()));
        // Every folder gets an entry even without any matching include, so core is present with an
        // empty set and at() below finds it.
        edges[folder];
        while (matches.hasNext()) {
            const QString target = matches.next().captured(1);
            // Includes within the same folder are not edges.
            if (target != folder)
                edges[folder].insert(target);
        }
    }
    return edges;
}

// Depth-first search from from to to along the include edges. seen stops a folder from being
// expanded twice, which ends the search on graphs with cycles. With app -> link and link -> core,
// Reaches(link, app) is false.
bool Reaches(const std::map<QString, std::set<QString>>& edges, const QString& from, const QString& to,
             std::set<QString>& seen)
{
    // A folder reaches itself, which is how a cycle is found when the search returns to its start.
    if (from == to)
        return true;
    const auto it = edges.find(from);
    // A folder that was included but has no files of its own has no outgoing edges.
    if (it == edges.end())
        return false;
    for (const QString& next : it->second)
        if (seen.insert(next).second && Reaches(edges, next, to, seen))
            return true;
    return false;
}

TEST(Layering, Only_The_Composition_Root_Sees_Everything)
{
    const auto edges = Folder_Includes();
    // Without these three folders the tree was not read, and the other checks would pass on an
    // empty map.
    ASSERT_TRUE(edges.count("app") && edges.count("core") && edges.count("link")) << "source tree not found";
    for (const auto& [folder, targets] : edges)
        EXPECT_FALSE(folder != "app" && targets.count("app")) << qPrintable(folder) << " includes app";
    EXPECT_TRUE(edges.at("core").empty()) << "the foundation includes nothing above it";
}

TEST(Layering, No_Folder_Circle)
{
    const auto edges = Folder_Includes();
    for (const auto& [folder, targets] : edges)
        for (const QString& target : targets) {
            std::set<QString> seen;
            // If an edge folder -> target exists and target leads back to folder, the two are part
            // of a cycle.
            EXPECT_FALSE(Reaches(edges, target, folder, seen))
                << qPrintable(folder) << " -> " << qPrintable(target) << " closes a circle";
        }
}

} // namespace
